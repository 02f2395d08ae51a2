// Change watches: program watches by name, window watches with a mask, and
// callback watches, and when each of them reports.
#include "unit/handset/registry/RegistryFixture.h"

namespace handset::testing {
namespace {

// The two message numbers differ, so a post from a program watch cannot be mistaken for one from a
// window watch.
constexpr UINT kAlarmChanged = 0x8067;
constexpr UINT kPhoneChanged = 0x806D;
const std::u16string kClass = u"QVWND:MainClass";
const std::u16string kTitle = u"QVWND:MainWindow";
const std::u16string kAlarmKey = u"Software\\Harnova\\Clock\\Alarm";
// An arbitrary handle value, used for comparing with what the host recorded.
HWND const kNotifier = reinterpret_cast<HWND>(0x5000);

struct CallbackCall {
    HREGNOTIFY handle;
    DWORD userData;
    // A null pointer and an empty value both end up as an empty vector; this flag keeps them
    // apart.
    bool hasData;
    std::vector<BYTE> data;
};
// The callback is a plain function that receives a handle and a DWORD but no object, so its calls
// are collected in a global.
std::vector<CallbackCall> g_callbackCalls;

// The bytes are copied during the call, so later checks do not depend on how long the pointer
// stays valid.
void RecordCallback(HREGNOTIFY handle, DWORD userData, const BYTE* data, const UINT size) {
    g_callbackCalls.push_back(
        CallbackCall{handle, userData, data != nullptr, data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>()});
}

class RegistryWatchesTest : public RegistryTest {
protected:
    // The global outlives a test, so calls recorded by an earlier one have to be dropped first.
    void SetUp() override { g_callbackCalls.clear(); }

    HRESULT WatchAlarms(const char16_t* name, UINT msg, DWORD flags, const char16_t* app = u"\"\\Windows\\Quorvale.exe\"") {
        return process.NotifyApp(kService, HKEY_CURRENT_USER, kAlarmKey.c_str(), u"Changed", name, app,
                                  kClass.c_str(), kTitle.c_str(), msg, flags, nullptr);
    }

    HREGNOTIFY WatchStatus(DWORD pid, DWORD mask, DWORD userData) {
        // TargetValue is initialised through its text pointer and then given a DWORD.
        // REG_CT_ANYCHANGE does not use it: these watches also report values that have nothing to
        // do with 1.
        NOTIFICATIONCONDITION condition = {REG_CT_ANYCHANGE, mask, {nullptr}};
        condition.TargetValue.dw = 1;
        HREGNOTIFY handle = nullptr;
        EXPECT_EQ(S_OK, process.NotifyWindow(pid, HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", kNotifier,
                                              kPhoneChanged, userData, &condition, &handle));
        return handle;
    }

    // The write goes straight to the registry without a process or handle, so it stands for a
    // change from anywhere. A failing ASSERT in this helper leaves the helper, not the test that
    // called it.
    void SetStatus(DWORD status) {
        ASSERT_EQ(ERROR_SUCCESS,
                  registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", REG_DWORD, DwordBytes(status)));
    }

    void SetChanged(DWORD type, const std::vector<BYTE>& data) {
        ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, kAlarmKey, u"Changed", type, data));
    }

    // (wParam, lParam) of each post to a window handle, taken out of the host.
    std::vector<std::pair<WPARAM, LPARAM>> TakeWindowPosts() {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const PostedMessage& post : host.posts) {
            EXPECT_EQ(kNotifier, post.hWnd);
            EXPECT_EQ(kPhoneChanged, post.msg);
            out.emplace_back(post.wParam, post.lParam);
        }
        // Emptying the list makes each call return just the posts since the one before, so a test
        // can check step by step.
        host.posts.clear();
        return out;
    }
};

