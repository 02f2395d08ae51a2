// qvsim's `bubbles`, `softkey` and `dismiss`, played as scripts through a
// Session against bubbles a program has shown.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "unit/handset/shell/BubbleProgram.h"

namespace {

using shelltest::MakeBubble;

// Outcome of one script: status is what Session::Run returned, and output leaves out whatever the
// setup printed before the script began.
struct Played {
    int status;
    std::string output;  // what the script printed
};

// Plays script after the bubble program has shown an alarm bubble
// (0x01000001, Dismiss and Snooze) and a memorial-day bubble (0x02000001, OK),
// then keeps pumping its sink's messages.
Played PlayWithBubbles(const std::string& script) {
    std::ostringstream out;
    qvsim::Session session(out);
    // The bubbles belong to a program running on the session's own handset, so softkey and dismiss
    // act on a live sink window. That program ends in Pump, which lets the sink take the messages
    // the script causes and print them among the results.
    shelltest::StartBubbleProgram(session.handset(), [] {
        HWND sink = shelltest::CreateSink();
        SHNOTIFICATIONDATA alarm = MakeBubble(0x01000001, shelltest::kAlarmClass, sink,
                                              LoadMenuW(nullptr, MAKEINTRESOURCEW(shelltest::kAlarmMenu)), u"Ring",
                                              u"<p>Wake up</p><p><b>7:00 AM</b></p>");
        SHNOTIFICATIONDATA mday = MakeBubble(0x02000001, shelltest::kOtherClass, sink,
                                             LoadMenuW(nullptr, MAKEINTRESOURCEW(shelltest::kOkMenu)), u"Memorial day",
                                             u"<p>Wedding</p><p><b>Friday, May 05, 1950 9:00 AM</b></p>");
        SHNotificationAdd(&alarm);
        SHNotificationAdd(&mday);
        return shelltest::Pump();
    });
    // The program has to run before the script does. Without this step the add calls might not
    // have happened yet, and their output would land after the mark taken on the next line.
    session.handset().RunUntilIdle();
    // Marks the end of the setup's output. The cases compare whole strings, so anything printed
    // while the bubbles were being added must be cut off.
    const size_t before = out.str().size();
    std::istringstream in(script);
    const int status = session.Run(in);
    return {status, out.str().substr(before)};
}

TEST(ShellCommands, TheUserReadsChoosesAndDismisses) {
    // Ids are accepted in hex or decimal: 33554433 is 0x02000001, the memorial-day bubble. The two
    // ways out differ in what the sink gets: a soft key sends WM_COMMAND with the bubble's id in
    // lParam, a dismissal sends WM_NOTIFY with code -1001. The wait moves the second stamp from
    // 09:00 to 09:01.
    const Played played = PlayWithBubbles(
        "bubbles\n"
        "softkey 0x01000001 Snooze\n"
        "wait 1m\n"
        "dismiss 33554433\n"
        "bubbles\n"
        "expect none\n");
    EXPECT_EQ(played.status, qvsim::kExitOk);
    EXPECT_EQ(played.output,
              "  0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM\n"
              "  0x02000001 \"Memorial day\" [OK] Wedding Friday, May 05, 1950 9:00 AM\n"
              "@ 2026-01-05 09:00:00 unbubble 0x01000001\n"
              "sink WM_COMMAND wParam=0x00008005 lParam=0x01000001\n"
              "@ 2026-01-05 09:01:00 unbubble 0x02000001\n"
              "sink WM_NOTIFY wParam=0x02000001 code=-1001 idFrom=0x02000001 lParam=0\n"
              "  none\n");
}

// A bubble or soft key that does not show stops the run with status 1, and
// the message says what does show.
TEST(ShellCommands, ABubbleOrSoftKeyThatDoesNotShowStopsTheRun) {
    // Labels match by exact case, so "snooze" misses Snooze, and the bubbles line after it prints
    // nothing because the run has stopped. Later cases dismiss first, then name the same bubble
    // again: the number after "-:" is the script line that failed, and the list shrinks until no
    // bubble shows.
    const struct {
        const char* script;
        const char* output;
    } cases[] = {
        {"softkey 0x01000001 snooze\nbubbles\n",
         "-:1: bubble 0x01000001 has no soft key \"snooze\"; its soft keys: [Dismiss Snooze]\n"},
        {"softkey 0x01000009 Snooze\n",
         "-:1: no bubble 0x01000009 shows; showing: 0x01000001 \"Ring\" [Dismiss Snooze] 0x02000001 \"Memorial "
         "day\" [OK]\n"},
        {"dismiss 0x01000001\ndismiss 0x01000001\n",
         "@ 2026-01-05 09:00:00 unbubble 0x01000001\n"
         "sink WM_NOTIFY wParam=0x01000001 code=-1001 idFrom=0x01000001 lParam=0\n"
         "-:2: no bubble 0x01000001 shows; showing: 0x02000001 \"Memorial day\" [OK]\n"},
        {"dismiss 0x01000001\ndismiss 0x02000001\nsoftkey 0x02000001 OK\n",
         "@ 2026-01-05 09:00:00 unbubble 0x01000001\n"
         "sink WM_NOTIFY wParam=0x01000001 code=-1001 idFrom=0x01000001 lParam=0\n"
         "@ 2026-01-05 09:00:00 unbubble 0x02000001\n"
         "sink WM_NOTIFY wParam=0x02000001 code=-1001 idFrom=0x02000001 lParam=0\n"
         "-:3: no bubble 0x02000001 shows; no bubble shows\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case gets a new session with both bubbles up, so a dismissal in one case cannot
        // affect the next.
        const Played played = PlayWithBubbles(c.script);
        EXPECT_EQ(played.status, qvsim::kExitWrongState);
        EXPECT_EQ(played.output, c.output);
    }
}

TEST(ShellCommands, BadArgumentsStopTheRun) {
    // These fail on their form alone, with a status different from that of a missing bubble. A
    // minus sign is no digit, so -1 is refused as a number before any bubble is looked for. The
    // full comparison also shows that no bubble was taken down on the way.
    const struct {
        const char* script;
        const char* output;
    } cases[] = {
        {"softkey 0x01000001\n", "-:1: usage: softkey 0xID LABEL\n"},
        {"softkey 0xZZ OK\n", "-:1: bad number \"0xZZ\": want hex digits after 0x\n"},
        {"dismiss\n", "-:1: usage: dismiss 0xID\n"},
        {"dismiss -1\n", "-:1: bad number \"-1\": want decimal digits or 0x hex\n"},
        {"bubbles all\n", "-:1: usage: bubbles\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Played played = PlayWithBubbles(c.script);
        EXPECT_EQ(played.status, qvsim::kExitBadCommand);
        EXPECT_EQ(played.output, c.output);
    }
}

}  // namespace
