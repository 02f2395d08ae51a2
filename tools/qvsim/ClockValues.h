// The values the Clock application writes for one alarm or memorial day:
// their names, types, defaults and meanings, in one table a kind. `alarm` and
// `mday` check a script's value names against it and take each value's
// registry type from it; `help alarm` and `help mday` print it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvsim {

struct ClockValue {
    const char* name;          // the registry value name
    bool isText;               // written as REG_SZ; otherwise REG_DWORD
    const char* defaultValue;  // what the service takes when the value is missing
    const char* meaning;
};

enum class ClockEntryKind { Alarm, MemorialDay };

std::span<const ClockValue> ClockValues(ClockEntryKind kind);

// The value of that name, letter case ignored (registry names ignore it), or null.
const ClockValue* FindClockValue(ClockEntryKind kind, std::string_view name);

// What `help alarm` / `help mday` print.
std::vector<std::string> ClockValueHelp(ClockEntryKind kind);

}  // namespace qvsim
