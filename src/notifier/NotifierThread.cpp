#include "NotifierThread.h"

#include <memory>

#include "../app/Trace.h"
#include "../framework/AppModule.h"
#include "../scheduler/AlarmScheduler.h"
#include "AlarmNotifier.h"

namespace {

// Tells the scheduler that fire messages can be posted from now on (or that
// they never can): its first evaluation waits for this.
void SignalReady(LPVOID lpScheduler) {
    auto* pScheduler = static_cast<CAlarmScheduler*>(lpScheduler);
    if (pScheduler != nullptr && pScheduler->m_hNotifierReady != nullptr) SetEvent(pScheduler->m_hNotifierReady);
}

}  // namespace

DWORD WINAPI NotifierThreadProc(LPVOID lpParameter) {
    auto pNotifier = std::make_unique<CAlarmNotifier>();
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
    pNotifier->m_powerThread.Stop();
    loop.RemoveMessageFilter(pNotifier.get());
    GetAppModule().RemoveMessageLoop();
    return static_cast<DWORD>(result);
}
