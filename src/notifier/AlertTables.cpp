// The notifier's tables of live alerts: records are made and released here
// only, and every alert id comes from the one counter m_dwAlertSeq.
#include <new>

#include "../app/Trace.h"
#include "../catalogue/AlarmSettings.h"
#include "../catalogue/MDaySettings.h"
#include "AlarmNotifier.h"

namespace {

// Enters pRecord under dwId; false when memory for the entry runs out.
template <class Record>
bool Enter(std::map<DWORD, Record*>& table, DWORD dwId, Record* pRecord) {
    try {
        table[dwId] = pRecord;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ReleaseShellResources(SHNOTIFICATIONDATA& shnd) {
    if (shnd.hicon != nullptr) DestroyIcon(shnd.hicon);
    if (shnd.skm.hMenu != nullptr) DestroyMenu(shnd.skm.hMenu);
    shnd.hicon = nullptr;
    shnd.skm.hMenu = nullptr;
}

}  // namespace

AlarmAlert* CAlarmNotifier::_NewAlarmAlert(AlarmSetting* pSetting) {
    auto* pAlert = new (std::nothrow) AlarmAlert{};
    if (pAlert == nullptr) {
        Trace(TraceLevel::AI, u"Memory full");
        delete pSetting;
        return nullptr;
    }
    pAlert->shnd.cbStruct = sizeof(SHNOTIFICATIONDATA);
    pAlert->pSetting = pSetting;
    ++m_dwAlertSeq;
    pAlert->shnd.dwID = m_dwAlertSeq | ALERT_ID_ALARM;
    if (!Enter(m_mapAlarmAlerts, pAlert->shnd.dwID, pAlert)) {
        Trace(TraceLevel::AI, u"Memory full");
        delete pAlert->pSetting;
        delete pAlert;
        return nullptr;
    }
    return pAlert;
}

MDayAlert* CAlarmNotifier::_NewMDayAlert(MDaySetting* pSetting) {
    auto* pAlert = new (std::nothrow) MDayAlert{};
    if (pAlert == nullptr) {
        Trace(TraceLevel::AI, u"Memory full");
        delete pSetting;
        return nullptr;
    }
    pAlert->shnd.cbStruct = sizeof(SHNOTIFICATIONDATA);
    pAlert->pSetting = pSetting;
    ++m_dwAlertSeq;
    pAlert->shnd.dwID = m_dwAlertSeq | ALERT_ID_MDAY;
    if (!Enter(m_mapMDayAlerts, pAlert->shnd.dwID, pAlert)) {
        Trace(TraceLevel::AI, u"Memory full");
        delete pAlert->pSetting;
        delete pAlert;
        return nullptr;
    }
    return pAlert;
}

void CAlarmNotifier::_DeleteAlarmAlert(AlarmAlert* pAlert) {
    if (pAlert == nullptr) return;
    auto it = m_mapAlarmAlerts.find(pAlert->shnd.dwID);
    if (it != m_mapAlarmAlerts.end() && it->second == pAlert) m_mapAlarmAlerts.erase(it);
    delete pAlert->pSetting;
    ReleaseShellResources(pAlert->shnd);
    delete pAlert;
}

void CAlarmNotifier::_DeleteMDayAlert(MDayAlert* pAlert) {
    if (pAlert == nullptr) return;
    auto it = m_mapMDayAlerts.find(pAlert->shnd.dwID);
    if (it != m_mapMDayAlerts.end() && it->second == pAlert) m_mapMDayAlerts.erase(it);
    delete pAlert->pSetting;
    ReleaseShellResources(pAlert->shnd);
    delete pAlert;
}

AlarmAlert* CAlarmNotifier::_FindAlarmAlert(DWORD dwAlertId) const {
    auto it = m_mapAlarmAlerts.find(dwAlertId);
    return it == m_mapAlarmAlerts.end() ? nullptr : it->second;
}

MDayAlert* CAlarmNotifier::_FindMDayAlert(DWORD dwAlertId) const {
    auto it = m_mapMDayAlerts.find(dwAlertId);
    return it == m_mapMDayAlerts.end() ? nullptr : it->second;
}
