// What a script's clock and Clock commands mean, read as qvsim reads them:
// moments as local milliseconds since 1601 (the phone clock's unit), and the
// Clock application's entries (handset/apps/ClockApp.h).
#pragma once

#include <cstdint>
#include <string>

namespace phone {

// "DATE TIME" as `time` takes it.
bool ParseMoment(const std::string& text, int64_t* when, std::string* error);
// The Clock's root key below HKCU for alarms or memorial days.
std::u16string ClockRoot(bool memorialDay);
// The value of that name in the Clock's table (letter case ignored): its
// name as the Clock writes it and whether it is text (REG_SZ) or a DWORD.
bool FindClockValue(bool memorialDay, const std::string& name, std::u16string* valueName, bool* isText);

}  // namespace phone
