// SendMessageW between threads: a send handled on the receiver's thread inside
// its message calls, sent messages served before posted ones, a send back into
// a sender that waits (re-entrance), a send to a thread busy elsewhere, sends
// to destroyed windows and to a window whose thread has ended; posting to a
// thread before and after it has a queue; WM_QUIT ending a worker's loop.
//
// Every line is printed by the main thread after the step it reports has
// finished, so the output's order never depends on the threads' timing.
#include "Report.h"
#include "WindowClass.h"

using namespace conformance;

namespace {

const WCHAR kClass[] = u"QvConformanceSends";

struct Shared {
    HWND hMain = nullptr;
    HWND hWorker = nullptr;
    DWORD dwMainThread = 0;
    DWORD dwWorkerThread = 0;
    HANDLE hReady = nullptr;  // the worker's window exists
    HANDLE hGo = nullptr;     // the worker may go on
    HANDLE hBusy = nullptr;   // the worker is busy in a handler
    COrder log;
    bool bWrongThread = false;
};
Shared g;

void CheckThread(DWORD dwExpected) {
    if (GetCurrentThreadId() != dwExpected) g.bWrongThread = true;
}

LRESULT CALLBACK SendsWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_APP + 1:  // a plain send to the worker
            CheckThread(g.dwWorkerThread);
            g.log.Add(u"worker-handles");
            return static_cast<LRESULT>(wParam * 2);
        case WM_APP + 2:  // posted to the worker
            g.log.Add(u"posted");
            return 0;
        case WM_APP + 3:  // sent to the worker, which sends back to main
            CheckThread(g.dwWorkerThread);
            g.log.Add(u"worker-handles");
            g.log.AddNumber(u"nested-result=", static_cast<DWORD>(SendMessageW(g.hMain, WM_APP + 4, 0, 0)));
            g.log.Add(u"worker-done");
            return 3;
        case WM_APP + 4:  // the nested send, on main
            CheckThread(g.dwMainThread);
            g.log.Add(u"main-handles-nested");
            return 4;
        case WM_APP + 5:  // posted: keeps the worker busy for a while
            SetEvent(g.hBusy);
            WaitForSingleObject(g.hGo, 200);
            g.log.Add(u"busy-over");
            return 0;
        case WM_APP + 6:  // sent while the worker is busy
            CheckThread(g.dwWorkerThread);
            g.log.Add(u"handled");
            return 6;
        case WM_APP + 7:  // sent by the helper thread
            g.log.Add(u"sent");
            return 7;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HWND MakeWindow(LPCWSTR pszTitle) {
    return CreateWindowExW(0, kClass, pszTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// The worker: its own window, then (once told to go) a wait for a sent
// message before its loop, so that a message posted first and a message sent
// later are both waiting when the loop begins.
DWORD WINAPI WorkerThread(LPVOID) {
    g.hWorker = MakeWindow(u"Worker");
    SetEvent(g.hReady);
    WaitForSingleObject(g.hGo, INFINITE);
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_SENDMESSAGE, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return static_cast<DWORD>(msg.wParam);
}

DWORD WINAPI HelperSendThread(LPVOID) {
    return static_cast<DWORD>(SendMessageW(g.hWorker, WM_APP + 7, 0, 0));
}

DWORD WINAPI WindowThenEnd(LPVOID pParam) {
    *static_cast<HWND*>(pParam) = MakeWindow(u"Short");
    return 0;
}

// Makes no message call until told, so it has no queue until then.
DWORD WINAPI LateQueueThread(LPVOID) {
    WaitForSingleObject(g.hGo, INFINITE);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(g.hReady);
    if (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message == WM_APP + 20) return 20;
    return 0;
}

void SentBeforePosted() {
    PostMessageW(g.hWorker, WM_APP + 2, 0, 0);
    HANDLE hHelper = CreateThread(nullptr, 0, &HelperSendThread, nullptr, 0, nullptr);
    SetEvent(g.hGo);
    WaitForSingleObject(hHelper, INFINITE);
    DWORD dwResult = 0;
    GetExitCodeThread(hHelper, &dwResult);
    CloseHandle(hHelper);
    // The posted message is served right after the sent one; a send of our own
    // cannot pass it, so once it returns both have run.
    SendMessageW(g.hWorker, WM_NULL, 0, 0);
    g.log.Say(u"worker loop.order");
    SayNumber(u"worker loop.send result", static_cast<LONG>(dwResult));
}

void CrossThreadSends() {
    SayNumber(u"cross.result", static_cast<LONG>(SendMessageW(g.hWorker, WM_APP + 1, 21, 0)));
    g.log.Say(u"cross.order");

    g.log.AddNumber(u"result=", static_cast<DWORD>(SendMessageW(g.hWorker, WM_APP + 3, 0, 0)));
    g.log.Say(u"reentrant.order");

    ResetEvent(g.hGo);
    PostMessageW(g.hWorker, WM_APP + 5, 0, 0);
    WaitForSingleObject(g.hBusy, INFINITE);
    g.log.AddNumber(u"returned=", static_cast<DWORD>(SendMessageW(g.hWorker, WM_APP + 6, 0, 0)));
    g.log.Say(u"busy.order");
    SayYes(u"cross.each handler on its window's thread", !g.bWrongThread);
}

void DeadWindows() {
    HWND hGone = MakeWindow(u"Gone");
    DestroyWindow(hGone);
    SetLastError(0);
    LRESULT lResult = SendMessageW(hGone, WM_APP + 1, 1, 0);
    NKDbgPrintfW(u"dead.send to destroyed window: %ld error %lu\r\n", static_cast<LONG>(lResult), GetLastError());

    HWND hShort = nullptr;
    HANDLE hThread = CreateThread(nullptr, 0, &WindowThenEnd, &hShort, 0, nullptr);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    SayYes(u"dead.window of an ended thread.exists", IsWindow(hShort) != FALSE);
    SetLastError(0);
    lResult = SendMessageW(hShort, WM_APP + 1, 1, 0);
    NKDbgPrintfW(u"dead.send to window of an ended thread: %ld error %lu\r\n", static_cast<LONG>(lResult),
                 GetLastError());
}

void ThreadQueues() {
    ResetEvent(g.hGo);
    ResetEvent(g.hReady);
    DWORD dwId = 0;
    HANDLE hThread = CreateThread(nullptr, 0, &LateQueueThread, nullptr, 0, &dwId);
    SetLastError(0);
    SayResult(u"queue.post before the thread has one", PostThreadMessageW(dwId, WM_APP + 20, 0, 0) != FALSE);
    SetEvent(g.hGo);
    WaitForSingleObject(g.hReady, INFINITE);
    SetLastError(0);
    SayResult(u"queue.post once it has one", PostThreadMessageW(dwId, WM_APP + 20, 0, 0) != FALSE);
    WaitForSingleObject(hThread, INFINITE);
    DWORD dwCode = 0;
    GetExitCodeThread(hThread, &dwCode);
    CloseHandle(hThread);
    SayYes(u"queue.received", dwCode == 20);
}

}  // namespace

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    Say(u"family", u"sends");
    RegisterProbeClass(hInstance, kClass, &SendsWndProc);
    g.dwMainThread = GetCurrentThreadId();
    g.hMain = MakeWindow(u"Main");
    g.hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g.hGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g.hBusy = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hWorker = CreateThread(nullptr, 0, &WorkerThread, nullptr, 0, &g.dwWorkerThread);
    WaitForSingleObject(g.hReady, INFINITE);
    SayYes(u"worker.window made", g.hWorker != nullptr);

    SentBeforePosted();
    CrossThreadSends();

    PostThreadMessageW(g.dwWorkerThread, WM_QUIT, 3, 0);
    WaitForSingleObject(hWorker, INFINITE);
    DWORD dwCode = 0;
    GetExitCodeThread(hWorker, &dwCode);
    SayNumber(u"worker.exit code after WM_QUIT 3", static_cast<LONG>(dwCode));
    SayYes(u"worker.window gone with its thread", IsWindow(g.hWorker) == FALSE);
    CloseHandle(hWorker);

    DeadWindows();
    ThreadQueues();
    DestroyWindow(g.hMain);
    Say(u"end", u"sends");
    return 0;
}
