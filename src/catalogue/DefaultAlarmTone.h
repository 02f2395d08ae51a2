// The phone's operator code and the alarm tone that goes with it: the tone of
// an alarm or memorial day without one of its own, and the fallback the
// alerts and the sound manager play when a tone cannot be used.
#pragma once

#include <string>

#include "app/platform/Platform.h"

// "CSC_Operator" of HKEY_LOCAL_MACHINE "System\State\Harnova\Phone"; 0 when it
// cannot be read.
DWORD GetOperatorCode();

// "\Windows\Alarm_128.mp3" for operator 18, else "\Windows\Harnova Tune .mp3".
std::u16string GetDefaultAlarmTone();
