// Windows, messages and timers on one thread: the order GetMessageW returns
// posted, thread and quit messages (PostQuitMessage's and one posted) and a
// due timer in; a timer left unserved
// for a while; a due timer killed before it is read; a thread timer and its
// TIMERPROC; PeekMessageW's ranges and window filter; sends to the thread's
// own window; finding, closing and reusing windows and classes.
#include "Report.h"
#include "WindowClass.h"

using namespace conformance;

namespace {

const WCHAR kClass[] = u"QvConformanceProbe";
const WCHAR kTitle[] = u"QvConformanceProbeWindow";

COrder g_handled;  // what the window procedure saw, in order
UINT_PTR g_uTimerProcId = 0;
HWND g_hTimerProcWindow = nullptr;
int g_cTimerProcCalls = 0;

LRESULT CALLBACK ProbeWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_APP + 1:
            g_handled.Add(u"sent");
            return 42;
        case WM_CLOSE:
            g_handled.Add(u"close");
            break;
        case WM_DESTROY:
            g_handled.Add(u"destroy");
            return 0;
        case WM_TIMER:
            g_handled.AddNumber(u"wndproc-timer", static_cast<DWORD>(wParam));
            return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void CALLBACK ProbeTimerProc(HWND hWnd, UINT, UINT_PTR idEvent, DWORD) {
    g_hTimerProcWindow = hWnd;
    g_uTimerProcId = idEvent;
    ++g_cTimerProcCalls;
}

// A word for a message this program posts or sets.
void Describe(COrder& order, const MSG& msg) {
    if (msg.message == WM_TIMER)
        order.AddNumber(u"timer", static_cast<DWORD>(msg.wParam));
    else if (msg.message == WM_QUIT)
        order.AddNumber(u"quit", static_cast<DWORD>(msg.wParam));
    else if (msg.message >= WM_APP && msg.message < WM_APP + 100)
        order.AddNumber(msg.hwnd == nullptr ? u"thread" : u"post", msg.message - WM_APP);
    else
        order.AddNumber(u"other", msg.message);
}

// Takes every message waiting now for that window (nullptr: all) and names them.
void DrainInto(COrder& order, HWND hWnd) {
    MSG msg;
    for (int i = 0; i < 50 && PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE); ++i) Describe(order, msg);
}

// GetMessageW until it returns WM_QUIT (or fails), naming each message.
void GetUntilQuit(COrder& order) {
    MSG msg;
    for (int i = 0; i < 50; ++i) {
        BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
        Describe(order, msg);
        if (bGot == 0 || bGot == -1) break;
    }
}

