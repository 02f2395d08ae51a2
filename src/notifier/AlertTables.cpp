// The notifier's tables of live alerts: records are made and released here
// only, and every alert id comes from the one counter m_dwAlertSeq.
#include <new>

#include "app/Trace.h"
#include "catalogue/AlarmSettings.h"
#include "catalogue/MDaySettings.h"
#include "notifier/AlarmNotifier.h"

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

// Makes a zeroed record for the setting copy (which it then owns), gives it
// the next alert id of that kind and enters it in its table. On failure the
// copy is released and nothing is presented.
template <class Alert, class Setting>
Alert* NewAlert(std::map<DWORD, Alert*>& table, DWORD& dwAlertSeq, DWORD dwKind, Setting* pSetting) {
    auto* pAlert = new (std::nothrow) Alert{};
    if (pAlert == nullptr) {
        Trace(TraceLevel::AI, u"Memory full");
        delete pSetting;
        return nullptr;
    }
    pAlert->shnd.cbStruct = sizeof(SHNOTIFICATIONDATA);
    pAlert->pSetting = pSetting;
    ++dwAlertSeq;
    pAlert->shnd.dwID = dwAlertSeq | dwKind;
    if (!Enter(table, pAlert->shnd.dwID, pAlert)) {
        Trace(TraceLevel::AI, u"Memory full");
        delete pAlert->pSetting;
        delete pAlert;
        return nullptr;
    }
    return pAlert;
}

// Takes the record out of its table (if it is still there) and releases it
// with its setting copy, icon and menu. The bubble, the sound and a snooze
// timer are left as they are.
template <class Alert>
void DeleteAlert(std::map<DWORD, Alert*>& table, Alert* pAlert) {
    if (pAlert == nullptr) return;
    auto it = table.find(pAlert->shnd.dwID);
    if (it != table.end() && it->second == pAlert) table.erase(it);
    delete pAlert->pSetting;
    ReleaseShellResources(pAlert->shnd);
    delete pAlert;
}

}  // namespace

AlarmAlert* CAlarmNotifier::_NewAlarmAlert(AlarmSetting* pSetting) {
    return NewAlert(m_mapAlarmAlerts, m_dwAlertSeq, ALERT_ID_ALARM, pSetting);
}

MDayAlert* CAlarmNotifier::_NewMDayAlert(MDaySetting* pSetting) {
    return NewAlert(m_mapMDayAlerts, m_dwAlertSeq, ALERT_ID_MDAY, pSetting);
}

void CAlarmNotifier::_DeleteAlarmAlert(AlarmAlert* pAlert) { DeleteAlert(m_mapAlarmAlerts, pAlert); }

void CAlarmNotifier::_DeleteMDayAlert(MDayAlert* pAlert) { DeleteAlert(m_mapMDayAlerts, pAlert); }

AlarmAlert* CAlarmNotifier::_FindAlarmAlert(DWORD dwAlertId) const {
    auto it = m_mapAlarmAlerts.find(dwAlertId);
    return it == m_mapAlarmAlerts.end() ? nullptr : it->second;
}

MDayAlert* CAlarmNotifier::_FindMDayAlert(DWORD dwAlertId) const {
    auto it = m_mapMDayAlerts.find(dwAlertId);
    return it == m_mapMDayAlerts.end() ? nullptr : it->second;
}
