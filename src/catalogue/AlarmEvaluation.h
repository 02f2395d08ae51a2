// The arithmetic of the alarm evaluation (CAlarmScheduler::_CheckAlarms and
// _SetNextAlarmTimer, AlarmEvaluation.cpp), on its own for the evaluation and
// its tests.
#pragma once

#include "app/platform/Platform.h"

// The last minute of the next-alarm time, counted from midnight of the day of
// the evaluation: eight days on.
constexpr LONG kLastNextAlarmMinute = 8 * 1440 - 1;

// Minutes from the hour and minute of st (its date ignored) to dwHour:dwMinute,
// folded into -720 to 720: positive when the alarm time lies up to 12 hours
// after st. Computed on 32 bits, wrapping, as for any stored value.
int _CalcAlarmMinDiff(DWORD dwHour, DWORD dwMinute, const SYSTEMTIME& st);
