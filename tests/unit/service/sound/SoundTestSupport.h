// Small helpers the sound tests share: the paths and keys they use and ways
// to pick lines out of what the handset printed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qvtest {

inline constexpr char16_t kDefaultTone[] = u"\\Windows\\Harnova Tune .mp3";
inline constexpr char16_t kOperator18Tone[] = u"\\Windows\\Alarm_128.mp3";

// The lines that contain text.
inline std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

inline bool AnyLineWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace qvtest
