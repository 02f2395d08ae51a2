/*
 * The parsers check the shape of the text, then the range of its values, and report a refusal
 * through Fail, which words the message. They store a result only after everything has passed, so
 * a refused text leaves the output as it was. ParseWaitUntil is the exception: it builds on
 * ParseDate and ParseTime, words its own range errors and may have changed *when before it returns
 * false.
 */
#include "Parse.h"

#include <limits>

#include "kernel/Calendar.h"

namespace qvsim {

namespace {

// The result is false in every case, so a parser can report and return in one statement; a null
// error only drops the message.
bool Fail(std::string* error, const char* what, std::string_view text, const char* reason) {
    if (error) *error = std::string("bad ") + what + " \"" + std::string(text) + "\": " + reason;
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no hex digit, which callers must test before using the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of text[at, at + count) when those are all decimal digits.
bool DigitsAt(std::string_view text, size_t at, size_t count, unsigned* value) {
    // The length is checked before any character is read, and *value is written only when all
    // count digits are good.
    if (text.size() < at + count) return false;
    unsigned v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) return false;
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
    }
    *value = v;
    return true;
}

}  // namespace

bool ParseDate(std::string_view text, ScriptDate* date, std::string* error) {
    unsigned year, month, day;
    // The length test comes first because the fixed positions after it are read without a check of
    // their own.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !DigitsAt(text, 0, 4, &year) ||
        !DigitsAt(text, 5, 2, &month) || !DigitsAt(text, 8, 2, &day))
        return Fail(error, "DATE", text, "want YYYY-MM-DD");
    if (year < 1601) return Fail(error, "DATE", text, "the clock starts at 1601-01-01");
    if (!handset::IsValidDate(year, month, day)) return Fail(error, "DATE", text, "no such day");
    date->year = static_cast<int>(year);
    date->month = month;
    date->day = day;
    return true;
}

bool ParseTime(std::string_view text, ScriptTime* time, std::string* error) {
    unsigned hour, minute, second = 0;
    // The order matters: text[5] is read only at length 8 and text[2] only once the length is
    // known to be 5 or 8. For HH:MM second keeps its 0.
    const bool shapeOk = (text.size() == 5 || (text.size() == 8 && text[5] == ':')) && text[2] == ':' &&
                         DigitsAt(text, 0, 2, &hour) && DigitsAt(text, 3, 2, &minute) &&
                         (text.size() == 5 || DigitsAt(text, 6, 2, &second));
    if (!shapeOk) return Fail(error, "TIME", text, "want HH:MM or HH:MM:SS");
    // 24:00 and a leap second such as 23:59:60 are refused.
    if (hour > 23 || minute > 59 || second > 59) return Fail(error, "TIME", text, "no such time of day");
    time->hour = hour;
    time->minute = minute;
    time->second = second;
    return true;
}

int64_t FirstClockMoment() { return handset::WallFromParts(1601, 1, 1, 0, 0, 0, 0); }
int64_t LastClockMoment() { return handset::WallFromParts(30827, 12, 31, 23, 59, 59, 999); }

// With a date, the moment may equal now; a time alone must come after it. At 09:00 sharp, "09:00"
// alone means tomorrow, while "09:30" means today.
bool ParseWaitUntil(std::string_view date, std::string_view time, int64_t now, int64_t* when, std::string* error) {
    ScriptDate day;
    ScriptTime clock;
    if (!date.empty() && !ParseDate(date, &day, error)) return false;
    if (!ParseTime(time, &clock, error)) return false;
    const int64_t ofDay = clock.hour * handset::kMsPerHour + clock.minute * handset::kMsPerMinute +
                          clock.second * handset::kMsPerSecond;
    if (!date.empty()) {
        *when = handset::WallFromParts(day.year, day.month, day.day, 0, 0, 0) + ofDay;
        if (*when >= now) return true;
        if (error) *error = "moment is in the past";
        return false;
    }
    *when = now / handset::kMsPerDay * handset::kMsPerDay + ofDay;
    // The division above cut now down to its midnight, so a time of day already reached, or just
    // being reached, moves on by one day.
    if (*when <= now) *when += handset::kMsPerDay;
    if (*when <= LastClockMoment()) return true;
    if (error) *error = "the clock cannot go past 30827-12-31";
    return false;
}

