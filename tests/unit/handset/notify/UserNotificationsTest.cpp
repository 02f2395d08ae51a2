// The operating system's notification store on its own: the triggers it
// refuses, the events a program's changes print, time triggers that run once
// in time order and event triggers that stay, the callers' buffers, and the
// notifications a phone keeps while it is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notify/UserNotifications.h"
#include "unit/handset/notify/FakeNotificationsHost.h"

namespace {

using handset::UserNotifications;
using handset::WallMs;
using handset::testing::FakeNotificationsHost;
using handset::testing::StartedNotification;

// Drives a UserNotifications store against a fake host that holds the clocks and records what the
// store starts, signals and prints. Triggers carry wall-clock times while NextDueTick answers in
// ticks, so tests move time with Pass, which advances both clocks together. The fake host never
// calls back into the store: a test has to call FireDue or FireEvent itself after moving the
// clock. Expected handles are literal in places, so the order of the Set calls within a test
// matters.
constexpr WallMs kHour = 3600 * 1000;
const char16_t kService[] = u"\\Windows\\Quorvale.exe";

class UserNotificationsTest : public ::testing::Test {
protected:
    // The structure takes pointers to non-const text, hence the casts. It only borrows the
    // strings; the callers pass literals, which outlive the call. The end time equals the start
    // time.
    CE_NOTIFICATION_TRIGGER Trigger(DWORD type, WallMs at, const char16_t* args, const char16_t* app = kService) {
        CE_NOTIFICATION_TRIGGER trigger{};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = type;
        trigger.lpszApplication = const_cast<WCHAR*>(app);
        trigger.lpszArguments = const_cast<WCHAR*>(args);
        trigger.stStartTime = handset::SystemTimeFromWall(at);
        trigger.stEndTime = trigger.stStartTime;
        return trigger;
    }
    // A null handle asks for a new notification; passing an existing handle would replace that one
    // instead.
    HANDLE SetAt(WallMs at, const char16_t* args, const char16_t* app = kService) {
        return store.Set(nullptr, Trigger(CNT_TIME, at, args, app), nullptr);
    }
    // The time 0 is only a filler: an event trigger is chosen by dwEvent and has no due time.
    HANDLE SetOnEvent(DWORD event, const char16_t* args) {
        CE_NOTIFICATION_TRIGGER trigger = Trigger(CNT_EVENT, 0, args);
        trigger.dwEvent = event;
        return store.Set(nullptr, trigger, nullptr);
    }
    // Lists command lines in the order the programs were started. Triggers that set a named event
    // do not appear here; they land in host.namedEvents.
    std::vector<std::u16string> StartedArguments() const {
        std::vector<std::u16string> args;
        for (const StartedNotification& start : host.started) args.push_back(start.cmdLine);
        return args;
    }

