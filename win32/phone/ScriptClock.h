// What a script's clock and Clock commands mean, read as qvsim reads them:
// moments as local milliseconds since 1601 (the phone clock's unit), and the
// Clock application's entries (handset/apps/ClockApp.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace phone {

// "DATE TIME" as `time` takes it.
bool ParseMoment(const std::string& text, int64_t* when, std::string* error);
// The words after `wait until`: [DATE] TIME; TIME alone is its next
// occurrence after now.
bool ParseUntil(const std::vector<std::string>& words, int64_t now, int64_t* when, std::string* error);

// "+HH:MM" or "-HH:MM" as `setzone` takes it, in minutes east of UTC.
bool ParseZoneOffset(const std::string& text, int* minutes, std::string* error);

// The Clock's root key below HKCU for alarms or memorial days.
std::u16string ClockRoot(bool memorialDay);
// The value of that name in the Clock's table (letter case ignored): its
// name as the Clock writes it and whether it is text (REG_SZ) or a DWORD.
bool FindClockValue(bool memorialDay, const std::string& name, std::u16string* valueName, bool* isText);

}  // namespace phone
