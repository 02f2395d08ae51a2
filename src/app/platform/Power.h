// Power management: device power states, the idle timer and the power
// manager's transition notifications.
#pragma once

#include "app/platform/Types.h"

// Names the system power states as bit flags and declares the calls that set a state, restart the
// idle timer and report changes. A listener passes a message queue to RequestPowerNotifications,
// reads POWER_BROADCAST records from it, and ends with StopPowerNotifications on the returned
// handle.
#define POWER_STATE_ON 0x00010000u
#define POWER_STATE_OFF 0x00020000u
#define POWER_STATE_CRITICAL 0x00040000u
#define POWER_STATE_BOOT 0x00080000u
#define POWER_STATE_IDLE 0x00100000u
#define POWER_STATE_SUSPEND 0x00200000u
#define POWER_STATE_UNATTENDED 0x00400000u
#define POWER_STATE_RESET 0x00800000u
#define POWER_STATE_USERIDLE 0x01000000u
#define POWER_STATE_PASSWORD 0x10000000u
#define POWER_FORCE 0x00001000u

#define PBT_TRANSITION 0x00000001u
#define PBT_RESUME 0x00000002u
#define PBT_POWERSTATUSCHANGE 0x00000004u
#define PBT_POWERINFOCHANGE 0x00000008u
#define POWER_NOTIFY_ALL 0xFFFFFFFFu

struct POWER_BROADCAST {
    DWORD Message;
    DWORD Flags;
    DWORD Length;
    // The text runs on past this one element for Length bytes, so a read buffer must be larger
    // than the struct.
    WCHAR SystemPowerState[1];
};
typedef POWER_BROADCAST* PPOWER_BROADCAST;

DWORD WINAPI SetSystemPowerState(LPCWSTR pwsSystemState, DWORD StateFlags, DWORD Options);
void WINAPI SystemIdleTimerReset();
HANDLE WINAPI RequestPowerNotifications(HANDLE hMsgQ, DWORD Flags);
DWORD WINAPI StopPowerNotifications(HANDLE h);
