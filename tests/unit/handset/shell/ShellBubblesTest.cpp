// The shell's notification bubbles on their own: add, replace and remove with
// their events, the records the shell refuses, soft keys taken from the menu
// at the add, a soft key's WM_COMMAND and a dismissal's WM_NOTIFY at the
// sink, and bubbles that outlive the process that added them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "shell/ShellManager.h"
#include "unit/handset/shell/BubbleProgram.h"
#include "unit/handset/shell/FakeShellHost.h"

namespace {

using handset::ShellManager;
using handset::testing::FakeShellHost;
using shelltest::kAlarmClass;
using shelltest::kOtherClass;
using shelltest::MakeBubble;

// Two paragraphs, which the expected lines below show joined by one space: Wake up 7:00 AM.
const char16_t kAlarmHtml[] = u"<html><body><p>Wake up</p><p><b>7:00 AM</b></p><body></html>";
// The process that the fake host names as the maker of sink; OnProcessEnd is later called with the
// same id.
constexpr DWORD kProgram = 0x41;

// Runs a real ShellManager against the fake host, with no handset or program behind it. The
// handles are made-up numbers that serve as keys in the fake's maps and as values to compare;
// nothing here dereferences them.
class ShellBubblesTest : public ::testing::Test {
protected:
    // The body runs after all member initialisers, so the handles declared below are already set
    // when they are used as keys.
    ShellBubblesTest() {
        host.menus[alarmMenu] = {{shelltest::kDismissItem, u"Dismiss"}, {shelltest::kSnoozeItem, u"Snooze"}};
        host.menus[okMenu] = {{shelltest::kOkItem, u"OK"}};
        host.windowMakers[sink] = kProgram;
    }

    FakeShellHost host;
    // Must stay below host: members are built in declaration order and destroyed in reverse, so
    // the host the shell is given outlives it.
    ShellManager shell{host};
    const HWND sink = reinterpret_cast<HWND>(0x5100);
    const HMENU alarmMenu = reinterpret_cast<HMENU>(0x6100);
    const HMENU okMenu = reinterpret_cast<HMENU>(0x6104);
};

// A bubble is identified by class and id together. Three adds put alarm, plain and other on show;
// adding alarm again moves it to the end, giving plain, other, alarm; removing other leaves plain
// and alarm, the order Describe must give.
TEST_F(ShellBubblesTest, AddShowsReplaceShowsAgainRemoveCloses) {
    SHNOTIFICATIONDATA alarm = MakeBubble(0x01000001, kAlarmClass, sink, alarmMenu, u"Ring", kAlarmHtml);
    SHNOTIFICATIONDATA plain = MakeBubble(0x02000001, kOtherClass, sink, nullptr, u"Note", u"<p>Tea &amp; cake</p>");
    SHNOTIFICATIONDATA sameIdOtherClass = MakeBubble(0x01000001, kOtherClass, sink, nullptr, u"Other", u"");
    std::vector<LRESULT> results;
    results.push_back(shell.Add(&alarm));
    results.push_back(shell.Add(&plain));
    results.push_back(shell.Add(&sameIdOtherClass));
    alarm.pszTitle = u"Vibrate";
    results.push_back(shell.Add(&alarm));  // same class and id: replaced, shown again
    results.push_back(shell.Remove(&kOtherClass, 0x01000001));
    results.push_back(shell.Remove(&kOtherClass, 0x01000001));  // no longer showing
    results.push_back(shell.Remove(&kAlarmClass, 0x02000001));  // that id has another class
    // This id is still showing under kAlarmClass, so the refusal comes from the null class pointer
    // and not from a missing bubble.
    results.push_back(shell.Remove(nullptr, 0x01000001));

    EXPECT_EQ(results, (std::vector<LRESULT>{0, 0, 0, 0, 0, ERROR_NOT_FOUND, ERROR_NOT_FOUND, ERROR_INVALID_PARAMETER}));
    // Four adds and one successful removal make five lines. A replacement gives a second bubble
    // line with no unbubble before it. Without a menu there are no brackets, and empty HTML leaves
    // nothing after the title.
    EXPECT_EQ(host.events, (std::vector<std::string>{
                               "bubble 0x01000001 \"Ring\" [Dismiss Snooze] Wake up 7:00 AM",
                               "bubble 0x02000001 \"Note\" Tea & cake",
                               "bubble 0x01000001 \"Other\"",
                               "bubble 0x01000001 \"Vibrate\" [Dismiss Snooze] Wake up 7:00 AM",
                               "unbubble 0x01000001",
                           }));
    // The replaced bubble went to the end of the order shown.
    EXPECT_EQ(shell.Describe(), (std::vector<std::string>{
                                    "  0x02000001 \"Note\" Tea & cake",
                                    "  0x01000001 \"Vibrate\" [Dismiss Snooze] Wake up 7:00 AM",
                                }));
}

TEST_F(ShellBubblesTest, RefusedRecordsShowNothing) {
    SHNOTIFICATIONDATA shortRecord = MakeBubble(1, kAlarmClass, sink, nullptr, u"T", u"x");
    // One byte short of the full structure is enough for a refusal.
    shortRecord.cbStruct = sizeof shortRecord - 1;
    SHNOTIFICATIONDATA noMenu = MakeBubble(2, kAlarmClass, sink, nullptr, u"T", u"x");
    // MakeBubble left the flag clear because the menu was null; setting it by hand gives a record
    // that promises a menu and has none.
    noMenu.grfFlags |= SHNF_HASMENU;  // a menu that failed to load
    // Here the handle is not null, but MenuItems returns nullptr because 0x7777 is not in the
    // fake's map.
    SHNOTIFICATIONDATA unknownMenu = MakeBubble(3, kAlarmClass, sink, reinterpret_cast<HMENU>(0x7777), u"T", u"x");
    // Added last, to show that the four refusals leave the shell able to take a proper record.
    SHNOTIFICATIONDATA good = MakeBubble(4, kAlarmClass, sink, nullptr, u"T", u"x");
    std::vector<LRESULT> results;
    for (const SHNOTIFICATIONDATA* data :
         std::initializer_list<const SHNOTIFICATIONDATA*>{nullptr, &shortRecord, &noMenu, &unknownMenu, &good})
        results.push_back(shell.Add(data));

    EXPECT_EQ(results, (std::vector<LRESULT>{ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER,
                                             ERROR_INVALID_PARAMETER, 0}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"bubble 0x00000004 \"T\" x"}));
}

