// Running the simulation: one script checked (qvsim run twice, the runs
// compared, the oracle asked), a failing script shrunk, and a campaign of
// seeds spread over the cores with its summary and JUnit XML.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Oracle.h"

namespace qvsimcheck {

struct CheckResult {
    std::vector<Violation> violations;
    Verdict verdict;
    std::string output;
};

// Plays the script through qvsim (twice when twice is set) and judges it.
CheckResult CheckScript(const std::string& qvsim, const std::string& script, int timeoutSeconds, bool twice);

// The script cut down while it still breaks the invariant: whole days first,
// then single commands.
std::string ShrinkScript(const std::string& qvsim, const std::string& script, const std::string& invariant,
                         int timeoutSeconds);

// A failing script shrunk and made a reproducer: the oracle's complaint in its
// head comment, and after each step where the oracle can say what must have
// happened, qvsim expectations that fail while the fault is there. origin
// names where the script came from ("seed 85, 7 days").
std::string MakeReproducer(const std::string& qvsim, const std::string& script, const std::string& origin,
                           const std::vector<Violation>& violations, int timeoutSeconds);

struct CampaignOptions {
    std::string qvsim;
    uint64_t firstSeed = 1;
    uint64_t lastSeed = 100;
    int days = 7;
    int jobs = 0;  // 0: one per core
    int shardIndex = 1;
    int shardCount = 1;
    std::string junitPath;
    std::string foundDir;          // where shrunk reproducers go; empty: not shrunk
    std::string expectedFailures;  // file of "SEED INVARIANT" lines that may fail for now
    int timeoutSeconds = 300;
};

int RunCampaign(const CampaignOptions& options);

}  // namespace qvsimcheck
