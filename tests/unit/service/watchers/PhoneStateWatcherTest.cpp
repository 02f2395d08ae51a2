// The call-state queries and the two watches on "Status".
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "apps/PhoneSettings.h"
#include "faults/Faults.h"
#include "unit/service/sound/ServiceThreadFixture.h"
#include "watchers/PhoneStateWatcher.h"

namespace {

using Lines = std::vector<std::string>;

// Checks how the phone's "Status" value is read by the two call queries and turned into window
// messages by the two watches. One bit, 0x00010000, means a call is ringing in, and another,
// 0x20000000, that one is being talked on. Tests write a starting value, register the watches,
// change the value and run until idle, then count the messages the sink window received. The
// starting value must be written before registering, so that it is not itself a change.
class PhoneStateWatcherTest : public qvtest::ServiceThreadFixture {
protected:
    PhoneStateWatcherTest() { TakeLines(); }

    // Asks the queries in the callers' order: IsCallTalking only when no call rings in.
    bool AnyCall() {
        bool call = false;
        OnServiceThread([&] { call = IsIncomingCall() || IsCallTalking(); });
        return call;
    }
    void SetStatus(DWORD status) { SetDword(HKEY_LOCAL_MACHINE, handset::kPhoneStateKey, u"Status", status); }
    // The talking watch is registered first, which decides the one an armed registration fault
    // hits. Both post the same message, so Changes adds them together.
    void Register() {
        OnServiceThread([this] {
            CPhoneStateWatcher::GetInstance()->RegisterCallTalking(sink, WM_PHONE_STATE_CHANGED);
            CPhoneStateWatcher::GetInstance()->RegisterIncomingCall(sink, WM_PHONE_STATE_CHANGED);
        });
    }
    // A running total that reading does not reset, so the expected numbers grow through a test.
    size_t Changes() const { return CountReceived(WM_PHONE_STATE_CHANGED); }
};

TEST_F(PhoneStateWatcherTest, QueriesReadTheirBitOfStatus) {
    struct Case {
        const char* what;
        std::optional<DWORD> status;
        bool incoming;
        bool talking;
    };
    // 0xDFFEFFFF is every bit except the two that matter, showing that the others are ignored. The
    // absent value must come first, because the loop never deletes what an earlier case wrote.
    const Case cases[] = {
        {"missing", std::nullopt, false, false},
        {"idle", 0, false, false},
        {"other bits", 0xDFFEFFFF, false, false},
        {"ringing", 0x00010000, true, false},
        {"talking", 0x20000000, false, true},
        {"both", 0x20010000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.status) SetStatus(*c.status);
        bool incoming = false;
        bool talking = false;
        OnServiceThread([&] {
            incoming = IsIncomingCall();
            talking = IsCallTalking();
        });
        EXPECT_EQ(c.incoming, incoming);
        EXPECT_EQ(c.talking, talking);
        // An absent value logs the failed read and then also the "No" line, once per query. An
        // empty line follows every message.
        Lines expected;
        if (!c.status) expected.insert(expected.end(), {"[QV][E/I] IncomingCall status failed to read.", ""});
        expected.insert(expected.end(),
                        {c.incoming ? "[QV][E/I] IncomingCall status." : "[QV][E/I] No IncomingCall status.", ""});
        if (!c.status) expected.insert(expected.end(), {"[QV][E/I] CallTalking status failed to read.", ""});
        expected.insert(expected.end(),
                        {c.talking ? "[QV][E/I] CallTalking status." : "[QV][E/I] No CallTalking status.", ""});
        EXPECT_EQ(expected, TakeLines());
    }
}

TEST_F(PhoneStateWatcherTest, ARingingCallAnswersTheFirstQuery) {
    SetStatus(0x20010000);
    EXPECT_TRUE(AnyCall());
    // The talking bit is set too, but no CallTalking line appears, so the second query was not
    // asked.
    EXPECT_EQ(TakeLines(), (Lines{"[QV][E/I] IncomingCall status.", ""}));
}

TEST_F(PhoneStateWatcherTest, EachWatchPostsOnceForEveryChangeOfItsBit) {
    SetStatus(0);
    Register();
    handset::PhoneSettings settings(hs.registry());

    settings.SetCall(handset::CallState::Incoming);
    hs.RunUntilIdle();
    // Only the ringing bit went on. Talking then clears it and sets its own, adding two, and the
    // end clears the talking bit, giving 1, 3 and 4.
    EXPECT_EQ(1u, Changes());
    settings.SetCall(handset::CallState::Talking);  // both bits change
    hs.RunUntilIdle();
    EXPECT_EQ(3u, Changes());
    settings.SetCall(handset::CallState::End);
    hs.RunUntilIdle();
    EXPECT_EQ(4u, Changes());
    SetStatus(0x00000005);  // other bits only
    hs.RunUntilIdle();
    EXPECT_EQ(4u, Changes());
}

TEST_F(PhoneStateWatcherTest, ClosedWatchesPostNothing) {
    SetStatus(0);
    Register();
    OnServiceThread([] {
        CPhoneStateWatcher* pWatcher = CPhoneStateWatcher::GetInstance();
        pWatcher->CloseNotifications();
        EXPECT_EQ(nullptr, pWatcher->m_hCallTalkingNotify);
        EXPECT_EQ(nullptr, pWatcher->m_hIncomingCallNotify);
        pWatcher->CloseNotifications();  // nothing left to close
    });
    SetStatus(0x20010000);
    hs.RunUntilIdle();
    EXPECT_EQ(0u, Changes());
}

TEST_F(PhoneStateWatcherTest, AFailedRegistrationIsLoggedAndTheOtherStillWatches) {
    SetStatus(0);
    // Register's first call, the talking watch, takes this failure.
    hs.faults().Arm("RegistryNotifyWindow", 1);
    Register();
    const Lines lines = TakeLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find("[QV][E/E] RegisterCallTalking() failed, error = "));
    EXPECT_EQ("", lines[1]);
    OnServiceThread([] { EXPECT_EQ(nullptr, CPhoneStateWatcher::GetInstance()->m_hCallTalkingNotify); });

    SetStatus(0x20000000);  // the talking bit: not watched
    hs.RunUntilIdle();
    EXPECT_EQ(0u, Changes());
    // The talking bit was already set, so this write changes just the ringing bit, whose watch
    // posts once.
    SetStatus(0x20010000);
    hs.RunUntilIdle();
    EXPECT_EQ(1u, Changes());
}

}  // namespace