TEST_F(ShellBubblesTest, SoftKeysAreTheMenuItemsAtTheAdd) {
    // A reference into the map's own vector, so edits to it are edits to the menu. It dangles once
    // the entry is erased below and must not be used after that.
    std::vector<RESOURCE_MENU_ITEM>& items = host.menus[alarmMenu];
    items.pop_back();  // the Snooze item removed
    SHNOTIFICATIONDATA held = MakeBubble(0x01000002, kAlarmClass, sink, alarmMenu, u"Ring", kAlarmHtml);
    shell.Add(&held);
    // Later changes to the menu, even its end, leave the shown bubble as it was.
    items.clear();
    // A known menu with no items is accepted and shown as [], unlike an unknown menu, which is
    // refused, and no menu, which shows no brackets.
    SHNOTIFICATIONDATA empty = MakeBubble(0x01000003, kAlarmClass, sink, alarmMenu, u"Ring", kAlarmHtml);
    shell.Add(&empty);
    host.menus.erase(alarmMenu);

    EXPECT_EQ(shell.Describe(), (std::vector<std::string>{
                                    "  0x01000002 \"Ring\" [Dismiss] Wake up 7:00 AM",
                                    "  0x01000003 \"Ring\" [] Wake up 7:00 AM",
                                }));
    EXPECT_EQ(shell.ChooseSoftKey(0x01000003, u"Dismiss"), ShellManager::ChoiceResult::NoSuchSoftKey);
    // The menu is no longer in the host by now, so this succeeds only if the shell kept its own
    // copy of the items.
    EXPECT_EQ(shell.ChooseSoftKey(0x01000002, u"Dismiss"), ShellManager::ChoiceResult::Chosen);
}

