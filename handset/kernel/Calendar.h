// Calendar arithmetic of the handset's clock: local wall time as milliseconds
// since 1601-01-01 00:00:00 (proleptic Gregorian), and its conversions to and
// from SYSTEMTIME and text.
#pragma once

#include <cstdint>
#include <string>

#include "app/platform/Types.h"

namespace handset {

typedef int64_t WallMs;

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

// Days since 1601-01-01 of a date; month 1..12, day 1..31 (not checked).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day);
bool IsLeapYear(int64_t year);
unsigned DaysInMonth(int64_t year, unsigned month);
bool IsValidDate(int64_t year, unsigned month, unsigned day);

WallMs WallFromParts(int64_t year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                     unsigned second, unsigned ms = 0);
// Fields out of range carry over (minute 90 is the next hour, day 32 the next month).
WallMs WallFromSystemTime(const SYSTEMTIME& st);
SYSTEMTIME SystemTimeFromWall(WallMs wall);

// "YYYY-MM-DD HH:MM:SS".
std::string FormatWall(WallMs wall);

}  // namespace handset
