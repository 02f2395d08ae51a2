/*
 * Turns calendar dates and clock times into LocalMs counts and back, by arithmetic alone and with
 * no state kept. DaysFromCivil and CivilFromDays are inverse day counts; MakeLocal adds a time of
 * day to one, and DayNumber floors a LocalMs back to its day. The weekday, minute and formatting
 * functions build on that floor, which keeps them right for times before 1970.
 */
#include "CivilTime.h"

#include <cstdio>

namespace qvsimcheck {

// Days from 1970-01-01 by eras of 400 years (the count H. Hinnant publishes).
int64_t DaysFromCivil(int year, int month, int day) {
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March, so the leap day falls at the year's end and shifts no other month.
    // 1970-01-01 gives y 1969, era 4, yoe 369, mp 10, doy 306 and doe 135080, and 4 * 146097 +
    // 135080 - 719468 is 0.
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes out the leap days counted so far before dividing by 365; on the era's last day, doe
    // 146096, that is 145999 / 365, so yoe stays 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kLengths[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    // The month is tested before DaysInMonth runs, since that uses it unchecked as an index.
    return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Plain division would round -1 to day 0; the shift makes it day -1.
int64_t DayNumber(LocalMs t) { return (t >= 0 ? t : t - (kDay - 1)) / kDay; }

int WeekdayOf(LocalMs t) {
    // 1970-01-01 was a Thursday (4).
    const int64_t w = (DayNumber(t) + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

LocalMs MakeLocal(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * kDay + hour * kHour + minute * kMinute + second * kSecond;
}

int MinuteOfDay(LocalMs t) { return static_cast<int>((t - DayNumber(t) * kDay) / kMinute); }

LocalMs FloorToMinute(LocalMs t) { return DayNumber(t) * kDay + MinuteOfDay(t) * kMinute; }

CivilDate DateOf(LocalMs t) { return CivilFromDays(DayNumber(t)); }

bool ParseStamp(const std::string& date, const std::string& time, LocalMs* out) {
    int y, mo, d, h, mi, s = 0;
    char tail;
    // The trailing %c catches text after the day: it makes the count 4, and the date is refused.
    if (std::sscanf(date.c_str(), "%d-%d-%d%c", &y, &mo, &d, &tail) != 3) return false;
    const int fields = std::sscanf(time.c_str(), "%d:%d:%d%c", &h, &mi, &s, &tail);
    if (fields != 2 && fields != 3) return false;
    if (!IsValidDate(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    *out = MakeLocal(y, mo, d, h, mi, s);
    return true;
}

std::string FormatDate(LocalMs t) {
    const CivilDate date = DateOf(t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string FormatClock(LocalMs t) {
    const int64_t inDay = t - DayNumber(t) * kDay;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(inDay / kHour),
                  static_cast<int>(inDay / kMinute % 60), static_cast<int>(inDay / kSecond % 60));
    return text;
}

std::string FormatStamp(LocalMs t) { return FormatDate(t) + " " + FormatClock(t); }

}  // namespace qvsimcheck
