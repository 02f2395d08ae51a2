#include "app/EntryPoint.h"

#include <memory>
#include <string_view>

#include "app/Messages.h"
#include "app/Trace.h"
#include "framework/AppModule.h"
#include "scheduler/AlarmScheduler.h"
#include "watchers/PhoneStateWatcher.h"

namespace {

const WCHAR kVersionBanner[] = u"Quorvale alarm service, version 1.0";
constexpr int kInstanceAttempts = 25;
constexpr DWORD kInstanceRetryMs = 100;
// A refused post is tried again this many times in all, this far apart, before
// the start gives up; a lost timer start is then caught by the running
// scheduler's watch on its timer.
constexpr int kForwardAttempts = 5;
constexpr DWORD kForwardRetryMs = 100;

// Posts one message to the running instance's window, trying again a few
// times when the post is refused.
void PostToInstance(HWND hwnd, UINT uMsg, WPARAM wParam) {
    for (int i = 1;; ++i) {
        if (PostMessageW(hwnd, uMsg, wParam, 0)) return;
        const DWORD err = GetLastError();
        Trace(TraceLevel::AD, u"PostMessage failed: %x (attempt %d of %d)", err, i, kForwardAttempts);
        if (i == kForwardAttempts) return;
        Sleep(kForwardRetryMs);
    }
}

// True for the timer form, "AppArgTimer:" and a number; *pnTimerId is the
// number as the C library reads it (0 without digits).
bool ParseTimerArgument(std::u16string_view cmdLine, LONG* pnTimerId) {
    const std::u16string_view timerPrefix = QV_ARG_TIMER;
    if (cmdLine.substr(0, timerPrefix.size()) != timerPrefix) return false;
    *pnTimerId = _wtol(std::u16string(cmdLine.substr(timerPrefix.size())).c_str());
    return true;
}

// Hands the argument of this start to the running instance's window.
void ForwardArgument(HWND hwnd, std::u16string_view cmdLine) {
    LONG nTimerId = 0;
    if (ParseTimerArgument(cmdLine, &nTimerId)) {
        Trace(TraceLevel::AI, u"Notifies WM_DISPATCH_PERSISTENT_TIMER(%x)", nTimerId);
        PostToInstance(hwnd, WM_DISPATCH_PERSISTENT_TIMER, static_cast<WPARAM>(static_cast<DWORD>(nTimerId)));
    } else if (cmdLine == QV_ARG_TIME_CHANGED) {
        Trace(TraceLevel::AI, u"Notifies WM_SYSTEM_TIME_CHANGED");
        PostToInstance(hwnd, WM_SYSTEM_TIME_CHANGED, 0);
    } else if (cmdLine == QV_ARG_TZ_CHANGED) {
        Trace(TraceLevel::AI, u"Notifies WM_SYSTEM_TZ_CHANGED");
        PostToInstance(hwnd, WM_SYSTEM_TZ_CHANGED, 0);
    } else if (cmdLine == QV_ARG_CHECK_RUN) {
        Trace(TraceLevel::AI, u"Previous instance exists, exit");
    } else {
        Trace(TraceLevel::AI, u"Unknown command");
    }
}

void ReleasePhoneStateWatcher() {
    CPhoneStateWatcher*& pWatcher = ProcessLocal<CPhoneStateWatcher>::Ref();
    if (pWatcher == nullptr) return;
    pWatcher->CloseNotifications();
    delete pWatcher;
    pWatcher = nullptr;
}

}  // namespace

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd) {
    LPCWSTR pszCmdLine = lpCmdLine != nullptr ? lpCmdLine : u"";
    Trace(TraceLevel::AI, kVersionBanner);
    Trace(TraceLevel::AI, u"Quorvale.exe %s", pszCmdLine);
    Trace(TraceLevel::AI, u"_tWinMain Start TickCount : %d", static_cast<int>(GetTickCount()));

    HRESULT rc = CheckPreviousInstance(hInstance, pszCmdLine);
    if (rc < 0 || rc == 1) return rc;

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    INITCOMMONCONTROLSEX icc{8, ICC_DATE_CLASSES};
    InitCommonControlsEx(&icc);
    SHInitExtraControls();
    GetAppModule().Init(hInstance);

    int result = RunMainWindow(pszCmdLine, nShowCmd);

    ReleasePhoneStateWatcher();
    GetAppModule().Term();
    CoUninitialize();
    RestartSelf();
    return result;
}

HRESULT CheckPreviousInstance(HINSTANCE, LPCWSTR lpCmdLine) {
    const std::u16string_view cmdLine = lpCmdLine != nullptr ? lpCmdLine : u"";
    for (int i = 0; i < kInstanceAttempts; ++i) {
        HANDLE h = CreateMutexW(nullptr, FALSE, QV_MAIN_CLASS);
        DWORD err = GetLastError();
        if (h == nullptr) {
            Trace(TraceLevel::AI, u"CreateMutex failed: %x", err);
            return err == ERROR_INVALID_HANDLE ? E_INVALIDARG : E_FAIL;
        }
        if (err != ERROR_ALREADY_EXISTS) {
            // This process holds the mutex from now on, until it ends.
            if (!cmdLine.empty()) Trace(TraceLevel::AI, u"No previous instance");
            return 0;
        }
        Trace(TraceLevel::AD, u"ERROR_ALREADY_EXISTS");
        Trace(TraceLevel::AD, u"CloseHandle(%x)", TraceHandle(h));
        CloseHandle(h);
        HWND hwnd = FindWindowW(QV_MAIN_CLASS, QV_MAIN_TITLE);
        if (hwnd != nullptr) {
            if (!cmdLine.empty()) ForwardArgument(hwnd, cmdLine);
            return 1;
        }
        Trace(TraceLevel::AD, u"Colud not find Window : %s/%s", QV_MAIN_CLASS, QV_MAIN_TITLE);
        Sleep(kInstanceRetryMs);
    }
    return 0;
}

int RunMainWindow(LPCWSTR lpCmdLine, int) {
    CMessageLoop loop;
    GetAppModule().AddMessageLoop(&loop);
    auto pScheduler = std::make_unique<CAlarmScheduler>();
    // Started for the alarm timer with no instance to hand it to: the alarm
    // of this minute is what the system started the program for.
    LONG nTimerId = 0;
    if (ParseTimerArgument(lpCmdLine != nullptr ? lpCmdLine : u"", &nTimerId) &&
        static_cast<DWORD>(nTimerId) == TIMER_ID_ALARM)
        pScheduler->MarkAlarmTimerStart();
    if (pScheduler->CreateSchedulerWindow() == nullptr) {
        Trace(TraceLevel::AE, u"Main window creation failed!");
        pScheduler.reset();
        GetAppModule().RemoveMessageLoop();
        return 0;
    }
    int result = loop.Run();
    if (IsWindow(pScheduler->m_hWnd)) DestroyWindow(pScheduler->m_hWnd);
    GetAppModule().RemoveMessageLoop();
    pScheduler.reset();
    return result;
}

void RestartSelf() {
    WCHAR szPath[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    WCHAR szArgs[] = QV_ARG_CHECK_RUN;
    STARTUPINFOW si{};
    si.cb = 68;
    PROCESS_INFORMATION pi{};
    CreateProcessW(szPath, szArgs, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
}
