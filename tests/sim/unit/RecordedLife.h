// What qvsim printed for a life an oracle test writes by hand, recorded once
// in tests/sim/fixtures/NAME.txt beside the life's script (NAME.qv). The
// oracle's tests judge these recordings, and wrong copies made from them, so
// a fault of the service cannot turn them red; the sim campaign and one test
// of a clean life keep today's qvsim in view.
//
// A life whose script changed is recorded again with
//   QVSIMCHECK_RECORD=1 build/tests/sim/qvsimcheck_tests --gtest_filter=...
// (the recording plays the script through qvsim as the campaign does);
// until then its test fails and says so.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Campaign.h"

namespace qvsimcheck {

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

// The recorded output of the life `script` under fixtures/NAME.
inline std::string RecordedOutput(const std::string& name, const std::string& script) {
    const std::string base = std::string(QVSIMCHECK_FIXTURES) + "/" + name;
    if (std::getenv("QVSIMCHECK_RECORD")) {
        const CheckResult played = CheckScript(QVSIM_PATH, script, 120, false);
        WriteWhole(base + ".qv", script);
        WriteWhole(base + ".txt", played.output);
        return played.output;
    }
    EXPECT_EQ(ReadWhole(base + ".qv"), script)
        << "the life " << name << " is not the one recorded; record it again (QVSIMCHECK_RECORD=1)";
    const std::string output = ReadWhole(base + ".txt");
    EXPECT_FALSE(output.empty()) << "no recording in " << base << ".txt";
    return output;
}

}  // namespace qvsimcheck
