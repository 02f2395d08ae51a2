// Persistent timers: timers the operating system keeps as user notifications
// that start the program with "AppArgTimer:" and the timer id, so they survive
// the process. The scheduler's table holds one record per timer id.
#pragma once

#include "app/platform/Platform.h"

// One timer of the table; owned by the table.
struct PersistentTimer {
    DWORD dwTimerId;
    HWND hwndOwner;
    DWORD dwRelSeconds;  // 0: absolute; else the delay of a relative timer (at least 1)
    SYSTEMTIME stDueTime;
    HANDLE hNotification;  // 0 when nothing is pending
};

// What WM_SET_PERSISTENT_TIMER carries in lParam: set (hwndOwner not 0) or
// remove (hwndOwner 0) one timer. A wYear of 0 makes pstTime a delay of
// wMinute minutes and wSecond seconds from now.
struct PersistentTimerRequest {
    DWORD dwTimerId;
    HWND hwndOwner;
    const SYSTEMTIME* pstTime;
};

// Gregorian calendar arithmetic in place: out-of-range fields carry into the
// larger ones (negative values borrow), the weekday is recomputed and the
// milliseconds become 0. No time zone, no daylight saving.
void NormalizeSystemTime(SYSTEMTIME& st);

// a minus b in the first of year, month, day, hour, minute that differs; 0 when
// all five are equal.
int CompareSystemTimeToMinute(const SYSTEMTIME& a, const SYSTEMTIME& b);

// Seconds from a to b (b minus a), both valid local times; the milliseconds
// and the weekday do not count.
int64_t SecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);
