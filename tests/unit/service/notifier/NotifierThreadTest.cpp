// The notifier thread as the scheduler starts it: its window, the filter that
// takes the fire messages off the queue, the bubble events it only logs, and
// the end of the thread at WM_QUIT.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "catalogue/AlarmSettings.h"
#include "catalogue/MDaySettings.h"
#include "faults/Faults.h"
#include "notifier/NotifierThread.h"
#include "power/PowerManager.h"
#include "support/HandsetFixture.h"

namespace {

using qvtest::HandsetFixture;

class NotifierThreadTest : public HandsetFixture {
protected:
    // Runs the notifier thread in a process of its own. body runs on the
    // process's main thread once the notifier window exists; then WM_QUIT ends
    // the thread, whose exit code and window are looked at afterwards.
    void WithNotifier(std::function<void(HWND notifier, DWORD threadId)> body) {
        RunProcess([this, body](LPWSTR) {
            DWORD threadId = 0;
            HANDLE thread = CreateThread(nullptr, 0, NotifierThreadProc, nullptr, 0, &threadId);
            HWND notifier = nullptr;
            for (int i = 0; i < 10 && notifier == nullptr; ++i) {
                Sleep(10);
                notifier = FindWindowW(QV_NOTIFIER_CLASS, QV_NOTIFIER_TITLE);
            }
            if (notifier != nullptr) body(notifier, threadId);
            PostThreadMessageW(threadId, WM_QUIT, 0, 0);
            WaitForSingleObject(thread, INFINITE);
            m_bWindowAfterQuit = IsWindow(notifier) != FALSE;
            GetExitCodeThread(thread, &m_dwExitCode);
            CloseHandle(thread);
            return 0;
        });
        hs.RunFor(1000);
    }

    DWORD m_dwExitCode = 0xDEAD;
    bool m_bWindowAfterQuit = true;
};

TEST_F(NotifierThreadTest, BubbleEventsOnlyLogWithTheAlertIdInEightHexDigits) {
    std::vector<LRESULT> results;
    WithNotifier([&](HWND notifier, DWORD) {
        for (int code = -1000; code >= -1008; --code) {
            NMHDR header{};
            header.idFrom = 0x01000001;
            header.code = static_cast<UINT>(code);
            results.push_back(SendMessageW(notifier, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)));
        }
    });
    const std::vector<std::string> expected = {
        "[QV][A/I] SHNN_LINKSEL",    "[QV][A/I] SHNN_DISMISS : 0x01000001", "[QV][A/I] SHNN_SHOW : 0x01000001",
        "[QV][A/I] SHNN_NAVPREV",    "[QV][A/I] SHNN_NAVNEXT",              "[QV][A/I] SHNN_ACTIVATE",
        "[QV][A/I] SHNN_ICONCLICKED", "[QV][A/I] SHNN_HOTKEY",
    };
    std::vector<std::string> printed;
    for (const auto& line : lines)
        if (line.find("SHNN_") != std::string::npos) printed.push_back(line);
    EXPECT_EQ(printed, expected);  // and nothing for the unknown code -1008
    EXPECT_EQ(results, std::vector<LRESULT>(9, 0));
}

TEST_F(NotifierThreadTest, TheFilterTakesTheFireMessagesAndWmQuitEndsEverything) {
    WithNotifier([&](HWND, DWORD threadId) {
        auto* pAlarm = new AlarmSetting();
        pAlarm->m_dwID = 7;
        pAlarm->m_strName = u"Wake";
        auto* pMDay = new MDaySetting();
        pMDay->m_dwID = 3;
        pMDay->m_strName = u"Anniversary";
        // A fire without its copy is taken off the queue and ignored.
        PostThreadMessageW(threadId, WM_FIRE_ALARM, 0, 0);
        PostThreadMessageW(threadId, WM_FIRE_ALARM, reinterpret_cast<WPARAM>(pAlarm), 0);
        PostThreadMessageW(threadId, WM_FIRE_MDAY, 0, 0);
        PostThreadMessageW(threadId, WM_FIRE_MDAY, reinterpret_cast<WPARAM>(pMDay), 0);
        Sleep(10);
        EXPECT_EQ(handset::Current().power().RequestCount(), 1u);  // the power-event thread listens
    });
    EXPECT_TRUE(HasLine("[QV][A/I] OnFireAlarm: Wake 7")) << Output();
    EXPECT_TRUE(HasLine("[QV][A/I] OnFireMDay: Anniversary 3")) << Output();
    EXPECT_EQ(m_dwExitCode, 0u);
    EXPECT_FALSE(m_bWindowAfterQuit);
    EXPECT_EQ(hs.power().RequestCount(), 0u);  // stopped with the loop
}

// Fires queued behind WM_QUIT are never presented; their copies are released
// with the thread (the sanitizer build reports a leak otherwise).
TEST_F(NotifierThreadTest, FiresLeftInTheQueueAtTheEndAreReleasedUnread) {
    WithNotifier([&](HWND, DWORD threadId) {
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        PostThreadMessageW(threadId, WM_FIRE_ALARM, reinterpret_cast<WPARAM>(new AlarmSetting()), 0);
        PostThreadMessageW(threadId, WM_FIRE_MDAY, reinterpret_cast<WPARAM>(new MDaySetting()), 0);
    });
    EXPECT_FALSE(HasLine("OnFireAlarm")) << Output();
    EXPECT_FALSE(HasLine("OnFireMDay"));
    EXPECT_EQ(m_dwExitCode, 0u);
}

TEST_F(NotifierThreadTest, AWindowThatCannotBeCreatedEndsTheThreadWithZero) {
    hs.faults().Arm("CreateWindowExW", 1);
    WithNotifier([](HWND, DWORD) { ADD_FAILURE() << "no window expected"; });
    EXPECT_TRUE(HasLine("[QV][A/I] Notifier window creation failed!")) << Output();
    EXPECT_EQ(m_dwExitCode, 0u);
}

}  // namespace
