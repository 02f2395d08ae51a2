// The shell's notification bubbles as the service uses them: add, replace and
// remove with their events, the records the shell refuses, soft keys taken
// from the menu at the add, a soft key's WM_COMMAND and a dismissal's
// WM_NOTIFY at the sink, and bubbles that outlive the process that added them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/Faults.h"
#include "shell/ShellManager.h"
#include "support/HandsetFixture.h"
#include "unit/handset/shell/BubbleProgram.h"

namespace {

using handset::ShellManager;
using shelltest::kAlarmClass;
using shelltest::kOtherClass;
using shelltest::MakeBubble;

const char kAt[] = "@ 2026-01-05 09:00:00 ";
const char16_t kAlarmHtml[] = u"<html><body><p>Wake up</p><p><b>7:00 AM</b></p><body></html>";

// The service's two kinds of bubble: an alarm's with Dismiss and Snooze, a
// memorial day's with OK. Made inside the bubble program (the menus are its).
SHNOTIFICATIONDATA AlarmBubble(DWORD id, HWND sink) {
    return MakeBubble(id, kAlarmClass, sink, LoadMenuW(nullptr, MAKEINTRESOURCEW(shelltest::kAlarmMenu)), u"Ring",
                      kAlarmHtml);
}

SHNOTIFICATIONDATA MDayBubble(DWORD id, HWND sink) {
    return MakeBubble(id, kOtherClass, sink, LoadMenuW(nullptr, MAKEINTRESOURCEW(shelltest::kOkMenu)),
                      u"Memorial day", u"<p>Wedding</p>");
}

// An alarm's bubble 0x01000001 and a memorial day's 0x02000001, shown.
void AddAlarmAndMDay(HWND sink) {
    SHNOTIFICATIONDATA alarm = AlarmBubble(0x01000001, sink);
    SHNOTIFICATIONDATA mday = MDayBubble(0x02000001, sink);
    SHNotificationAdd(&alarm);
    SHNotificationAdd(&mday);
}

class ShellBubblesTest : public qvtest::HandsetFixture {
protected:
    ShellManager& shell() { return hs.shell(); }

    // Starts the bubble program: it creates its sink, runs addBubbles with
    // it, then pumps messages (with pump) or ends.
    void RunBubbleProgram(std::function<void(HWND sink)> addBubbles, bool pump = true) {
        shelltest::StartBubbleProgram(hs, [addBubbles, pump] {
            HWND sink = shelltest::CreateSink();
            addBubbles(sink);
            return pump ? shelltest::Pump() : 0;
        });
        hs.RunUntilIdle();
    }

    // The lines printed from index `from` on that are events or sink reports.
    std::vector<std::string> ShellLines(size_t from = 0) const {
        std::vector<std::string> found;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(" bubble ") != std::string::npos || lines[i].find(" unbubble ") != std::string::npos ||
                lines[i].rfind("sink ", 0) == 0)
                found.push_back(lines[i]);
        return found;
    }
};

