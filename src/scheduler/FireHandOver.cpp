// The hand-over of fire copies from the scheduler to the notifier thread. A
// copy belongs to the notifier once posted; one whose post is refused stays
// with the scheduler, which posts it again until the notifier takes it or
// the alert would come later than an alarm may ring, and then says the alert
// was lost.
#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "catalogue/MDaySettings.h"
#include "scheduler/AlarmScheduler.h"

namespace {

constexpr UINT kFireRetryMs = 2000;
// As late as an alarm may ring after its minute.
constexpr DWORD kFireRetryForMs = kAlarmLateMinutes * 60 * 1000;

void ReleaseCopy(UINT uMsg, WPARAM wCopy) {
    if (uMsg == WM_FIRE_ALARM)
        delete reinterpret_cast<AlarmSetting*>(wCopy);
    else
        delete reinterpret_cast<MDaySetting*>(wCopy);
}

void TraceLost(UINT uMsg, WPARAM wCopy) {
    if (uMsg == WM_FIRE_ALARM) {
        const auto* pSetting = reinterpret_cast<const AlarmSetting*>(wCopy);
        Trace(TraceLevel::AE, u"Alarm lost, the notifier took no fire: %s %d", pSetting->m_strName.c_str(),
              static_cast<int>(pSetting->m_dwID));
    } else {
        const auto* pSetting = reinterpret_cast<const MDaySetting*>(wCopy);
        Trace(TraceLevel::AE, u"Memorial day lost, the notifier took no fire: %s %d", pSetting->m_strName.c_str(),
              static_cast<int>(pSetting->m_dwID));
    }
}

}  // namespace

void CAlarmScheduler::_PostFire(UINT uMsg, WPARAM wCopy) {
    // Behind a copy still waiting, so the notifier takes them in order.
    if (m_vecUnpostedFires.empty() && PostThreadMessageW(m_dwNotifierThreadId, uMsg, wCopy, 0)) return;
    // A scheduler without a window (a test's) keeps no timers: nobody would post it again.
    if (m_hWnd == nullptr) {
        ReleaseCopy(uMsg, wCopy);
        return;
    }
    m_vecUnpostedFires.push_back({uMsg, wCopy, GetTickCount()});
    SetTimer(m_hWnd, TIMER_ID_FIRE_RETRY, kFireRetryMs, nullptr);
}

void CAlarmScheduler::_OnFireRetry() {
    const DWORD dwNow = GetTickCount();
    size_t nDone = 0;
    for (; nDone < m_vecUnpostedFires.size(); ++nDone) {
        const UnpostedFire& fire = m_vecUnpostedFires[nDone];
        if (PostThreadMessageW(m_dwNotifierThreadId, fire.uMsg, fire.wCopy, 0)) continue;
        if (dwNow - fire.dwSinceTick < kFireRetryForMs) break;
        TraceLost(fire.uMsg, fire.wCopy);
        ReleaseCopy(fire.uMsg, fire.wCopy);
    }
    m_vecUnpostedFires.erase(m_vecUnpostedFires.begin(), m_vecUnpostedFires.begin() + static_cast<ptrdiff_t>(nDone));
    if (m_vecUnpostedFires.empty()) KillTimer(m_hWnd, TIMER_ID_FIRE_RETRY);
}

void CAlarmScheduler::_ReleaseUnpostedFires() {
    for (const UnpostedFire& fire : m_vecUnpostedFires) {
        TraceLost(fire.uMsg, fire.wCopy);
        ReleaseCopy(fire.uMsg, fire.wCopy);
    }
    m_vecUnpostedFires.clear();
}
