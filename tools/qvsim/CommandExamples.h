// One or more example lines for each command of the table, as `help
// COMMAND` shows them and docs/qvsim.md repeats them. A test runs every
// example through a Session, so none of them can go stale.
#pragma once

#include <span>
#include <string_view>

namespace qvsim {

struct CommandExample {
    const char* command;  // the row's name; "reg set" for a sub-command
    const char* line;     // a script line that uses it
};

std::span<const CommandExample> CommandExamples();

}  // namespace qvsim
