/*
 * Turns dates into a count of days since 1601-01-01 and back, and builds millisecond wall times on
 * that count. The conversions go through two inverse routines, one from date to day number and one
 * from day number to date; the SYSTEMTIME and text forms add the time of day. No state is kept,
 * and the conversions don't call the validity test, so a caller that needs a real date has to ask
 * first.
 */
#include "kernel/Calendar.h"

#include <cstdio>

namespace handset {

namespace {

// Days from 0000-03-01 style epoch arithmetic (H. Hinnant's civil algorithms),
// shifted so that day 0 is 1601-01-01.
constexpr int64_t DaysFromCivilEpoch1970(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before. 1601-01-01 gives y 1600, doy 306 and a result of -134774.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr int64_t kDays1601To1970 = -DaysFromCivilEpoch1970(1601, 1, 1);

}  // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    return DaysFromCivilEpoch1970(year, month, day) + kDays1601To1970;
}

void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
    int64_t z = days - kDays1601To1970 + 719468;
    // Taking off 146096 first makes the division round down for a negative z, so doe stays within
    // 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = y + (m <= 2);
    *month = m;
    *day = d;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(int64_t year, unsigned month) {
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int64_t year, unsigned month, unsigned day) {
    return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

WallMs WallFromParts(int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                     unsigned second, unsigned ms) {
    // Months beyond 12 carry into years; days beyond the month carry through the day count.
    int64_t y = year + (static_cast<int64_t>(month) - 1) / 12;
    // Month 14 of 2023 becomes month 2 of 2024. Month 0 counts as January of the same year, since
    // -1 / 12 is 0.
    unsigned m = (month == 0 ? 1 : (month - 1) % 12 + 1);
    int64_t days = DaysFromCivil(y, m, 1) + static_cast<int64_t>(day) - 1;
    return days * kMsPerDay + static_cast<int64_t>(hour) * kMsPerHour +
           static_cast<int64_t>(minute) * kMsPerMinute + static_cast<int64_t>(second) * kMsPerSecond + ms;
}

WallMs WallFromSystemTime(const SYSTEMTIME& st) {
    return WallFromParts(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

SYSTEMTIME SystemTimeFromWall(WallMs wall) {
    // Rounds down rather than towards zero, so rest stays within one day: wall -1 gives day -1 and
    // rest 86399999, the last millisecond of 1600-12-31.
    int64_t days = wall >= 0 ? wall / kMsPerDay : -((-wall + kMsPerDay - 1) / kMsPerDay);
    int64_t rest = wall - days * kMsPerDay;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, &y, &m, &d);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // 1601-01-01 was a Monday.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 1) % 7);
    st.wHour = static_cast<WORD>(rest / kMsPerHour);
    st.wMinute = static_cast<WORD>(rest / kMsPerMinute % 60);
    st.wSecond = static_cast<WORD>(rest / kMsPerSecond % 60);
    st.wMilliseconds = static_cast<WORD>(rest % 1000);
    return st;
}

std::string FormatWall(WallMs wall) {
    SYSTEMTIME st = SystemTimeFromWall(wall);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return buf;
}

}  // namespace handset
