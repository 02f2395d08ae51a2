// The marker that precedes every command of a generated script, and the line
// it makes qvsim print. Shared by the generator, the oracle and the shrinker.
#pragma once

#include <string>
#include <vector>

namespace qvsimcheck {

inline const char kMarkerSetPrefix[] = "reg set HKLM\\QvSim Step dword ";
inline const char kMarkerShow[] = "reg show HKLM\\QvSim";
inline const char kMarkerAnswerPrefix[] = "  Step = dword ";

inline std::string MarkerLines(long step) {
    return std::string(kMarkerSetPrefix) + std::to_string(step) + "\n" + kMarkerShow + "\n";
}

// A script of the given opening lines and then the commands, each after its
// marker: how the tests write a life by hand.
inline std::string MarkedScript(const std::string& opening, const std::vector<std::string>& commands) {
    std::string script = opening;
    long step = 0;
    for (const std::string& command : commands) script += MarkerLines(++step) + command + "\n";
    return script;
}

}  // namespace qvsimcheck
