// Suggestions for a misspelt name: the known names nearest to what a script
// wrote, for the messages that reject a command, a value name of the Clock
// or a platform call ("did you mean Minute?").
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvsim {

// The candidates near word, nearest first, at most max of them: those a few
// edits away (letter case ignored) or that hold word whole. Empty when none
// is near.
std::vector<std::string> NearestNames(std::string_view word, std::span<const std::string_view> candidates,
                                      size_t max = 3);

// "a, b or c" (or "" for none), for messages.
std::string JoinAlternatives(const std::vector<std::string>& names);

}  // namespace qvsim