TEST_F(RegistryWatchesTest, ProgramWatchPostsTheNewValueToItsWindow) {
    host.windows.insert({kClass, kTitle});
    // The key need not exist yet.
    ASSERT_EQ(S_OK, WatchAlarms(u"QVWTC:AlarmChanged", kAlarmChanged, RNAF_NONAMEONCMDLINE));

    SetChanged(REG_DWORD, DwordBytes(1));
    SetChanged(REG_DWORD, DwordBytes(1));   // the same bytes: no change
    SetChanged(REG_SZ, SzBytes(u"2"));
    ASSERT_EQ(ERROR_SUCCESS, registry.DeleteValue(HKEY_CURRENT_USER, kAlarmKey, u"Changed"));
    SetChanged(REG_DWORD, DwordBytes(3));
    // This key lies two levels above the watched one. The value disappears with the subtree, and
    // that has to be reported like a direct delete.
    ASSERT_EQ(ERROR_SUCCESS, registry.DeleteKey(HKEY_CURRENT_USER, u"Software\\Harnova"));

    std::vector<WPARAM> wParams;
    for (const PostedMessage& post : host.posts) {
        EXPECT_EQ(kClass, post.windowClass);
        EXPECT_EQ(kTitle, post.windowTitle);
        EXPECT_EQ(kAlarmChanged, post.msg);
        EXPECT_EQ(0, post.lParam);
        wParams.push_back(post.wParam);
    }
    // Six steps give five posts: 1 for the new value, none for the same bytes, 0 for text, 0 for
    // the delete, 3 for the new DWORD, 0 when the key goes. wParam holds the DWORD, or 0 when
    // there is none.
    EXPECT_EQ((std::vector<WPARAM>{1, 0, 0, 3, 0}), wParams);
    EXPECT_TRUE(host.started.empty());
}

TEST_F(RegistryWatchesTest, ProgramWatchStartsItsProgramWhenTheWindowIsMissing) {
    // Quotation marks around the program are removed, and a path without them is taken whole, so
    // the space in "My Clock.exe" does not split it. The command line is the name of the watch
    // unless RNAF_NONAMEONCMDLINE is set.
    struct Case {
        const char16_t* app;
        DWORD flags;
        std::u16string path;
        std::u16string cmdLine;
    } cases[] = {
        {u"\"\\Windows\\Quorvale.exe\"", RNAF_NONAMEONCMDLINE, u"\\Windows\\Quorvale.exe", u""},
        {u"\"\\Windows\\Quorvale.exe\"", 0, u"\\Windows\\Quorvale.exe", u"QVWTC:AlarmChanged"},
        {u"\\Windows\\My Clock.exe", RNAF_NONAMEONCMDLINE, u"\\Windows\\My Clock.exe", u""},
    };
    DWORD counter = 0;
    for (const Case& c : cases) {
        host.started.clear();
        // Every pass uses the same watch name, so the new watch replaces the last one and a change
        // starts one program, not several.
        ASSERT_EQ(S_OK, WatchAlarms(u"QVWTC:AlarmChanged", kAlarmChanged, c.flags, c.app));
        // The counter makes each write a real change. The same bytes again would be no change and
        // would start nothing.
        SetChanged(REG_DWORD, DwordBytes(++counter));
        ASSERT_EQ(1u, host.started.size());
        EXPECT_EQ(c.path, host.started[0].path);
        EXPECT_EQ(c.cmdLine, host.started[0].cmdLine);
    }
    // The window was never added to the host in this test, so there was nowhere to post.
    EXPECT_TRUE(host.posts.empty());
}

TEST_F(RegistryWatchesTest, ProgramWatchIsReplacedByNameStoppedByNameAndOutlivesItsProcess) {
    host.windows.insert({kClass, kTitle});
    // The message numbers 1 and 2 mark the two registrations, so the post below tells which of
    // them is in force.
    ASSERT_EQ(S_OK, WatchAlarms(u"QVWTC:AlarmChanged", 1, RNAF_NONAMEONCMDLINE));
    ASSERT_EQ(S_OK, WatchAlarms(u"QVWTC:AlarmChanged", 2, RNAF_NONAMEONCMDLINE));
    // A program watch belongs to its name and not to the process that set it, so it still reports
    // after that process has ended. Window and callback watches end with theirs.
    registry.OnProcessEnd(kService);
    SetChanged(REG_DWORD, DwordBytes(1));
    ASSERT_EQ(1u, host.posts.size());
    EXPECT_EQ(2u, host.posts[0].msg);

    // Stopping takes the name and no process id, which is why it works although kService is gone.
    // A second stop finds no such name.
    EXPECT_EQ(S_OK, process.StopNotification(u"QVWTC:AlarmChanged"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), process.StopNotification(u"QVWTC:AlarmChanged"));
    SetChanged(REG_DWORD, DwordBytes(2));
    EXPECT_EQ(1u, host.posts.size());
    EXPECT_TRUE(host.started.empty());
}

