// Parsers for the argument forms of qvsim commands: dates, times of day,
// durations, time-zone offsets, 32-bit numbers and hex byte strings. Command
// handlers use them; each one accepts exactly its documented form and
// otherwise says, in *error, what was given and what it wants, as
//   bad DATE "2100-02-29": no such day
// so a handler can pass the message on unchanged. error may be null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvsim {

struct ScriptDate {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
};

struct ScriptTime {
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

// YYYY-MM-DD, a day the handset's clock can show (1601-01-01 on).
bool ParseDate(std::string_view text, ScriptDate* date, std::string* error);

// HH:MM or HH:MM:SS on the 24-hour clock, two digits each.
bool ParseTime(std::string_view text, ScriptTime* time, std::string* error);

// Amounts with units, largest unit first, each unit at most once:
// "500ms", "45s", "5m", "2h", "3d", "1h30m", "1d2h3m4s5ms". A bare number has
// no unit and is refused. Longer than the int64 range of milliseconds: refused.
bool ParseDuration(std::string_view text, uint64_t* milliseconds, std::string* error);

// +HH:MM or -HH:MM, at most 14:00 away from UTC; *offsetMinutes is signed.
bool ParseZone(std::string_view text, int* offsetMinutes, std::string* error);

// The first and the last moment the handset's clock can show, as local
// milliseconds since 1601-01-01.
int64_t FirstClockMoment();
int64_t LastClockMoment();

// The moment `wait until [DATE] TIME` names, with the clock at now: DATE
// TIME, not before now; TIME alone (date empty), its next occurrence after
// now, no later than the clock can show.
bool ParseWaitUntil(std::string_view date, std::string_view time, int64_t now, int64_t* when, std::string* error);

// Decimal, or hex after "0x" / "0X"; must fit in 32 bits. No sign.
bool ParseNumber(std::string_view text, uint32_t* value, std::string* error);

// Hex digits, two a byte, without separators ("00ff10"); may be empty.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace qvsim
