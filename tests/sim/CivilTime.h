// Local wall-clock times as the simulation's generator and oracle count them:
// milliseconds since 1970-01-01 00:00 on the proleptic Gregorian calendar,
// with no zone and no daylight saving. Written here, apart from the service
// and the handset, so the oracle's calendar is its own.
#pragma once

#include <cstdint>
#include <string>

namespace qvsimcheck {

typedef int64_t LocalMs;

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

int64_t DaysFromCivil(int year, int month, int day);
CivilDate CivilFromDays(int64_t days);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
// 0 Sunday to 6 Saturday.
int WeekdayOf(LocalMs t);

LocalMs MakeLocal(int year, int month, int day, int hour, int minute, int second = 0);
int64_t DayNumber(LocalMs t);  // whole days since 1970-01-01 (floor)
int MinuteOfDay(LocalMs t);    // 0 to 1439
LocalMs FloorToMinute(LocalMs t);
CivilDate DateOf(LocalMs t);

// "YYYY-MM-DD HH:MM:SS"; false when the text is not that form.
bool ParseStamp(const std::string& date, const std::string& time, LocalMs* out);
std::string FormatStamp(LocalMs t);  // "YYYY-MM-DD HH:MM:SS"
std::string FormatDate(LocalMs t);   // "YYYY-MM-DD"
std::string FormatClock(LocalMs t);  // "HH:MM:SS"

}  // namespace qvsimcheck