    // Declared before store, so it is built first and destroyed last; the store is constructed
    // from it.
    FakeNotificationsHost host;
    UserNotifications store{host};
};

TEST_F(UserNotificationsTest, RefusedTriggersAreNotKeptAndOnlyAProgramsChangesPrint) {
    const WallMs at = host.now + kHour;
    CE_NOTIFICATION_TRIGGER badTime = Trigger(CNT_TIME, at, u"x");
    badTime.stStartTime.wMonth = 13;
    // An unknown handle that is not null is refused rather than treated as a new notification. A
    // null application and an empty one are refused alike.
    const struct {
        HANDLE handle;
        CE_NOTIFICATION_TRIGGER trigger;
        DWORD error;
    } refused[] = {
        {reinterpret_cast<HANDLE>(0x1234), Trigger(CNT_TIME, at, u"x"), ERROR_INVALID_HANDLE},
        {nullptr, Trigger(CNT_CLASSICTIME, at, u"x"), ERROR_INVALID_PARAMETER},
        {nullptr, Trigger(CNT_TIME, at, u"x", nullptr), ERROR_INVALID_PARAMETER},
        {nullptr, Trigger(CNT_TIME, at, u"x", u""), ERROR_INVALID_PARAMETER},
        {nullptr, badTime, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : refused) {
        // Cleared for each row, so an error left by the row before cannot pass for this one's.
        host.lastError = 0;
        EXPECT_EQ(store.Set(c.handle, c.trigger, nullptr), nullptr);
        EXPECT_EQ(host.lastError, c.error);
    }
    EXPECT_EQ(store.Describe(), std::vector<std::string>{"  none"});

    HANDLE timer = SetAt(at, u"AppArgTimer:1");
    // The first handle given out, so the refused calls above used none up. Handles go up by 4: the
    // event trigger gets 0x00A00008.
    EXPECT_EQ(timer, reinterpret_cast<HANDLE>(0x00A00004));
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE onChange = SetOnEvent(NOTIFICATION_EVENT_TIME_CHANGE, u"AppArgTimeChanged");
    // Set again with its handle: replaced, the handle kept.
    EXPECT_EQ(store.Set(timer, Trigger(CNT_TIME, at + kHour, u"AppArgTimer:2"), nullptr), timer);
    host.byProgram = false;  // the controller's changes print nothing
    HANDLE quiet = SetAt(at, u"quiet");
    EXPECT_TRUE(store.Clear(quiet));
    host.byProgram = true;
    EXPECT_TRUE(store.Clear(onChange));
    // A cleared handle is no longer known. The failed call also prints nothing, so the list below
    // has a single clear line.
    EXPECT_FALSE(store.Clear(onChange));
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // The clock starts at 09:00, so one hour on is 10:00 and the replacement is at 11:00 under the
    // same handle. The "quiet" notification leaves no line for its set or its clear.
    EXPECT_EQ(host.events, (std::vector<std::string>{
                               "notify set 0x00a00004 \"AppArgTimer:1\" 2026-01-05 10:00:00",
                               "notify set 0x00a00008 \"AppArgTimeChanged\" event 1",
                               "notify set 0x00a00004 \"AppArgTimer:2\" 2026-01-05 11:00:00",
                               "notify clear 0x00a00008",
                           }));
    EXPECT_EQ(store.Describe(), std::vector<std::string>{
                                    "  0x00a00004 time 2026-01-05 11:00:00 \"\\Windows\\Quorvale.exe\" \"AppArgTimer:2\""});
}

TEST_F(UserNotificationsTest, TimeTriggersRunOnceInTimeOrderAndEventTriggersStay) {
    const WallMs start = host.now;
    // Set out of time order on purpose of the check: "late" comes first here but must run last.
    SetAt(start + 2 * kHour, u"late");
    SetAt(start + kHour, u"first");
    SetAt(start + kHour, u"second");  // the same time: after the one set before it
    // An application path of this form names an event instead of a program. The host is given only
    // the last part, "QvWake".
    SetAt(start + kHour, u"", u"\\\\.\\Notifications\\NamedEvents\\QvWake");
    SetAt(start - 60 * 1000, u"past");
    SetOnEvent(NOTIFICATION_EVENT_TIME_CHANGE, u"changed");

    // One already past is due at once.
    EXPECT_EQ(store.NextDueTick(), host.tick);
    store.FireDue();
    EXPECT_EQ(StartedArguments(), std::vector<std::u16string>{u"past"});
    EXPECT_EQ(store.NextDueTick(), host.tick + kHour);

    host.Pass(kHour);
    // Read before firing, so the difference counts just this round: "first", "second" and the
    // named event each leave the store, which makes 3.
    const uint64_t changes = store.ChangeCount();
    store.FireDue();
    EXPECT_EQ(StartedArguments(), (std::vector<std::u16string>{u"past", u"first", u"second"}));
    EXPECT_EQ(host.started[1].path, kService);
    EXPECT_EQ(host.namedEvents, std::vector<std::u16string>{u"QvWake"});
    EXPECT_EQ(store.ChangeCount(), changes + 3);
    EXPECT_EQ(store.NextDueTick(), host.tick + kHour);

    // Only a trigger for the same event runs. The time zone change in between starts nothing, so
    // "changed" appears twice, and it is kept after each run.
    store.FireEvent(NOTIFICATION_EVENT_TIME_CHANGE);
    store.FireEvent(NOTIFICATION_EVENT_TZ_CHANGE);
    store.FireEvent(NOTIFICATION_EVENT_TIME_CHANGE);
    EXPECT_EQ(StartedArguments(), (std::vector<std::u16string>{u"past", u"first", u"second", u"changed", u"changed"}));
    EXPECT_EQ(store.Describe().size(), 2u);  // "late" and the event trigger

    host.Pass(kHour);
    store.FireDue();
    EXPECT_EQ(StartedArguments().back(), u"late");
    // UINT64_MAX means no time trigger is waiting. The event trigger is still stored but does not
    // count.
    EXPECT_EQ(store.NextDueTick(), UINT64_MAX);
}

TEST_F(UserNotificationsTest, HandlesAndRecordsAreReadIntoTheCallersBuffers) {
    // Starts at a nonzero value to show that the call writes 0 for an empty store.
    DWORD needed = 99;
    EXPECT_TRUE(store.GetHandles(nullptr, 0, &needed));
    EXPECT_EQ(needed, 0u);
    HANDLE first = SetAt(host.now + kHour, u"one");
    CE_USER_NOTIFICATION user{};
    user.pwszDialogTitle = const_cast<WCHAR*>(u"Ring");
    HANDLE second = store.Set(nullptr, Trigger(CNT_TIME, host.now + kHour, u"two"), &user);

    HANDLE handles[2] = {};
    // One slot for two handles fails, yet needed still reports 2, so a caller can allocate and
    // call again.
    EXPECT_FALSE(store.GetHandles(handles, 1, &needed));
    EXPECT_EQ(needed, 2u);
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(store.GetHandles(handles, 2, &needed));
    EXPECT_EQ(handles[0], first);
    EXPECT_EQ(handles[1], second);

    // Here needed is in bytes, not handles. The failing call with no buffer is how a caller learns
    // the size.
    EXPECT_FALSE(store.Get(second, 0, &needed, nullptr));
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    // One byte too few must be refused. The next call uses needed again, so it must still hold the
    // full size after this failure.
    EXPECT_FALSE(store.Get(second, needed - 1, &needed, buffer.data()));
    ASSERT_TRUE(store.Get(second, needed, &needed, buffer.data()));
    // The record starts with its header, which points to the trigger and to the user notification.
    // The second pointer is set here because this notification was registered with one.
    const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer.data());
    EXPECT_EQ(header->hNotification, second);
    EXPECT_EQ(std::u16string(header->pcent->lpszArguments), u"two");
    ASSERT_NE(header->pceun, nullptr);
    EXPECT_EQ(std::u16string(header->pceun->pwszDialogTitle), u"Ring");

    host.lastError = 0;
    EXPECT_FALSE(store.Get(reinterpret_cast<HANDLE>(0x1234), needed, &needed, buffer.data()));
    EXPECT_EQ(host.lastError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(UserNotificationsTest, RestoredNotificationsKeepTheirHandlesAndLaterOnesFollowTheHighest) {
    SetAt(host.now + kHour, u"gone");
    HANDLE kept = SetAt(host.now + kHour, u"kept");
    CE_USER_NOTIFICATION user{};
    user.pwszDialogText = const_cast<WCHAR*>(u"Wake up");
    user.nMaxSound = 7;
    HANDLE withUser = store.Set(nullptr, Trigger(CNT_TIME, host.now - kHour, u"missed"), &user);
    // Removes "gone", the first handle, leaving a gap below 0x00A00008 and 0x00A0000C.
    store.Clear(reinterpret_cast<HANDLE>(0x00A00004));
    const std::vector<UserNotifications::Record> records = store.Records();
    ASSERT_EQ(records.size(), 2u);

    FakeNotificationsHost laterHost;
    // The later clock reads 14:00, past both the 10:00 and the 08:00 trigger.
    laterHost.Pass(5 * kHour);
    UserNotifications restored{laterHost};
    restored.Restore(records);
    EXPECT_EQ(restored.Describe(), store.Describe());
    const std::vector<UserNotifications::Record> again = restored.Records();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].handle, reinterpret_cast<uintptr_t>(kept));
    EXPECT_EQ(again[1].handle, reinterpret_cast<uintptr_t>(withUser));
    EXPECT_TRUE(again[1].hasUser);
    EXPECT_EQ(again[1].userText, u"Wake up");
    EXPECT_EQ(again[1].userMaxSound, 7u);
    // Both fell due while the phone was off: due at once.
    EXPECT_EQ(restored.NextDueTick(), laterHost.tick);
    // The new handle follows the highest one restored, 0x00A0000C + 4 = 0x00A00010; the gap at
    // 0x00A00004 is not filled.
    EXPECT_EQ(restored.Set(nullptr, Trigger(CNT_TIME, laterHost.now, u"new"), nullptr),
              reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(withUser) + 4));
}

}  // namespace