TEST_F(ShellBubblesTest, SoftKeyClosesTheBubbleAndPostsItsCommandToTheSink) {
    SHNOTIFICATIONDATA alarm = MakeBubble(0x01000001, kAlarmClass, sink, alarmMenu, u"Ring", kAlarmHtml);
    SHNOTIFICATIONDATA mday = MakeBubble(0x02000001, kOtherClass, sink, okMenu, u"Memorial day", u"<p>Wedding</p>");
    shell.Add(&alarm);
    shell.Add(&mday);
    // Drops the two bubble lines from the adds, so that the check below sees only what the soft
    // keys cause.
    host.events.clear();

    // Labels match exactly; a miss leaves the bubble showing.
    EXPECT_EQ(shell.ChooseSoftKey(0x01000001, u"snooze"), ShellManager::ChoiceResult::NoSuchSoftKey);
    EXPECT_EQ(shell.ChooseSoftKey(0x01000009, u"Snooze"), ShellManager::ChoiceResult::NoSuchBubble);
    // Checked between the misses and the hits, because the later count of two could not tell which
    // calls had posted.
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(shell.ChooseSoftKey(0x01000001, u"Snooze"), ShellManager::ChoiceResult::Chosen);
    EXPECT_EQ(shell.ChooseSoftKey(0x02000001, u"OK"), ShellManager::ChoiceResult::Chosen);

    EXPECT_EQ(host.events, (std::vector<std::string>{"unbubble 0x01000001", "unbubble 0x02000001"}));
    ASSERT_EQ(host.posted.size(), 2u);
    // wParam is the menu item's id and lParam the bubble's id. Snooze on the alarm gives 32773
    // (0x8005) with 0x01000001, which tells the sink both the key and the bubble.
    const struct {
        WPARAM wParam;
        LPARAM lParam;
    } expected[] = {{shelltest::kSnoozeItem, 0x01000001}, {shelltest::kOkItem, 0x02000001}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(host.posted[i].hWnd, sink);
        EXPECT_EQ(host.posted[i].msg, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(host.posted[i].wParam, expected[i].wParam);
        EXPECT_EQ(host.posted[i].lParam, expected[i].lParam);
    }
    EXPECT_TRUE(shell.Bubbles().empty());
}

TEST_F(ShellBubblesTest, DismissSendsShnnDismissWithTheBubblesId) {
    SHNOTIFICATIONDATA alarm = MakeBubble(0x01000004, kAlarmClass, sink, alarmMenu, u"Ring", kAlarmHtml);
    // An arbitrary value of the adder's, which must come back unchanged in the record of the
    // dismissal.
    alarm.lParam = 77;
    shell.Add(&alarm);
    host.events.clear();

    EXPECT_FALSE(shell.Dismiss(0x01000005));
    EXPECT_TRUE(shell.Dismiss(0x01000004));
    // The first dismissal already closed the bubble, so a repeat finds nothing, and the single
    // unbubble line below confirms it.
    EXPECT_FALSE(shell.Dismiss(0x01000004));
    EXPECT_EQ(host.events, (std::vector<std::string>{"unbubble 0x01000004"}));
    // Sent from a thread of the handset's own, once the handset runs.
    EXPECT_TRUE(host.sent.empty());
    // Dismiss closes the bubble at once but only queues the notification. Running the queued body
    // makes the SendMessage call, during which the fake copies the record; the checks below read
    // that copy and not the pointer in lParam.
    host.RunShellThreads();
    ASSERT_EQ(host.sent.size(), 1u);
    const auto& notify = host.sent[0];
    EXPECT_EQ(notify.hWnd, sink);
    EXPECT_EQ(notify.msg, static_cast<UINT>(WM_NOTIFY));
    EXPECT_EQ(notify.wParam, static_cast<WPARAM>(0x01000004));
    EXPECT_EQ(notify.record.hdr.hwndFrom, nullptr);
    EXPECT_EQ(notify.record.hdr.idFrom, static_cast<UINT_PTR>(0x01000004));
    EXPECT_EQ(notify.record.hdr.code, static_cast<UINT>(SHNN_DISMISS));
    EXPECT_EQ(notify.record.lParam, 77);
    EXPECT_FALSE(notify.record.fTimeout);
    // A dismissal is sent and a soft key is posted, so nothing may turn up in the posted list
    // here.
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(ShellBubblesTest, BubblesOutliveTheirProcessButItsSinkIsGone) {
    const HWND otherSink = reinterpret_cast<HWND>(0x5200);
    // Left out of windowMakers on purpose, so WindowProcessId has no answer for it. The add still
    // succeeds, and the bubble must end up without a sink although kProgram never owned that
    // window.
    const HWND goneSink = reinterpret_cast<HWND>(0x5300);  // its window is gone already
    host.windowMakers[otherSink] = kProgram + 1;
    SHNOTIFICATIONDATA alarm = MakeBubble(0x01000001, kAlarmClass, sink, alarmMenu, u"Ring", kAlarmHtml);
    SHNOTIFICATIONDATA mday = MakeBubble(0x02000001, kOtherClass, sink, okMenu, u"Memorial day", u"<p>Wedding</p>");
    SHNOTIFICATIONDATA other = MakeBubble(0x03000001, kOtherClass, otherSink, okMenu, u"Other", u"");
    SHNOTIFICATIONDATA orphan = MakeBubble(0x04000001, kOtherClass, goneSink, okMenu, u"Orphan", u"");
    for (const SHNOTIFICATIONDATA* data : {&alarm, &mday, &other, &orphan}) shell.Add(data);
    // Only sinks made by process 0x41 are to be cleared; otherSink belongs to 0x42 and must
    // survive.
    shell.OnProcessEnd(kProgram);

    // All four bubbles remain in the order added, which is what the indexes below rely on.
    ASSERT_EQ(shell.Bubbles().size(), 4u);
    EXPECT_EQ(shell.Bubbles()[0].sink, nullptr);
    EXPECT_EQ(shell.Bubbles()[1].sink, nullptr);
    EXPECT_EQ(shell.Bubbles()[2].sink, otherSink);
    EXPECT_EQ(shell.Bubbles()[3].sink, nullptr);
    host.events.clear();

    EXPECT_EQ(shell.ChooseSoftKey(0x01000001, u"Dismiss"), ShellManager::ChoiceResult::Chosen);
    EXPECT_TRUE(shell.Dismiss(0x02000001));
    EXPECT_EQ(host.events, (std::vector<std::string>{"unbubble 0x01000001", "unbubble 0x02000001"}));
    // With a null sink, choosing and dismissing still close the bubbles and report success, but no
    // message is posted and no thread is asked for.
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(host.threads.empty());
    // The other process's sink still hears its soft key.
    EXPECT_EQ(shell.ChooseSoftKey(0x03000001, u"OK"), ShellManager::ChoiceResult::Chosen);
    // Exactly one message also proves that the earlier Dismiss key posted nothing.
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].hWnd, otherSink);
}

}  // namespace
