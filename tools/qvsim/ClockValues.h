// What `help alarm` and `help mday` print: the Clock's table of the values of
// an entry (apps/ClockApp.h), with how a script writes them.
#pragma once

#include <string>
#include <vector>

#include "apps/ClockApp.h"

namespace qvsim {

std::vector<std::string> ClockValueHelp(handset::ClockEntryKind kind);

}  // namespace qvsim
