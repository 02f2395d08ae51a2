/*
 * Works on day counts: a date becomes days since 1970-01-01, carries and differences are taken on
 * that count, and normalizing turns it back into a date. The comparison alone goes field by field,
 * without conversion.
 */
#include "scheduler/PersistentTimer.h"

namespace {

// Rounds down where C++ division rounds toward zero: -1 by 60 gives -1 and FloorMod then gives 59,
// so a negative field borrows from the next larger one. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1970-01-01 of a Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so a leap day falls at the end of its year and shifts no month
    // after it.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365; the last day of an era, 146096, gives 145999
    // / 365 = 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}

}  // namespace

void NormalizeSystemTime(SYSTEMTIME& st) {
    // The fields are read as signed, so that a day reduced below 1 borrows
    // from the month before.
    int64_t second = static_cast<int16_t>(st.wSecond);
    int64_t minute = static_cast<int16_t>(st.wMinute) + FloorDiv(second, 60);
    second = FloorMod(second, 60);
    int64_t hour = static_cast<int16_t>(st.wHour) + FloorDiv(minute, 60);
    minute = FloorMod(minute, 60);
    int64_t day = static_cast<int16_t>(st.wDay) + FloorDiv(hour, 24);
    hour = FloorMod(hour, 24);
    int64_t month0 = static_cast<int16_t>(st.wMonth) - 1;
    int64_t year = static_cast<int64_t>(st.wYear) + FloorDiv(month0, 12);
    month0 = FloorMod(month0, 12);
    // The day is added as a count from the first of the month, so 31 April becomes 1 May and day 0
    // the last day of the month before.
    const int64_t days = DaysFromCivil(year, month0 + 1, 1) + day - 1;
    int64_t y, m, d;
    CivilFromDays(days, &y, &m, &d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = 0;
    st.wDayOfWeek = static_cast<WORD>(FloorMod(days + 4, 7));  // 1970-01-01 was a Thursday
}

int CompareSystemTimeToMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    if (a.wYear != b.wYear) return static_cast<int>(a.wYear) - static_cast<int>(b.wYear);
    if (a.wMonth != b.wMonth) return static_cast<int>(a.wMonth) - static_cast<int>(b.wMonth);
    if (a.wDay != b.wDay) return static_cast<int>(a.wDay) - static_cast<int>(b.wDay);
    if (a.wHour != b.wHour) return static_cast<int>(a.wHour) - static_cast<int>(b.wHour);
    return static_cast<int>(a.wMinute) - static_cast<int>(b.wMinute);
}

int64_t SecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    // Full seconds since 1970 make the difference hold across midnight: 23:59:50 to 00:00:10 gives
    // 20.
    auto seconds = [](const SYSTEMTIME& st) {
        return ((DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond;
    };
    return seconds(b) - seconds(a);
}
