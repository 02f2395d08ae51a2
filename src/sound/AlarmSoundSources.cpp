// The sound manager's choice of what to play: the phone's ring-tone setting
// for SOUND_SYSTEM, and the default tone in place of one the library rejects.
#include "app/Trace.h"
#include "catalogue/DefaultAlarmTone.h"
#include "sound/AlarmSoundManager.h"
#include "sound/SoundScriptLibrary.h"

void CAlarmSoundManager::_SetSoundName(UINT uSoundType, LPCWSTR pszSound) {
    if (uSoundType == SOUND_SYSTEM && CSoundScriptLibrary::GetInstance()->GetRingToneKind() == RINGTONE_VIBRATE)
        m_strSound = SOUND_NAME_VIBRATE;
    else if (uSoundType == SOUND_SYSTEM && CSoundScriptLibrary::GetInstance()->GetRingToneKind() == RINGTONE_NONE)
        m_strSound = SOUND_NAME_NONE;
    else
        m_strSound = pszSound != nullptr ? pszSound : u"";
}

void CAlarmSoundManager::_CheckSoundFile() {
    if (m_uSoundType != SOUND_RING && m_uSoundType != SOUND_SYSTEM) return;
    if (CSoundScriptLibrary::GetInstance()->IsValidSound(m_strSound.c_str())) return;
    Trace(TraceLevel::AE, u"%s is invalid sound file. play default alarm sound.", m_strSound.c_str());
    m_strSound = GetDefaultAlarmTone();
}