// Reads number and unit pairs from left to right and sums them: "1h30m" gives 1 * 3600000 + 30 *
// 60000 = 5400000.
bool ParseDuration(std::string_view text, uint64_t* milliseconds, std::string* error) {
    struct Unit {
        std::string_view name;
        uint64_t ms;
    };
    // "ms" comes before "m" so that the longer name is tried first.
    static const Unit kUnits[] = {{"d", 86400000}, {"h", 3600000}, {"ms", 1}, {"m", 60000}, {"s", 1000}};
    const uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

    if (text.empty()) return Fail(error, "DURATION", text, "empty");
    uint64_t total = 0;
    // The largest possible value lets any unit come first.
    uint64_t previousUnitMs = std::numeric_limits<uint64_t>::max();
    size_t i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) return Fail(error, "DURATION", text, "want a number and a unit, as 1h30m");
        uint64_t amount = 0;
        while (i < text.size() && IsDigit(text[i])) {
            const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
            // The limit is tested before multiplying, by dividing it instead, so amount * 10 +
            // digit never goes past the int64 maximum.
            if (amount > (kLimit - digit) / 10) return Fail(error, "DURATION", text, "too long");
            amount = amount * 10 + digit;
            ++i;
        }
        if (i == text.size()) return Fail(error, "DURATION", text, "a number needs a unit: ms, s, m, h or d");
        const Unit* unit = nullptr;
        for (const Unit& candidate : kUnits) {
            if (text.substr(i, candidate.name.size()) == candidate.name) {
                unit = &candidate;
                break;
            }
        }
        if (!unit) return Fail(error, "DURATION", text, "unknown unit (ms, s, m, h or d)");
        // One comparison catches both a repeated unit and a wrong order: in "30m1h" the hour's
        // 3600000 is not below the minute's 60000.
        if (unit->ms >= previousUnitMs)
            return Fail(error, "DURATION", text, "units go from largest to smallest, each at most once");
        previousUnitMs = unit->ms;
        i += unit->name.size();
        const uint64_t unitMs = unit->ms;
        // The same test by division, now for the sum; total never exceeds kLimit, so the
        // subtraction cannot wrap.
        if (amount > (kLimit - total) / unitMs) return Fail(error, "DURATION", text, "too long");
        total += amount * unitMs;
    }
    *milliseconds = total;
    return true;
}

// The sign is applied last, to the whole offset: "-05:30" becomes 5 * 60 + 30 = 330, then -330.
// Taking it from the text rather than from the hours also keeps "-00:30" negative.
bool ParseZone(std::string_view text, int* offsetMinutes, std::string* error) {
    unsigned hours, minutes;
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' || !DigitsAt(text, 1, 2, &hours) ||
        !DigitsAt(text, 4, 2, &minutes))
        return Fail(error, "zone", text, "want +HH:MM or -HH:MM");
    if (minutes > 59) return Fail(error, "zone", text, "no such minute");
    const int total = static_cast<int>(hours * 60 + minutes);
    // The limit is on the total, so 14:00 passes and 14:01 does not.
    if (total > 14 * 60) return Fail(error, "zone", text, "more than 14:00 away from UTC");
    *offsetMinutes = text[0] == '-' ? -total : total;
    return true;
}

bool ParseNumber(std::string_view text, uint32_t* value, std::string* error) {
    // "0x" by itself counts as hex and is then refused for having no digits.
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? text.substr(2) : text;
    if (digits.empty()) return Fail(error, "number", text, hex ? "no hex digits after 0x" : "empty");
    const uint64_t base = hex ? 16 : 10;
    uint64_t v = 0;
    for (char c : digits) {
        const int d = hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
        if (d < 0) return Fail(error, "number", text, hex ? "want hex digits after 0x" : "want decimal digits or 0x hex");
        v = v * base + static_cast<uint64_t>(d);
        // Tested after each digit: v was at most 32 bits before the step, so the 64-bit product
        // cannot wrap however long the text is. Leading zeros are accepted.
        if (v > std::numeric_limits<uint32_t>::max()) return Fail(error, "number", text, "does not fit in 32 bits");
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>* bytes, std::string* error) {
    // An even length guarantees that text[i + 1] exists in the loop; empty text passes and gives
    // an empty vector.
    if (text.size() % 2 != 0) return Fail(error, "HEX", text, "odd number of hex digits");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return Fail(error, "HEX", text, "want hex digits, two a byte");
        // The first digit is the high half: "1f" gives 1 * 16 + 15 = 31.
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    *bytes = std::move(out);
    return true;
}

}  // namespace qvsim
