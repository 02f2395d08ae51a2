// The marker that precedes every command of a generated script, and the line
// it makes qvsim print. Shared by the generator, the oracle and the shrinker.
#pragma once

#include <string>

namespace qvsimcheck {

inline const char kMarkerSetPrefix[] = "reg set HKLM\\QvSim Step dword ";
inline const char kMarkerShow[] = "reg show HKLM\\QvSim";
inline const char kMarkerAnswerPrefix[] = "  Step = dword ";

inline std::string MarkerLines(long step) {
    return std::string(kMarkerSetPrefix) + std::to_string(step) + "\n" + kMarkerShow + "\n";
}

}  // namespace qvsimcheck
