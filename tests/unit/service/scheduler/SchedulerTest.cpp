// The scheduler window inside the running service: the start-up sweep of
// stale notifications, the watches it installs, and the first evaluation.
#include <gtest/gtest.h>

#include "app/QuorvaleImage.h"
#include "kernel/ProcessTable.h"
#include "notify/UserNotifications.h"
#include "registry/ControllerRegistry.h"
#include "scheduler/AlarmScheduler.h"
#include "support/HandsetFixture.h"
#include "support/SchedulerTestAccess.h"

namespace {

using qvtest::HandsetFixture;

class SchedulerTest : public HandsetFixture {
protected:
    SchedulerTest() { hs.RegisterProgram(QV_EXECUTABLE_PATH, &g_QuorvaleImage); }

    DWORD Boot() {
        DWORD pid = hs.StartProgram(QV_EXECUTABLE_PATH, u"");
        hs.RunUntilIdle();
        return pid;
    }

    // Another program leaves a time notification for app behind.
    void Plant(const std::u16string& app) {
        RunProcess([app](LPWSTR) {
            std::u16string application = app;
            std::u16string arguments = u"AppArgTimer:268435456";
            CE_NOTIFICATION_TRIGGER trigger{};
            trigger.dwSize = 52;
            trigger.dwType = CNT_TIME;
            trigger.lpszApplication = application.data();
            trigger.lpszArguments = arguments.data();
            trigger.stStartTime = SYSTEMTIME{2027, 1, 0, 1, 7, 0, 0, 0};
            trigger.stEndTime = trigger.stStartTime;
            CeSetUserNotificationEx(nullptr, &trigger, nullptr);
            return 0;
        });
    }
};

TEST_F(SchedulerTest, SweepClearsExactlyTheProgramsOwnNotifications) {
    Plant(u"\\Windows\\Quorvale.exe");
    Plant(u"\\windows\\quorvale.exe");  // differs in case only: not ours
    Plant(u"\\\\.\\Notifications\\NamedEvents\\AlarmDeviceWakeupEvt");
    Plant(u"\\Windows\\Other.exe");
    Boot();
    EXPECT_TRUE(HasLine("[QV][A/I] 2 garbages cleared")) << Output();
    std::vector<std::string> left = hs.notifications().Describe();
    auto mentions = [&](const std::string& text) {
        size_t n = 0;
        for (auto& line : left) n += line.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(mentions("\"\\windows\\quorvale.exe\""), 1u);
    EXPECT_EQ(mentions("\"\\Windows\\Other.exe\""), 1u);
    // The program's own three event registrations are new.
    EXPECT_EQ(mentions("event 1 \"\\Windows\\Quorvale.exe\" \"AppArgTimeChanged\""), 1u);
    EXPECT_EQ(mentions("event 12 \"\\Windows\\Quorvale.exe\" \"AppArgTzChanged\""), 1u);
    EXPECT_EQ(mentions("event 11 \"\\\\.\\Notifications\\NamedEvents\\AlarmDeviceWakeupEvt\""), 1u);
    EXPECT_EQ(left.size(), 5u);
}

TEST_F(SchedulerTest, SettingsChangeReachesTheRunningInstanceAndStartsOneWhenNoneRuns) {
    DWORD pid = Boot();
    hs.registry().SetValue(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock\\Alarm", u"Changed", REG_DWORD,
                           {5, 0, 0, 0});
    hs.RunUntilIdle();
    EXPECT_TRUE(HasLine("_OnAlarmChanged: 5")) << Output();
    hs.registry().SetValue(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock\\Memorial Day", u"Changed", REG_DWORD,
                           {2, 0, 0, 0});
    hs.RunUntilIdle();
    EXPECT_TRUE(HasLine("_OnMDayChanged: 2"));

    // With no instance running, the watch starts the program without arguments.
    hs.processes().TerminateThread(*hs.processes().FindProcess(pid)->threads.front(), 0);
    hs.RunUntilIdle();
    ASSERT_FALSE(hs.IsProcessRunning(pid));
    lines.clear();
    hs.registry().SetValue(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock\\Alarm", u"Changed", REG_DWORD,
                           {6, 0, 0, 0});
    hs.RunUntilIdle();
    EXPECT_TRUE(HasLine("start " + std::to_string(pid + 1) + " \"\"")) << Output();
}

}  // namespace

namespace {

struct LateSender {
    HWND hwndScheduler;
    DWORD dwAnsweredAt;
};

// Stands in for a notifier that asks for a snooze timer while the scheduler
// is already going away.
DWORD WINAPI SendSnoozeLate(LPVOID pParam) {
    auto* pSender = static_cast<LateSender*>(pParam);
    Sleep(100);
    SYSTEMTIME stDelay{};
    stDelay.wMinute = 5;
    PersistentTimerRequest request{TIMER_ID_SNOOZE | 0x01000001, pSender->hwndScheduler, &stDelay};
    SendMessageW(pSender->hwndScheduler, WM_SET_PERSISTENT_TIMER, 0, reinterpret_cast<LPARAM>(&request));
    pSender->dwAnsweredAt = GetTickCount();
    return 0;
}

}  // namespace

TEST_F(SchedulerTest, EndOfTheSchedulerAnswersWhatTheNotifierStillSends) {
    LateSender sender{nullptr, 0};
    bool bTimerSet = false;
    RunProcess([&](LPWSTR) {
        CAlarmScheduler scheduler;
        sender.hwndScheduler = scheduler.CreateSchedulerWindow();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // the first evaluations
        // The scheduler waits for this thread as it would for the notifier.
        CloseHandle(Inside(scheduler).NotifierThread());
        Inside(scheduler).NotifierThread() = CreateThread(nullptr, 0, SendSnoozeLate, &sender, 0, nullptr);
        DestroyWindow(scheduler.m_hWnd);
        bTimerSet = Inside(scheduler).Timers().count(TIMER_ID_SNOOZE | 0x01000001) == 1;
        return 0;
    });
    hs.RunFor(10000);
    EXPECT_EQ(sender.dwAnsweredAt, 100u);  // answered at once, not after the wait runs out
    EXPECT_TRUE(bTimerSet);
}