TEST_F(RegistryWatchesTest, ProgramWatchArgumentsAreChecked) {
    auto notify = [&](const char16_t* name, const char16_t* app, const char16_t* cls, const char16_t* title) {
        return process.NotifyApp(kService, HKEY_CURRENT_USER, kAlarmKey.c_str(), u"Changed", name, app, cls, title,
                                  kAlarmChanged, 0, nullptr);
    };
    EXPECT_EQ(E_INVALIDARG, notify(nullptr, u"\\a.exe", u"C", u"T"));
    EXPECT_EQ(E_INVALIDARG, notify(u"", u"\\a.exe", u"C", u"T"));
    // A class without a title is refused even though a program is given; the window is named by
    // both or by neither.
    EXPECT_EQ(E_INVALIDARG, notify(u"N", u"\\a.exe", u"C", nullptr));
    // With neither a program nor a window, a change would have nobody to tell.
    EXPECT_EQ(E_INVALIDARG, notify(u"N", nullptr, nullptr, nullptr));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE),
              process.NotifyApp(kService, reinterpret_cast<HKEY>(0x99), nullptr, u"Changed", u"N", u"\\a.exe",
                                 nullptr, nullptr, kAlarmChanged, 0, nullptr));
    // A program alone, started on every change.
    ASSERT_EQ(S_OK, notify(u"N", u"\\a.exe", nullptr, nullptr));
    // This window has an empty class and title. A watch that took its missing names for empty ones
    // would find it and post; the program must be started instead.
    host.windows.insert({u"", u""});
    SetChanged(REG_DWORD, DwordBytes(1));
    EXPECT_EQ(1u, host.started.size());
    EXPECT_TRUE(host.posts.empty());
}

TEST_F(RegistryWatchesTest, WindowWatchPostsOnlyWhenItsMaskedBitsChange) {
    // The user data comes back as wParam and tells the two watches apart; lParam carries the whole
    // value, not just the masked bits.
    WatchStatus(kService, 0x20000000, 0);   // a call is talked
    WatchStatus(kService, 0x00010000, 1);   // a call rings in
    typedef std::vector<std::pair<WPARAM, LPARAM>> Posts;

    // The value goes from missing to 1, but that bit is in neither mask: both masked results stay
    // 0, so no watch reports.
    SetStatus(0x00000001);
    EXPECT_EQ(Posts(), TakeWindowPosts());
    SetStatus(0x00010001);
    EXPECT_EQ(Posts({{1, 0x00010001}}), TakeWindowPosts());
    // Bit 0x00010000 stays set while 0x20000000 is added, so just the watch with user data 0 sees
    // a difference.
    SetStatus(0x20010001);
    EXPECT_EQ(Posts({{0, 0x20010001}}), TakeWindowPosts());
    // Both bits fall at once and both watches report, in the order they were set up.
    SetStatus(0x00000000);
    EXPECT_EQ(Posts({{0, 0}, {1, 0}}), TakeWindowPosts());
    SetStatus(0x00010000);
    EXPECT_EQ(Posts({{1, 0x00010000}}), TakeWindowPosts());
    // A missing value counts as 0, and so does one that is not a DWORD.
    ASSERT_EQ(ERROR_SUCCESS, registry.DeleteValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status"));
    EXPECT_EQ(Posts({{1, 0}}), TakeWindowPosts());
    ASSERT_EQ(ERROR_SUCCESS,
              registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", REG_BINARY, DwordBytes(0x00010000)));
    // The new bytes would read as 0x00010000, but the value is not a DWORD and counts as 0. It was
    // missing before, which is 0 as well, so nothing changed.
    EXPECT_EQ(Posts(), TakeWindowPosts());
}

TEST_F(RegistryWatchesTest, WindowWatchWithoutMaskReportsEveryChangeOfTheValue) {
    WatchStatus(kService, 0, 4);
    typedef std::vector<std::pair<WPARAM, LPARAM>> Posts;
    SetStatus(5);
    SetStatus(5);
    ASSERT_EQ(ERROR_SUCCESS,
              registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", REG_BINARY, DwordBytes(5)));
    ASSERT_EQ(ERROR_SUCCESS, registry.DeleteKey(HKEY_LOCAL_MACHINE, u"System\\State"));
    // Four steps give three posts: 5 is new, 5 again is no change, the same bytes as REG_BINARY
    // are a change of type and post 0, and deleting the key posts 0. Without a mask, going from 0
    // to 0 is still reported.
    EXPECT_EQ(Posts({{4, 5}, {4, 0}, {4, 0}}), TakeWindowPosts());
}

TEST_F(RegistryWatchesTest, WatchesFollowThePathWhateverTheCaseOrBaseKey) {
    HKEY state = Create(kService, HKEY_LOCAL_MACHINE, u"System\\State");
    HREGNOTIFY handle = nullptr;
    // The watch is set through a handle on a parent key and in other letter case, while the writes
    // use the full path from the root. Both must come down to the same value.
    ASSERT_EQ(S_OK, process.NotifyWindow(kService, state, u"PHONE", u"status", kNotifier, kPhoneChanged, 0, nullptr,
                                          &handle));
    SetStatus(1);
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone\\Sub", u"Status", REG_DWORD,
                                               DwordBytes(2)));
    ASSERT_EQ(ERROR_SUCCESS,
              registry.SetValue(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Status", REG_DWORD, DwordBytes(3)));
    // Neither the value of the same name in a subkey nor the same path under the other root may
    // set off the watch, so of three writes one is posted.
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{0, 1}}), TakeWindowPosts());
}

