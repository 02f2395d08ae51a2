// Reading a qvsim script the way qvsim splits it (white space, double quotes
// with \" inside them, # comments), into commands that carry the marker step
// before them. Used by the oracle to replay the script and by the shrinker to
// cut it into pieces it can drop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvsimcheck {

struct ScriptCommand {
    int lineNumber = 0;
    std::string text;                // the line as written
    std::vector<std::string> words;  // split as qvsim splits it
    long marker = -1;                // the step marker just before it, -1 for none
};

std::vector<std::string> SplitWords(const std::string& line);
// Every command of the script, markers folded into the command they precede.
std::vector<ScriptCommand> ReadScript(const std::string& text);
std::vector<std::string> SplitLines(const std::string& text);
// Text as one quoted word of a script: in double quotes, \" for a quote.
std::string Quoted(const std::string& text);
// An id as the service prints it: "0x" and eight hex digits.
std::string Hex(uint32_t value);
// The expectation (the words after qvsim's `expect`) that `notifications`
// lists the service's timer `timer` pending for `due`, or, with none, that no
// such timer is pending.
std::string TimerExpectation(const std::optional<int64_t>& due, uint32_t timer);

}  // namespace qvsimcheck