TEST_F(ShellBubblesTest, AddShowsReplaceShowsAgainRemoveCloses) {
    std::vector<LRESULT> results;
    RunBubbleProgram([&](HWND sink) {
        SHNOTIFICATIONDATA alarm = AlarmBubble(0x01000001, sink);
        SHNOTIFICATIONDATA plain = MakeBubble(0x02000001, kOtherClass, sink, nullptr, u"Note", u"<p>Tea &amp; cake</p>");
        SHNOTIFICATIONDATA sameIdOtherClass = MakeBubble(0x01000001, kOtherClass, sink, nullptr, u"Other", u"");
        results.push_back(SHNotificationAdd(&alarm));
        results.push_back(SHNotificationAdd(&plain));
        results.push_back(SHNotificationAdd(&sameIdOtherClass));
        alarm.pszTitle = u"Vibrate";
        results.push_back(SHNotificationAdd(&alarm));  // same class and id: replaced, shown again
        results.push_back(SHNotificationRemove(&kOtherClass, 0x01000001));
        results.push_back(SHNotificationRemove(&kOtherClass, 0x01000001));  // no longer showing
        results.push_back(SHNotificationRemove(&kAlarmClass, 0x02000001));  // that id has another class
        results.push_back(SHNotificationRemove(nullptr, 0x01000001));
    });

    EXPECT_EQ(results, (std::vector<LRESULT>{0, 0, 0, 0, 0, ERROR_NOT_FOUND, ERROR_NOT_FOUND, ERROR_INVALID_PARAMETER}));
    EXPECT_EQ(ShellLines(), (std::vector<std::string>{
                                std::string(kAt) + "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM",
                                std::string(kAt) + "bubble 0x02000001 \"Note\" Tea & cake",
                                std::string(kAt) + "bubble 0x01000001 \"Other\"",
                                std::string(kAt) + "bubble 0x01000001 \"Vibrate\" [Dismiss Snooze] Wake up 7:00 AM",
                                std::string(kAt) + "unbubble 0x01000001",
                            }));
    // The replaced bubble went to the end of the order shown.
    EXPECT_EQ(shell().Describe(), (std::vector<std::string>{
                                      "  0x02000001 \"Note\" Tea & cake",
                                      "  0x01000001 \"Vibrate\" [Dismiss Snooze] Wake up 7:00 AM",
                                  }));
}

TEST_F(ShellBubblesTest, RefusedRecordsShowNothing) {
    std::vector<LRESULT> results;
    RunBubbleProgram([&](HWND sink) {
        SHNOTIFICATIONDATA shortRecord = MakeBubble(1, kAlarmClass, sink, nullptr, u"T", u"x");
        shortRecord.cbStruct = sizeof shortRecord - 1;
        SHNOTIFICATIONDATA noMenu = MakeBubble(2, kAlarmClass, sink, nullptr, u"T", u"x");
        noMenu.grfFlags |= SHNF_HASMENU;  // a menu that failed to load
        SHNOTIFICATIONDATA unknownMenu = MakeBubble(3, kAlarmClass, sink, reinterpret_cast<HMENU>(0x7777), u"T", u"x");
        SHNOTIFICATIONDATA good = MakeBubble(4, kAlarmClass, sink, nullptr, u"T", u"x");
        results.push_back(SHNotificationAdd(nullptr));
        results.push_back(SHNotificationAdd(&shortRecord));
        results.push_back(SHNotificationAdd(&noMenu));
        results.push_back(SHNotificationAdd(&unknownMenu));
        handset::Current().faults().Arm("SHNotificationAdd", 1);
        results.push_back(SHNotificationAdd(&good));
        results.push_back(SHNotificationAdd(&good));  // the fault is used up
    });

    EXPECT_EQ(results, (std::vector<LRESULT>{ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
                                             ERROR_INVALID_PARAMETER, ERROR_OUTOFMEMORY, 0}));
    EXPECT_EQ(ShellLines(), (std::vector<std::string>{std::string(kAt) + "bubble 0x00000004 \"T\" x"}));
}

TEST_F(ShellBubblesTest, SoftKeysAreTheMenuItemsAtTheAdd) {
    RunBubbleProgram([](HWND sink) {
        HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(shelltest::kAlarmMenu));
        RemoveMenu(menu, shelltest::kSnoozeItem, MF_BYCOMMAND);
        SHNOTIFICATIONDATA held = MakeBubble(0x01000002, kAlarmClass, sink, menu, u"Ring", kAlarmHtml);
        SHNotificationAdd(&held);
        // Later changes to the menu, even its end, leave the shown bubble as it was.
        RemoveMenu(menu, shelltest::kDismissItem, MF_BYCOMMAND);
        SHNOTIFICATIONDATA empty = MakeBubble(0x01000003, kAlarmClass, sink, menu, u"Ring", kAlarmHtml);
        SHNotificationAdd(&empty);
        DestroyMenu(menu);
    });

    EXPECT_EQ(shell().Describe(), (std::vector<std::string>{
                                      "  0x01000002 \"Ring\" [Dismiss] Wake up 7:00 AM",
                                      "  0x01000003 \"Ring\" [] Wake up 7:00 AM",
                                  }));
    EXPECT_EQ(shell().ChooseSoftKey(0x01000003, u"Dismiss"), ShellManager::ChoiceResult::NoSuchSoftKey);
    EXPECT_EQ(shell().ChooseSoftKey(0x01000002, u"Dismiss"), ShellManager::ChoiceResult::Chosen);
}

