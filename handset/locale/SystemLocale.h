// The handset's one system locale: English (United States), LCID 0x0409.
// GetTimeFormatW and GetDateFormatW accept it by that id and as
// LOCALE_SYSTEM_DEFAULT or LOCALE_USER_DEFAULT; any other locale is refused
// with ERROR_INVALID_PARAMETER.
//
//   time              "h:mm:ss tt"            9:05:07 PM (12-hour, no leading zero on the hour)
//   24-hour time      "HH:mm:ss"              21:05:07 (TIME_FORCE24HOURFORMAT; no AM/PM)
//   time markers      AM, PM                  midnight is 12:00 AM, noon 12:00 PM
//   short date        "M/d/yyyy"              5/5/1950 (also when no date flag is given)
//   long date         "dddd, MMMM dd, yyyy"   Friday, May 05, 1950
//   day names         Sunday .. Saturday      abbreviated Sun .. Sat
//   month names       January .. December     abbreviated Jan .. Dec
//   calendar          Gregorian, 1601-01-01 to 30827-12-31; the weekday comes from the date
//
// The tables here are the locale's data; TimeFormatApi.cpp is its one user.
#pragma once

#include "app/platform/Platform.h"

namespace handset::locale {

constexpr LCID kLocaleId = 0x0409;

inline bool IsSystemLocale(LCID locale) {
    return locale == kLocaleId || locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT;
}

inline constexpr const char16_t* kTimePicture = u"h:mm:ss tt";
inline constexpr const char16_t* kTime24Picture = u"HH:mm:ss";
inline constexpr const char16_t* kShortDatePicture = u"M/d/yyyy";
inline constexpr const char16_t* kLongDatePicture = u"dddd, MMMM dd, yyyy";

inline constexpr const char16_t* kAm = u"AM";
inline constexpr const char16_t* kPm = u"PM";

// Indexed by weekday, 0 Sunday to 6 Saturday.
inline constexpr const char16_t* kDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                 u"Thursday", u"Friday", u"Saturday"};
inline constexpr const char16_t* kDayAbbreviations[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

// Indexed by month - 1.
inline constexpr const char16_t* kMonthNames[12] = {u"January", u"February", u"March",     u"April",
                                                    u"May",     u"June",     u"July",      u"August",
                                                    u"September", u"October", u"November", u"December"};
inline constexpr const char16_t* kMonthAbbreviations[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

}  // namespace handset::locale
