// Helpers of the oracle's tests: a verdict's broken invariants, and the
// edits that turn qvsim's true output into a wrong one.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Oracle.h"
#include "ScriptText.h"

namespace qvsimcheck {

inline bool Breaks(const Verdict& verdict, const std::string& invariant) {
    for (const Violation& v : verdict.violations)
        if (v.invariant == invariant) return true;
    return false;
}

// Replaces the n-th (from 1) line matching pattern by replacement (empty: drops it).
inline std::string EditLine(const std::string& text, const std::string& pattern, int n, const std::string& replacement,
                            bool keepOriginal = false) {
    const std::regex re(pattern);
    std::string out;
    int seen = 0;
    for (const std::string& line : SplitLines(text)) {
        if (std::regex_search(line, re) && ++seen == n) {
            if (keepOriginal) out += line + "\n";
            if (!replacement.empty()) out += std::regex_replace(line, re, replacement) + "\n";
            continue;
        }
        out += line + "\n";
    }
    EXPECT_GE(seen, n) << "no line " << n << " matches " << pattern;
    return out;
}

}  // namespace qvsimcheck
