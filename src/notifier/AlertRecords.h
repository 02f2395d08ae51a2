// The records of the alerts that are still alive on the notifier thread, the
// bubble class ids they are shown under, and the alert texts' formatting.
// CAlarmNotifier owns every record through its tables; nothing else keeps or
// dereferences one.
#pragma once

#include <string>

#include "app/platform/Platform.h"
#include "catalogue/SettingValues.h"
#include "notifier/AlertHtmlText.h"

class AlarmSetting;
class MDaySetting;

// The shell's class ids of the program's three kinds of bubble.
inline constexpr CLSID CLSID_AlarmNotification = {
    0xCF9FB5FC, 0x8301, 0x45E5, {0xA9, 0xDE, 0x2D, 0x43, 0x0A, 0x30, 0xAC, 0xC1}};
inline constexpr CLSID CLSID_FmWarningNotification = {
    0xB70B9E87, 0xA6A4, 0x4231, {0xA6, 0x98, 0xA8, 0x27, 0xC1, 0x58, 0x3A, 0x91}};
inline constexpr CLSID CLSID_MDayNotification = {
    0x444663C3, 0x64BF, 0x4009, {0x9E, 0x74, 0x70, 0x8F, 0xEF, 0x3B, 0xD6, 0xD5}};

// How many times a snooze timer brings an alarm alert back.
constexpr int MAX_SNOOZE_COUNT = 5;

constexpr size_t ALERT_TITLE_CCH = 64;
// The markup, the FM part, the date and the time of either bubble, with room
// to spare.
constexpr size_t ALERT_HTML_MARKUP_CCH = 512;
// Room for the longest name escaped, and the markup after it, so the closing
// markup and the time are never cut whatever the name holds.
constexpr size_t ALERT_HTML_CCH = kMaxSettingTextChars * ALERT_HTML_ESCAPE_GROWTH + ALERT_HTML_MARKUP_CCH;

// What an FM-radio warning's bubble was shown with and the notifier must
// destroy once the bubble is answered: it goes into no alert table.
struct FmWarningResources {
    HICON hIcon;
    HMENU hMenu;
};

// One alarm alert: what is needed to show its bubble again, answer its soft
// keys and ring it again. Zero-filled at creation; shnd points its title and
// HTML at the record's own buffers and holds the icon and menu the record owns.
struct AlarmAlert {
    AlarmSetting* pSetting;
    SHNOTIFICATIONDATA shnd;
    WCHAR szTitle[ALERT_TITLE_CCH];
    WCHAR szHtml[ALERT_HTML_CCH];
    int nSnoozeCount;
};

// One memorial-day alert. Its title is given to the shell at the add only.
struct MDayAlert {
    MDaySetting* pSetting;
    SHNOTIFICATIONDATA shnd;
    WCHAR szHtml[ALERT_HTML_CCH];
};

// The time of *pst in the system locale's format without seconds; empty when
// it cannot be formatted.
std::u16string FormatAlertTime(const SYSTEMTIME* pst);
// The date of *pst in the system locale's format chosen by dwFlags
// (DATE_LONGDATE, ...); empty when it cannot be formatted.
std::u16string FormatAlertDate(const SYSTEMTIME* pst, DWORD dwFlags);
// "IMEICountry" of HKEY_LOCAL_MACHINE "System\State\Harnova\Phone"; 0 when it
// cannot be read.
DWORD GetImeiCountry();
