// Waits and time-outs: single and multiple waits on events in their states,
// time-outs that end a wait no earlier than asked, mutexes and critical
// sections taken again by their owner, threads waited for, ended and asked
// for their exit codes, waits that include the thread's message queue, and a
// point-to-point message queue (the kind the power manager writes to) read
// and waited for while empty.
#include "Report.h"

using namespace conformance;

namespace {

// Each step starts from the state the one before it left in the two events, so moving a line
// changes later results. Waits of 0 ms only sample the state, and their result tells set
// (WAIT_OBJECT_0, 0) from unset (WAIT_TIMEOUT, 0x102).
void Events() {
    HANDLE hManual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hAuto = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SayHex(u"event.unset, no wait", WaitForSingleObject(hManual, 0));
    DWORD dwStart = GetTickCount();
    SayHex(u"event.unset, 100ms", WaitForSingleObject(hManual, 100));
    SayWaited(u"event.unset, 100ms.waited at least that", dwStart, 100);
    SetEvent(hManual);
    SayHex(u"event.manual set", WaitForSingleObject(hManual, 0));
    SayHex(u"event.manual set, again", WaitForSingleObject(hManual, 0));
    ResetEvent(hManual);
    SayHex(u"event.manual reset", WaitForSingleObject(hManual, 0));
    // A successful wait resets an auto-reset event, so the second wait finds it unset; the
    // manual-reset event above stays set until ResetEvent.
    SetEvent(hAuto);
    SayHex(u"event.auto set", WaitForSingleObject(hAuto, 0));
    SayHex(u"event.auto set, again", WaitForSingleObject(hAuto, 0));
    // A pulse releases only threads already waiting and leaves the event unset, so with no waiter
    // nothing remains for the wait that follows.
    PulseEvent(hManual);
    SayHex(u"event.manual pulsed with no waiter", WaitForSingleObject(hManual, 0));
    // An event holds a state, not a count: two sets in a row satisfy one wait, and the next one
    // times out.
    SetEvent(hAuto);
    SetEvent(hAuto);
    SayHex(u"event.auto set twice", WaitForSingleObject(hAuto, 0));
    SayHex(u"event.auto set twice, again", WaitForSingleObject(hAuto, 0));

    HANDLE handles[2] = {hManual, hAuto};
    SayHex(u"multiple.none set, any", WaitForMultipleObjects(2, handles, FALSE, 0));
    SetEvent(hManual);
    SetEvent(hAuto);
    // When several handles are signalled, the result names the lowest index, here hManual at 0.
    // That event stays set, so asking again gives the same answer.
    SayHex(u"multiple.both set, any", WaitForMultipleObjects(2, handles, FALSE, 0));
    SayHex(u"multiple.both set, any, again", WaitForMultipleObjects(2, handles, FALSE, 0));
    SayHex(u"multiple.one set, all", WaitForMultipleObjects(2, handles, TRUE, 0));
    SetEvent(hAuto);
    SayHex(u"multiple.both set, all", WaitForMultipleObjects(2, handles, TRUE, 0));
    SayHex(u"multiple.auto after all", WaitForSingleObject(hAuto, 0));
    CloseHandle(hManual);
    CloseHandle(hAuto);

    // Clears the error so that the one printed comes from the wait on the closed handle.
    SetLastError(0);
    DWORD dwResult = WaitForSingleObject(hAuto, 0);
    NKDbgPrintfW(u"event.closed handle: 0x%08lx error %lu\r\n", dwResult, GetLastError());
}

// Shared by RunTrial's caller and the thread it starts; dwResult needs no lock because it is read
// only after that thread has ended.
struct MutexTrial {
    HANDLE hMutex;
    DWORD dwResult;
};

// The wait must not block, since the thread that may own the mutex is itself waiting in RunTrial
// for this one to end. If the mutex was obtained it is given back first, so the last ReleaseMutex
// is made by a non-owner either way and its error becomes the exit code.
DWORD WINAPI TryMutex(LPVOID pParam) {
    auto* pTrial = static_cast<MutexTrial*>(pParam);
    pTrial->dwResult = WaitForSingleObject(pTrial->hMutex, 0);
    if (pTrial->dwResult == WAIT_OBJECT_0) ReleaseMutex(pTrial->hMutex);
    SetLastError(0);
    return ReleaseMutex(pTrial->hMutex) != FALSE ? 0 : GetLastError();
}

DWORD RunTrial(MutexTrial* pTrial) {
    HANDLE hThread = CreateThread(nullptr, 0, &TryMutex, pTrial, 0, nullptr);
    WaitForSingleObject(hThread, INFINITE);
    DWORD dwCode = 0;
    GetExitCodeThread(hThread, &dwCode);
    CloseHandle(hThread);
    return dwCode;
}

CRITICAL_SECTION g_cs;

DWORD WINAPI HoldCriticalSection(LPVOID pParam) {
    EnterCriticalSection(&g_cs);
    SetEvent(static_cast<HANDLE>(pParam));
    Sleep(100);
    LeaveCriticalSection(&g_cs);
    return 0;
}

void Locks() {
    // Created owned, the mutex has a count of 1, and the wait below raises it to 2. One release
    // leaves 1, so the second trial still times out; only after the second release can the third
    // trial take it.
    MutexTrial trial = {CreateMutexW(nullptr, TRUE, nullptr), 0};
    SayHex(u"mutex.owner takes it again", WaitForSingleObject(trial.hMutex, 0));
    DWORD dwReleaseError = RunTrial(&trial);
    SayHex(u"mutex.other thread while owned", trial.dwResult);
    SayNumber(u"mutex.other thread releases it.error", static_cast<LONG>(dwReleaseError));
    SayResult(u"mutex.release once", ReleaseMutex(trial.hMutex) != FALSE);
    RunTrial(&trial);
    SayHex(u"mutex.other thread while owned once more", trial.dwResult);
    SayResult(u"mutex.release twice", ReleaseMutex(trial.hMutex) != FALSE);
    RunTrial(&trial);
    SayHex(u"mutex.other thread once free", trial.dwResult);
    CloseHandle(trial.hMutex);

    InitializeCriticalSection(&g_cs);
    // Each entry by the owner needs its own leave. With one missing, the thread started below
    // could never enter, and the endless wait on hHeld would hang.
    EnterCriticalSection(&g_cs);
    EnterCriticalSection(&g_cs);
    LeaveCriticalSection(&g_cs);
    LeaveCriticalSection(&g_cs);
    HANDLE hHeld = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hThread = CreateThread(nullptr, 0, &HoldCriticalSection, hHeld, 0, nullptr);
    // Ensures that the other thread is inside the section before this one tries to enter;
    // otherwise this thread could get in first and measure no wait.
    WaitForSingleObject(hHeld, INFINITE);
    DWORD dwStart = GetTickCount();
    EnterCriticalSection(&g_cs);
    SayWaited(u"critical section.waited for its holder", dwStart, 100);
    LeaveCriticalSection(&g_cs);
    // The thread must be finished with g_cs before the section is deleted.
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    CloseHandle(hHeld);
    DeleteCriticalSection(&g_cs);
}

DWORD WINAPI ReturnSeven(LPVOID) { return 7; }

// Threads never sets the event, so exit code 1 would mean the wait ended by itself, as distinct
// from the 9 given to TerminateThread.
DWORD WINAPI WaitForever(LPVOID pParam) {
    WaitForSingleObject(static_cast<HANDLE>(pParam), INFINITE);
    return 1;
}

void Threads() {
    HANDLE hThread = CreateThread(nullptr, 0, &ReturnSeven, nullptr, 0, nullptr);
    SayHex(u"thread.wait for its end", WaitForSingleObject(hThread, INFINITE));
    DWORD dwCode = 0;
    GetExitCodeThread(hThread, &dwCode);
    SayNumber(u"thread.exit code", static_cast<LONG>(dwCode));
    CloseHandle(hThread);

    HANDLE hNever = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hThread = CreateThread(nullptr, 0, &WaitForever, hNever, 0, nullptr);
    SayHex(u"thread.waiting, no wait", WaitForSingleObject(hThread, 50));
    GetExitCodeThread(hThread, &dwCode);
    // A thread still running reports STILL_ACTIVE, 259 or 0x103, as its exit code.
    SayHex(u"thread.waiting.exit code", dwCode);
    SayResult(u"thread.terminate", TerminateThread(hThread, 9) != FALSE);
    // TerminateThread may return before the thread is gone, so its end is waited for before the
    // exit code is read.
    SayHex(u"thread.terminated, wait", WaitForSingleObject(hThread, 1000));
    GetExitCodeThread(hThread, &dwCode);
    SayNumber(u"thread.terminated.exit code", static_cast<LONG>(dwCode));
    CloseHandle(hThread);
    CloseHandle(hNever);
}

void MessageWaits() {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread has a queue now
    HANDLE hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD dwStart = GetTickCount();
    SayHex(u"msgwait.nothing, 100ms", MsgWaitForMultipleObjectsEx(1, &hEvent, 100, QS_ALLINPUT, 0));
    SayWaited(u"msgwait.nothing, 100ms.waited at least that", dwStart, 100);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 0, 0);
    // With one handle in the list, 0 stands for the event and 1 for the message queue. Without
    // MWMO_INPUTAVAILABLE only input that arrived since the queue was last checked ends the wait,
    // so the same message does not end the next one; with the flag it does, because it is still
    // queued.
    SayHex(u"msgwait.new message", MsgWaitForMultipleObjectsEx(1, &hEvent, 100, QS_ALLINPUT, 0));
    SayHex(u"msgwait.same message, now seen", MsgWaitForMultipleObjectsEx(1, &hEvent, 100, QS_ALLINPUT, 0));
    SayHex(u"msgwait.same message, input available",
           MsgWaitForMultipleObjectsEx(1, &hEvent, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
    // A posted message is not among the QS_SENDMESSAGE kinds, so it cannot end this wait even
    // though it is still queued.
    SayHex(u"msgwait.posted message, waiting for sends only",
           MsgWaitForMultipleObjectsEx(1, &hEvent, 100, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE));
    SetEvent(hEvent);
    SayHex(u"msgwait.event set and message waiting",
           MsgWaitForMultipleObjectsEx(1, &hEvent, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
    // Messages are discarded without dispatch; with the event reset as well, nothing is left to
    // end the last wait but its time-out.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ResetEvent(hEvent);
    SayHex(u"msgwait.queue drained",
           MsgWaitForMultipleObjectsEx(1, &hEvent, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
    CloseHandle(hEvent);
}

// The queue is unnamed and opened for reading, and nothing here writes to it, so the read and both
// waits meet an empty queue. Its handle is signalled only while there is something to read. The
// buffer is as large as cbMaxMessage, 16 bytes.
void MessageQueues() {
    MSGQUEUEOPTIONS options = {};
    options.dwSize = sizeof(options);
    options.dwMaxMessages = 2;
    options.cbMaxMessage = 16;
    options.bReadAccess = TRUE;
    HANDLE hQueue = CreateMsgQueue(nullptr, &options);
    SayYes(u"msgqueue.made", hQueue != nullptr);
    BYTE buffer[16] = {};
    DWORD cbRead = 0, dwFlags = 0;
    SetLastError(0);
    DWORD dwStart = GetTickCount();
    SayResult(u"msgqueue.read empty, 100ms",
              ReadMsgQueue(hQueue, buffer, sizeof(buffer), &cbRead, 100, &dwFlags) != FALSE);
    SayWaited(u"msgqueue.read empty, 100ms.waited at least that", dwStart, 100);
    SayHex(u"msgqueue.wait empty", WaitForSingleObject(hQueue, 0));
    SayHex(u"msgqueue.message wait empty, 50ms", MsgWaitForMultipleObjectsEx(1, &hQueue, 50, QS_ALLINPUT, 0));
    SayResult(u"msgqueue.close", CloseMsgQueue(hQueue) != FALSE);
}

}  // namespace

// The groups run one after another on this thread, and each closes the handles it made. A run that
// stops part-way lacks the "end" line.
int WINAPI _tWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    Say(u"family", u"waits");
    Events();
    Locks();
    Threads();
    MessageWaits();
    MessageQueues();
    Say(u"end", u"waits");
    return 0;
}