TEST_F(ShellBubblesTest, SoftKeyClosesTheBubbleAndPostsItsCommandToTheSink) {
    RunBubbleProgram(&AddAlarmAndMDay);
    const size_t from = lines.size();

    // Labels match exactly; a miss leaves the bubble showing.
    EXPECT_EQ(shell().ChooseSoftKey(0x01000001, u"snooze"), ShellManager::ChoiceResult::NoSuchSoftKey);
    EXPECT_EQ(shell().ChooseSoftKey(0x01000009, u"Snooze"), ShellManager::ChoiceResult::NoSuchBubble);
    EXPECT_EQ(shell().ChooseSoftKey(0x01000001, u"Snooze"), ShellManager::ChoiceResult::Chosen);
    hs.RunUntilIdle();
    EXPECT_EQ(shell().ChooseSoftKey(0x02000001, u"OK"), ShellManager::ChoiceResult::Chosen);
    hs.RunUntilIdle();

    EXPECT_EQ(ShellLines(from), (std::vector<std::string>{
                                    std::string(kAt) + "unbubble 0x01000001",
                                    "sink WM_COMMAND wParam=0x00008005 lParam=0x01000001",
                                    std::string(kAt) + "unbubble 0x02000001",
                                    "sink WM_COMMAND wParam=0x00008007 lParam=0x02000001",
                                }));
    EXPECT_TRUE(shell().Bubbles().empty());
}

TEST_F(ShellBubblesTest, DismissSendsShnnDismissWithTheBubblesId) {
    RunBubbleProgram([](HWND sink) {
        SHNOTIFICATIONDATA alarm = AlarmBubble(0x01000004, sink);
        alarm.lParam = 77;
        SHNotificationAdd(&alarm);
    });
    const size_t from = lines.size();

    EXPECT_FALSE(shell().Dismiss(0x01000005));
    EXPECT_TRUE(shell().Dismiss(0x01000004));
    hs.RunUntilIdle();
    EXPECT_FALSE(shell().Dismiss(0x01000004));

    EXPECT_EQ(ShellLines(from),
              (std::vector<std::string>{
                  std::string(kAt) + "unbubble 0x01000004",
                  "sink WM_NOTIFY wParam=0x01000004 code=" + std::to_string(SHNN_DISMISS) + " idFrom=0x01000004 lParam=77",
              }));
}

TEST_F(ShellBubblesTest, BubblesOutliveTheirProcessButItsSinkIsGone) {
    RunBubbleProgram(&AddAlarmAndMDay, false);
    ASSERT_EQ(shell().Bubbles().size(), 2u);
    EXPECT_EQ(shell().Bubbles()[0].sink, nullptr);
    EXPECT_EQ(shell().Bubbles()[1].sink, nullptr);
    const size_t from = lines.size();

    EXPECT_EQ(shell().ChooseSoftKey(0x01000001, u"Dismiss"), ShellManager::ChoiceResult::Chosen);
    EXPECT_TRUE(shell().Dismiss(0x02000001));
    hs.RunUntilIdle();

    EXPECT_EQ(ShellLines(from), (std::vector<std::string>{std::string(kAt) + "unbubble 0x01000001",
                                                          std::string(kAt) + "unbubble 0x02000001"}));
}

}  // namespace
