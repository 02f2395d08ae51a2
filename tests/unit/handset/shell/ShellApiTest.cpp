// The seam's bubble calls on a whole handset: a program's bubble takes its
// soft keys from the menu the program loaded, a soft key and a dismissal
// reach the program's sink window, an armed fault fails the call before it
// changes anything, and a program's end leaves its bubbles without a sink.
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

// An alarm's bubble 0x01000001 and a memorial day's 0x02000001 (lParam 77), shown.
void AddAlarmAndMDay(HWND sink) {
    SHNOTIFICATIONDATA alarm = AlarmBubble(0x01000001, sink);
    SHNOTIFICATIONDATA mday = MDayBubble(0x02000001, sink);
    mday.lParam = 77;
    SHNotificationAdd(&alarm);
    SHNotificationAdd(&mday);
}

class ShellApiTest : public qvtest::HandsetFixture {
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

TEST_F(ShellApiTest, SoftKeysAndDismissalsReachTheProgramsSink) {
    RunBubbleProgram(&AddAlarmAndMDay);

    EXPECT_EQ(shell().ChooseSoftKey(0x01000001, u"Snooze"), ShellManager::ChoiceResult::Chosen);
    hs.RunUntilIdle();
    EXPECT_TRUE(shell().Dismiss(0x02000001));
    hs.RunUntilIdle();

    EXPECT_EQ(ShellLines(),
              (std::vector<std::string>{
                  std::string(kAt) + "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM",
                  std::string(kAt) + "bubble 0x02000001 \"Memorial day\" [OK] Wedding",
                  std::string(kAt) + "unbubble 0x01000001",
                  "sink WM_COMMAND wParam=0x00008005 lParam=0x01000001",
                  std::string(kAt) + "unbubble 0x02000001",
                  "sink WM_NOTIFY wParam=0x02000001 code=" + std::to_string(SHNN_DISMISS) + " idFrom=0x02000001 lParam=77",
              }));
}

TEST_F(ShellApiTest, AnArmedFaultFailsTheCallBeforeItChangesAnything) {
    std::vector<LRESULT> results;
    RunBubbleProgram([&](HWND sink) {
        SHNOTIFICATIONDATA good = MakeBubble(4, kAlarmClass, sink, nullptr, u"T", u"x");
        hs.faults().Arm("SHNotificationAdd", 1);
        results.push_back(SHNotificationAdd(&good));
        results.push_back(SHNotificationAdd(&good));  // the fault is used up
        hs.faults().Arm("SHNotificationRemove", 1);
        results.push_back(SHNotificationRemove(&kAlarmClass, 4));
    });

    EXPECT_EQ(results, (std::vector<LRESULT>{ERROR_OUTOFMEMORY, 0, ERROR_GEN_FAILURE}));
    EXPECT_EQ(ShellLines(), (std::vector<std::string>{std::string(kAt) + "bubble 0x00000004 \"T\" x"}));
    EXPECT_EQ(shell().Bubbles().size(), 1u);
}

TEST_F(ShellApiTest, BubblesOutliveTheirProcessButItsSinkIsGone) {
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
