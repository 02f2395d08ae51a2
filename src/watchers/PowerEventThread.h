// CPowerEventThread: a thread that listens to the power manager's state
// transitions and posts WM_NOTIFY_POWER_OFF to its target window for every
// transition into the idle or unattended state, so that the alert being
// presented ends. The notifier holds one by value, sets its own window as the
// target before Start, and stops it when its thread ends; the thread reads
// the object, so the object must outlive it.
#pragma once

#include "app/platform/Platform.h"

class CPowerEventThread {
public:
    CPowerEventThread();
    // Stops a thread still running, so that it never reads a freed object.
    virtual ~CPowerEventThread();
    CPowerEventThread(const CPowerEventThread&) = delete;
    CPowerEventThread& operator=(const CPowerEventThread&) = delete;

    // Null: qualifying transitions are logged, nothing is posted.
    void SetTargetWindow(HWND hWnd) { m_hTargetWnd = hWnd; }
    HWND GetTargetWindow() const { return m_hTargetWnd; }

    // True when this call started the thread; false when one runs already or
    // the event or the thread could not be created.
    bool Start();
    // Tells the thread to end and waits 2 seconds for it; a thread still
    // running then is terminated. True when it ended by itself; false also
    // when there was nothing to stop.
    bool Stop();

private:
    static DWORD WINAPI _ThreadProc(LPVOID pParam);
    // Reads every record waiting in the queue; posts for each that qualifies.
    void _DrainQueue(HANDLE hQueue, BYTE* pBuffer, DWORD cbBuffer);

    HWND m_hTargetWnd;
    HANDLE m_hThread;
    HANDLE m_hStopEvent;
};