TEST_F(RegistryWatchesTest, CallbackRunsOnANewThreadOfItsProcessOncePerChange) {
    HREGNOTIFY handle = nullptr;
    ASSERT_EQ(S_OK, process.NotifyCallback(kService, HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", u"Next",
                                            RecordCallback, 42, nullptr, &handle));
    ASSERT_NE(nullptr, handle);
    HKEY alarms = Create(kOther, HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms");
    const std::vector<BYTE> zeros(8, 0);
    // Eight zero bytes still differ from a missing value, so the first write is a change. The
    // second has the same bytes and is not.
    ASSERT_EQ(ERROR_SUCCESS, Set(kOther, alarms, u"Next", REG_BINARY, zeros));
    ASSERT_EQ(ERROR_SUCCESS, Set(kOther, alarms, u"Next", REG_BINARY, zeros));
    EXPECT_TRUE(g_callbackCalls.empty());   // only on its own thread
    // The thread runs in kService, which set the watch, although kOther made the change.
    EXPECT_EQ(std::vector<DWORD>{kService}, host.RunCallbackThreads());
    ASSERT_EQ(1u, g_callbackCalls.size());
    EXPECT_EQ(handle, g_callbackCalls[0].handle);
    EXPECT_EQ(42u, g_callbackCalls[0].userData);
    EXPECT_EQ(zeros, g_callbackCalls[0].data);

    ASSERT_EQ(ERROR_SUCCESS, Set(kOther, alarms, u"Next", REG_DWORD, DwordBytes(7)));
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteValueEx(kOther, alarms, u"Next"));
    // Two changes before any thread has run give two threads; they are not merged into one.
    EXPECT_EQ((std::vector<DWORD>{kService, kService}), host.RunCallbackThreads());
    ASSERT_EQ(3u, g_callbackCalls.size());
    // The value is already deleted when the threads run, yet this call gets 7: each call carries
    // the data as it was at its own change. The delete comes through as a null pointer.
    EXPECT_EQ(DwordBytes(7), g_callbackCalls[1].data);
    EXPECT_FALSE(g_callbackCalls[2].hasData);

    // Closed before its thread runs: the thread reports nothing.
    ASSERT_EQ(ERROR_SUCCESS, Set(kOther, alarms, u"Next", REG_BINARY, zeros));
    EXPECT_EQ(S_OK, process.CloseNotification(kService, handle));
    host.RunCallbackThreads();
    EXPECT_EQ(3u, g_callbackCalls.size());
}

TEST_F(RegistryWatchesTest, ClosingAndTheEndOfAProcessEndItsWatchesOnly) {
    host.windows.insert({kClass, kTitle});
    HREGNOTIFY serviceWindow = WatchStatus(kService, 0, 1);
    HREGNOTIFY otherWindow = WatchStatus(kOther, 0, 2);
    HREGNOTIFY serviceCallback = nullptr;
    ASSERT_EQ(S_OK, process.NotifyCallback(kService, HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status",
                                            RecordCallback, 3, nullptr, &serviceCallback));
    ASSERT_EQ(S_OK, process.NotifyApp(kService, HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", u"Phone",
                                       u"\\a.exe", kClass.c_str(), kTitle.c_str(), kAlarmChanged, 0, nullptr));
    EXPECT_NE(serviceWindow, otherWindow);
    EXPECT_NE(serviceWindow, serviceCallback);

    // The handle is good, but in another process. A foreign close is refused just like a null
    // handle.
    EXPECT_EQ(E_INVALIDARG, process.CloseNotification(kOther, serviceWindow));
    EXPECT_EQ(E_INVALIDARG, process.CloseNotification(kService, nullptr));
    registry.OnProcessEnd(kService);
    // The end of the process has already removed this watch, so there is nothing left to close.
    EXPECT_EQ(E_INVALIDARG, process.CloseNotification(kService, serviceWindow));

    SetStatus(1);
    // Two of the four watches are left: the window watch of kOther, set earlier and posted first,
    // and the program watch, which outlives kService. The callback watch must not start a thread.
    ASSERT_EQ(2u, host.posts.size());
    EXPECT_EQ(kNotifier, host.posts[0].hWnd);
    EXPECT_EQ(2u, host.posts[0].wParam);
    EXPECT_EQ(kClass, host.posts[1].windowClass);
    EXPECT_TRUE(host.callbackThreads.empty());

    EXPECT_EQ(S_OK, process.CloseNotification(kOther, otherWindow));
    EXPECT_EQ(E_INVALIDARG, process.CloseNotification(kOther, otherWindow));
    host.posts.clear();
    SetStatus(2);
    EXPECT_EQ(1u, host.posts.size());   // the program watch alone
}

