/*
 * Chooses the default alarm tone's path by the operator code in the registry; a code that cannot
 * be read counts as 0 and gives the general tone.
 */
#include "catalogue/DefaultAlarmTone.h"

namespace {

constexpr DWORD kOperatorWithOwnTone = 18;

}  // namespace

DWORD GetOperatorCode() {
    DWORD dwCode = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Harnova\\Phone", u"CSC_Operator", &dwCode)))
        return 0;
    return dwCode;
}

std::u16string GetDefaultAlarmTone() {
    if (GetOperatorCode() == kOperatorWithOwnTone) return u"\\Windows\\Alarm_128.mp3";
    return u"\\Windows\\Harnova Tune .mp3";
}
