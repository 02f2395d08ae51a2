#include "watchers/PowerEventThread.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "app/Messages.h"
#include "app/Trace.h"

namespace {

constexpr DWORD kStopWaitMs = 2000;
constexpr DWORD kMaxQueuedMessages = 4;
// One POWER_BROADCAST record with a state name of up to MAX_PATH characters.
constexpr DWORD kcbPowerMessage = sizeof(POWER_BROADCAST) + MAX_PATH * sizeof(WCHAR);
static_assert(kcbPowerMessage == 536, "a power message holds a POWER_BROADCAST and a MAX_PATH name");
static_assert(sizeof(MSGQUEUEOPTIONS) == 20, "the queue options are five 32-bit fields");

constexpr DWORD kPowerOffStates = POWER_STATE_IDLE | POWER_STATE_UNATTENDED;
// QS_KEY, QS_MOUSEMOVE, QS_MOUSEBUTTON, QS_POSTMESSAGE, QS_TIMER and QS_PAINT.
constexpr DWORD kWakeMask = 0x3F;

}  // namespace

CPowerEventThread::CPowerEventThread() : m_hTargetWnd(nullptr), m_hThread(nullptr), m_hStopEvent(nullptr) {}

CPowerEventThread::~CPowerEventThread() {
    if (m_hThread != nullptr) Stop();
}

bool CPowerEventThread::Start() {
    if (m_hStopEvent != nullptr || m_hThread != nullptr) return false;
    m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_hStopEvent == nullptr) return false;
    m_hThread = CreateThread(nullptr, 0, _ThreadProc, this, 0, nullptr);
    if (m_hThread == nullptr) {
        CloseHandle(m_hStopEvent);
        m_hStopEvent = nullptr;
        return false;
    }
    return true;
}

bool CPowerEventThread::Stop() {
    if (m_hStopEvent == nullptr || m_hThread == nullptr) return false;
    EventModify(m_hStopEvent, EVENT_SET);
    HRESULT hr = S_OK;
    if (WaitForSingleObject(m_hThread, kStopWaitMs) != WAIT_OBJECT_0) {
        TerminateThread(m_hThread, 0);
        // The thread reads this object until it is gone: the object goes no
        // sooner than the thread has ended.
        WaitForSingleObject(m_hThread, kStopWaitMs);
        hr = E_FAIL;
    }
    CloseHandle(m_hStopEvent);
    CloseHandle(m_hThread);
    m_hStopEvent = nullptr;
    m_hThread = nullptr;
    return SUCCEEDED(hr);
}

DWORD WINAPI CPowerEventThread::_ThreadProc(LPVOID pParam) {
    CPowerEventThread* pThis = static_cast<CPowerEventThread*>(pParam);

    MSGQUEUEOPTIONS options;
    options.dwSize = sizeof(MSGQUEUEOPTIONS);
    options.dwFlags = MSGQUEUE_NOPRECOMMIT;
    options.dwMaxMessages = kMaxQueuedMessages;
    options.cbMaxMessage = kcbPowerMessage;
    options.bReadAccess = TRUE;

    HANDLE hNotifications = nullptr;
    // Owned, so that a thread ended in the middle of a wait does not leak it.
    std::unique_ptr<BYTE[]> pBuffer;
    HANDLE hQueue = CreateMsgQueue(nullptr, &options);
    if (hQueue != nullptr) hNotifications = RequestPowerNotifications(hQueue, PBT_TRANSITION);
    if (hNotifications != nullptr) pBuffer.reset(new (std::nothrow) BYTE[kcbPowerMessage]);

    if (pBuffer != nullptr) {
        const HANDLE handles[2] = {hQueue, pThis->m_hStopEvent};
        for (;;) {
            const DWORD dwWait = MsgWaitForMultipleObjectsEx(2, handles, INFINITE, kWakeMask, 0);
            if (dwWait == WAIT_OBJECT_0) {
                pThis->_DrainQueue(hQueue, pBuffer.get(), kcbPowerMessage);
            } else if (dwWait == WAIT_OBJECT_0 + 1 || dwWait == WAIT_FAILED) {
                break;
            }
            // Anything else is input for this thread's own message queue: wait again.
        }
    }

    pBuffer.reset();
    if (hQueue != nullptr) CloseMsgQueue(hQueue);
    if (hNotifications != nullptr) StopPowerNotifications(hNotifications);
    return 0;
}

void CPowerEventThread::_DrainQueue(HANDLE hQueue, BYTE* pBuffer, DWORD cbBuffer) {
    for (;;) {
        DWORD cbRead = 0;
        DWORD dwFlags = 0;
        if (!ReadMsgQueue(hQueue, pBuffer, cbBuffer, &cbRead, 0, &dwFlags)) return;
        // A record too short to hold its Flags is dropped like any other that does not qualify.
        if (cbRead < offsetof(POWER_BROADCAST, Flags) + sizeof(DWORD)) continue;
        DWORD dwStateFlags;
        std::memcpy(&dwStateFlags, pBuffer + offsetof(POWER_BROADCAST, Flags), sizeof dwStateFlags);
        if ((dwStateFlags & kPowerOffStates) == 0) continue;
        Trace(TraceLevel::EI, u"get the power off event");
        if (m_hTargetWnd != nullptr) PostMessageW(m_hTargetWnd, WM_NOTIFY_POWER_OFF, 0, 0);
    }
}
