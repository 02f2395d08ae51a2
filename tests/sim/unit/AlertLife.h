// Helpers of the alert judges' tests: an alert's life recorded from qvsim,
// trimmed to the lines the judges read, played through one judge step by
// step, and the edits that make a fault in its text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Oracle.h"
#include "PhoneState.h"
#include "ScriptText.h"

namespace qvsimcheck {

// Plays `text` through `judge`: "> COMMAND" begins a step (the phone takes
// the command, and `begin(words, before, after, judged)` tells the judge),
// every other line is printed; steps whose command contains `failing` run
// as under a failed platform call.
template <class Judge, class Begin>
std::vector<Violation> PlayLife(Judge& judge, const std::string& text, const std::string& failing, Begin begin) {
    PhoneState phone;
    std::vector<Violation> violations;
    long step = 0;
    for (const std::string& line : SplitLines(text)) {
        if (line.rfind("> ", 0) != 0) {
            judge.Observe(line);
            continue;
        }
        if (step > 0) judge.EndStep(step, &violations);
        const std::string command = line.substr(2);
        const std::vector<std::string> words = SplitWords(command);
        const PhoneState before = phone;
        phone.Apply(words);
        begin(words, before, phone, failing.empty() || command.find(failing) == std::string::npos);
        ++step;
    }
    judge.EndStep(step, &violations);
    return violations;
}

// `text` with the first `from` after the first `anchor` replaced by `to`.
inline std::string Edited(const std::string& text, const std::string& anchor, const std::string& from,
                          const std::string& to) {
    const size_t base = text.find(anchor);
    EXPECT_NE(base, std::string::npos) << anchor;
    const size_t at = base == std::string::npos ? base : text.find(from, base);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    std::string edited = text;
    edited.replace(at, from.size(), to);
    return edited;
}

inline std::string Names(const std::vector<Violation>& violations) {
    std::string names;
    for (const Violation& v : violations) names += (names.empty() ? "" : "; ") + v.invariant + " (" + v.message + ")";
    return names;
}

// A fault made in a recorded life, and the invariant its first violation must name.
struct FaultInLife {
    const char* fault;
    std::string life;
    const char* invariant;
};

// Each fault's life, judged by `judgeLife`, breaks its invariant first.
template <class JudgeLife>
void ExpectEachCaught(const std::vector<FaultInLife>& faults, JudgeLife judgeLife) {
    for (const FaultInLife& f : faults) {
        const std::vector<Violation> violations = judgeLife(f.life);
        ASSERT_FALSE(violations.empty()) << f.fault;
        EXPECT_EQ(violations[0].invariant, std::string(f.invariant)) << f.fault << ": " << Names(violations);
    }
}

}  // namespace qvsimcheck