TEST_F(RegistryWatchesTest, DwordComparisonsReportChangesThatMeetThem) {
    // The mask is applied before comparing: 0x13 & 0x0F is 3, so the second case reports 0x13 as
    // equal to 3 and posts it unmasked. A mask of 0 compares the whole value. The second 3 in the
    // row is no change and is never posted, even where it meets the condition.
    struct Case {
        REG_COMPARISONTYPE comparison;
        DWORD mask;
        DWORD target;
        std::vector<LPARAM> posted;   // for the values 1, 3, 3, 7, 0x13, 2
    } cases[] = {
        {REG_CT_EQUAL, 0, 3, {3}},
        {REG_CT_EQUAL, 0x0F, 3, {3, 0x13}},
        {REG_CT_NOT_EQUAL, 0, 3, {1, 7, 0x13, 2}},
        {REG_CT_GREATER, 0, 3, {7, 0x13}},
        {REG_CT_GREATER_OR_EQUAL, 0, 3, {3, 7, 0x13}},
        {REG_CT_LESS, 0, 3, {1, 2}},
        {REG_CT_LESS_OR_EQUAL, 0, 3, {1, 3, 2}},
    };
    for (const Case& c : cases) {
        // Each case has to start with no watch and no value. Ending the process drops the watch of
        // the last case, and the delete removes the value; its result is not checked because the
        // first pass has nothing to delete.
        registry.OnProcessEnd(kService);
        registry.DeleteKey(HKEY_LOCAL_MACHINE, u"System");
        host.posts.clear();
        NOTIFICATIONCONDITION condition = {c.comparison, c.mask, {nullptr}};
        condition.TargetValue.dw = c.target;
        HREGNOTIFY handle = nullptr;
        ASSERT_EQ(S_OK, process.NotifyWindow(kService, HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status",
                                              kNotifier, kPhoneChanged, 0, &condition, &handle));
        for (DWORD status : {1u, 3u, 3u, 7u, 0x13u, 2u}) SetStatus(status);
        std::vector<LPARAM> posted;
        for (const PostedMessage& post : host.posts) posted.push_back(post.lParam);
        EXPECT_EQ(c.posted, posted) << c.comparison << " mask " << c.mask;
    }
}

TEST_F(RegistryWatchesTest, TextComparisonsAreNotOffered) {
    for (REG_COMPARISONTYPE comparison : {REG_CT_CONTAINS, REG_CT_STARTS_WITH, REG_CT_ENDS_WITH}) {
        NOTIFICATIONCONDITION condition = {comparison, 0, {u"x"}};
        // The handle starts out non-null, so the failed call must clear it for the check below to
        // pass.
        HREGNOTIFY handle = reinterpret_cast<HREGNOTIFY>(1);
        EXPECT_EQ(E_NOTIMPL, process.NotifyWindow(kService, HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status",
                                                   kNotifier, kPhoneChanged, 0, &condition, &handle));
        EXPECT_EQ(nullptr, handle);
    }
    HREGNOTIFY handle = nullptr;
    // A window watch without a window and a callback watch without a function are refused. So is a
    // watch without a place for its handle, as the caller could not close it.
    EXPECT_EQ(E_INVALIDARG, process.NotifyWindow(kService, HKEY_LOCAL_MACHINE, u"System", u"Status", nullptr,
                                                  kPhoneChanged, 0, nullptr, &handle));
    EXPECT_EQ(E_INVALIDARG, process.NotifyCallback(kService, HKEY_LOCAL_MACHINE, u"System", u"Status", nullptr, 0,
                                                    nullptr, &handle));
    EXPECT_EQ(E_INVALIDARG, process.NotifyCallback(kService, HKEY_LOCAL_MACHINE, u"System", u"Status",
                                                    RecordCallback, 0, nullptr, nullptr));
}

}  // namespace
}  // namespace handset::testing
