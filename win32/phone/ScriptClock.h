// The moments of a script's clock commands, as local milliseconds since
// 1601 (the phone clock's unit), read as qvsim reads them.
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

}  // namespace phone