int CountWaitingTimers(HWND hWnd, UINT_PTR id) {
    MSG msg;
    int count = 0;
    while (count < 50 && PeekMessageW(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (msg.wParam == id) ++count;
    return count;
}

void OrderOfRetrieval(HWND hWnd) {
    COrder order;
    SetTimer(hWnd, 1, 50, nullptr);
    PostMessageW(hWnd, WM_APP + 2, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 3, 0, 0);
    PostQuitMessage(7);
    PostMessageW(hWnd, WM_APP + 4, 0, 0);
    Sleep(120);
    GetUntilQuit(order);
    order.Say(u"get.order");
    DrainInto(order, nullptr);
    order.Say(u"get.after quit");
    KillTimer(hWnd, 1);

    // WM_QUIT posted as a message (as the scheduler ends the notifier
    // thread) keeps its place among the posted messages.
    PostMessageW(hWnd, WM_APP + 5, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 8, 0);
    PostMessageW(hWnd, WM_APP + 6, 0, 0);
    GetUntilQuit(order);
    order.Say(u"get.order, quit posted");
    DrainInto(order, nullptr);
    order.Say(u"get.after quit posted");
}

void Timers(HWND hWnd) {
    COrder order;
    SetTimer(hWnd, 2, 100, nullptr);
    Sleep(550);
    SayNumber(u"timer.unserved 550ms at 100ms.messages", CountWaitingTimers(hWnd, 2));
    SayNumber(u"timer.right after.messages", CountWaitingTimers(hWnd, 2));
    KillTimer(hWnd, 2);

    SetTimer(hWnd, 3, 10, nullptr);
    Sleep(60);
    SayResult(u"timer.kill due", KillTimer(hWnd, 3) != FALSE);
    SayNumber(u"timer.kill due.messages", CountWaitingTimers(hWnd, 3));
    SayResult(u"timer.kill again", KillTimer(hWnd, 3) != FALSE);

    // Setting a timer again with its id restarts it rather than adding one.
    SetTimer(hWnd, 4, 50, nullptr);
    SetTimer(hWnd, 4, 50, nullptr);
    Sleep(120);
    SayNumber(u"timer.set twice.messages", CountWaitingTimers(hWnd, 4));
    KillTimer(hWnd, 4);

    // A timer message that is dispatched reaches the window procedure.
    SetTimer(hWnd, 5, 10, nullptr);
    Sleep(30);
    MSG msg;
    if (PeekMessageW(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
    KillTimer(hWnd, 5);
    g_handled.Say(u"timer.dispatched to window");

    // A window timer with a TIMERPROC runs the procedure, not the window's.
    SetTimer(hWnd, 6, 10, &ProbeTimerProc);
    Sleep(30);
    if (PeekMessageW(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
    KillTimer(hWnd, 6);
    SayYes(u"timer.window proc.called with its window and id", g_cTimerProcCalls == 1 &&
                                                                   g_hTimerProcWindow == hWnd && g_uTimerProcId == 6);
    g_handled.Say(u"timer.window proc.window saw");

    // A timer without a window: the system picks the id, the message has no
    // window, and DispatchMessageW runs the TIMERPROC.
    g_cTimerProcCalls = 0;
    UINT_PTR uId = SetTimer(nullptr, 0, 10, &ProbeTimerProc);
    SayYes(u"thread timer.id given", uId != 0);
    Sleep(30);
    BOOL bGot = GetMessageW(&msg, nullptr, 0, 0);
    SayYes(u"thread timer.message is a timer without window",
           bGot > 0 && msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == uId);
    DispatchMessageW(&msg);
    SayYes(u"thread timer.proc called with no window and its id",
           g_cTimerProcCalls == 1 && g_hTimerProcWindow == nullptr && g_uTimerProcId == uId);
    SayResult(u"thread timer.kill", KillTimer(nullptr, uId) != FALSE);
}

void Peeking(HWND hWnd) {
    COrder order;
    PostMessageW(hWnd, WM_APP + 10, 0, 0);
    PostMessageW(hWnd, WM_APP + 11, 0, 0);
    PostMessageW(hWnd, WM_APP + 12, 0, 0);
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_APP + 11, WM_APP + 11, PM_REMOVE)) Describe(order, msg);
    order.Say(u"peek.range");
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) Describe(order, msg);
    order.Say(u"peek.noremove");
    DrainInto(order, nullptr);
    order.Say(u"peek.rest");

    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 13, 0, 0);
    PostMessageW(hWnd, WM_APP + 14, 0, 0);
    DrainInto(order, hWnd);
    order.Say(u"peek.window filter");
    DrainInto(order, nullptr);
    order.Say(u"peek.then all");
}

void WindowsAndClasses(HINSTANCE hInstance, HWND hWnd) {
    SayYes(u"find.class and title", FindWindowW(kClass, kTitle) == hWnd);
    SayYes(u"find.class alone", FindWindowW(kClass, nullptr) == hWnd);
    SayYes(u"find.wrong title", FindWindowW(kClass, u"NoSuchTitle") == nullptr);
    SayYes(u"find.no such class", FindWindowW(u"QvNoSuchClass", nullptr) == nullptr);

    SayNumber(u"send.own thread.result", static_cast<LONG>(SendMessageW(hWnd, WM_APP + 1, 0, 0)));
    g_handled.Say(u"send.own thread.handled before return");

    SayResult(u"class.register twice", RegisterProbeClass(hInstance, kClass, &ProbeWndProc) != 0);
    SetLastError(0);
    HWND hNone = CreateWindowExW(0, u"QvNoSuchClass", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, hInstance, nullptr);
    SayResult(u"window.of unknown class", hNone != nullptr);

    SendMessageW(hWnd, WM_CLOSE, 0, 0);
    g_handled.Say(u"close.handled");
    SayYes(u"close.window gone", IsWindow(hWnd) == FALSE);
    SayYes(u"close.find after", FindWindowW(kClass, kTitle) == nullptr);
    SetLastError(0);
    SayResult(u"post.to destroyed window", PostMessageW(hWnd, WM_APP + 2, 0, 0) != FALSE);
    SetLastError(0);
    SayResult(u"destroy.destroyed window", DestroyWindow(hWnd) != FALSE);
}

}  // namespace

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    Say(u"family", u"messages");
    SayResult(u"class.register", RegisterProbeClass(hInstance, kClass, &ProbeWndProc) != 0);
    HWND hWnd = CreateWindowExW(0, kClass, kTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, hInstance, nullptr);
    SayResult(u"window.create", hWnd != nullptr);
    if (hWnd == nullptr) return 1;
    COrder created;
    DrainInto(created, nullptr);
    created.Say(u"window.create.posted");
    g_handled.Say(u"window.create.handled");

    OrderOfRetrieval(hWnd);
    Timers(hWnd);
    Peeking(hWnd);
    WindowsAndClasses(hInstance, hWnd);
    Say(u"end", u"messages");
    return 0;
}
