// The program's resources: the string table, the soft-key menus and the icons
// that the alerts and the catalogue's defaults use. The ids are the ones the
// bubbles and the settings refer to; g_QuorvaleResources is the table the
// phone loads them from (LoadStringW, LoadMenuW, LoadIconW on the program's
// own module).
#pragma once

#include "app/platform/Platform.h"

// ---- icons ---------------------------------------------------------------
constexpr UINT IDI_ALARM_ALERT = 202;
constexpr UINT IDI_MDAY_ALERT = 212;
constexpr UINT IDI_FMWARNING_ALERT = 213;

// ---- menus and their items -------------------------------------------------
constexpr UINT IDR_ALARM_MENU = 203;
constexpr UINT IDM_ALARM_DISMISS = 32772;
constexpr UINT IDM_ALARM_SNOOZE = 32773;
constexpr UINT IDR_FMWARNING_MENU = 209;
constexpr UINT IDM_FMWARNING_OK = 32774;
constexpr UINT IDR_MDAY_MENU = 210;
constexpr UINT IDM_MDAY_OK = 32775;

// ---- strings ---------------------------------------------------------------
// The alert kinds an alarm's "Sound Profile" names.
constexpr UINT IDS_RING = 204;
constexpr UINT IDS_FMRADIO = 205;
constexpr UINT IDS_VIBRATE = 206;
constexpr UINT IDS_SYSTEM = 207;
// The bubble shown when the FM radio cannot be the alert tone.
constexpr UINT IDS_FMWARNING_HTML = 208;
// The memorial-day bubble's title.
constexpr UINT IDS_MEMORIAL_DAY = 211;
// The default names of an alarm and of a memorial day.
constexpr UINT IDS_ALARM = 214;
constexpr UINT IDS_BIRTHDAY = 215;

extern const PROGRAM_RESOURCES g_QuorvaleResources;
