#include "notifier/NotifierThread.h"

#include <memory>

#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "catalogue/MDaySettings.h"
#include "framework/AppModule.h"
#include "notifier/AlarmNotifier.h"
#include "scheduler/AlarmScheduler.h"

namespace {

// Tells the scheduler that fire messages can be posted from now on (or that
// they never can): its first evaluation waits for this.
void SignalReady(LPVOID lpScheduler) {
    auto* pScheduler = static_cast<CAlarmScheduler*>(lpScheduler);
    if (pScheduler != nullptr && pScheduler->NotifierReadyEvent() != nullptr) SetEvent(pScheduler->NotifierReadyEvent());
}

// Fire messages still queued when the thread ends carry copies that nobody
// will read any more; they are released, however the thread ends.
void ReleaseQueuedFires() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_FIRE_ALARM, WM_FIRE_MDAY, PM_REMOVE)) {
        if (msg.hwnd != nullptr) continue;
        if (msg.message == WM_FIRE_ALARM)
            delete reinterpret_cast<AlarmSetting*>(msg.wParam);
        else
            delete reinterpret_cast<MDaySetting*>(msg.wParam);
    }
}

// Releases the queued fire copies when the thread procedure is left, by a
// return or by the end of the process.
class CQueuedFiresReleaser {
public:
    CQueuedFiresReleaser() = default;
    ~CQueuedFiresReleaser() { ReleaseQueuedFires(); }
    CQueuedFiresReleaser(const CQueuedFiresReleaser&) = delete;
    CQueuedFiresReleaser& operator=(const CQueuedFiresReleaser&) = delete;
};

}  // namespace

DWORD WINAPI NotifierThreadProc(LPVOID lpParameter) {
    auto pNotifier = std::make_unique<CAlarmNotifier>();
    CQueuedFiresReleaser releaser;  // goes before the notifier, which may still handle a message
    CMessageLoop loop;
    loop.AddMessageFilter(pNotifier.get());
    GetAppModule().AddMessageLoop(&loop);
    HWND hWnd = pNotifier->CreateNotifierWindow();
    SignalReady(lpParameter);
    if (hWnd == nullptr) {
        Trace(TraceLevel::AI, u"Notifier window creation failed!");
        GetAppModule().RemoveMessageLoop();
        return 0;
    }
    int result = loop.Run();
    if (IsWindow(pNotifier->m_hWnd)) DestroyWindow(pNotifier->m_hWnd);
    // The power-event thread reads the notifier's target window; it ends first.
    pNotifier->StopPowerEventThread();
    loop.RemoveMessageFilter(pNotifier.get());
    GetAppModule().RemoveMessageLoop();
    return static_cast<DWORD>(result);
}
