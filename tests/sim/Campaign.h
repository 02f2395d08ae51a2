// Running the simulation: one script checked (qvsim run twice, the runs
// compared, the oracle asked), a failing script shrunk, and a campaign of
// seeds spread over the cores with its summary and JUnit XML.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Oracle.h"

namespace qvsimcheck {

// What qvsim reports of a run under `--schedule` (its last line on standard error).
struct ScheduleFigures {
    uint64_t switchPoints = 0;
    uint64_t handOvers = 0;
    uint64_t priorityChanges = 0;
};

struct CheckResult {
    std::vector<Violation> violations;
    Verdict verdict;
    std::string output;
    ScheduleFigures schedule;  // of the first run, when it ran under one
};

// The schedule seed a script says it was found under: its head comment's
// "# Schedule: --schedule SEED" line (MakeReproducer writes it); none without.
std::optional<uint64_t> ScheduleOfScript(const std::string& script);

// What a verdict, or a campaign's verdicts, left unjudged by reason, as a
// line of the summary.
std::string UnjudgedLine(const std::map<std::string, long>& minutes, const std::map<std::string, long>& fires);

// Plays the script through qvsim (twice when twice is set) and judges it;
// with a schedule, qvsim runs with `--schedule SEED`.
CheckResult CheckScript(const std::string& qvsim, const std::string& script, int timeoutSeconds, bool twice,
                        std::optional<uint64_t> schedule = std::nullopt);

// The script cut down while it still breaks the invariant (under the same
// schedule): whole days first, then single commands.
std::string ShrinkScript(const std::string& qvsim, const std::string& script, const std::string& invariant,
                         int timeoutSeconds, std::optional<uint64_t> schedule = std::nullopt);

// A failing script shrunk and made a reproducer: the oracle's complaint in its
// head comment, and after each step where the oracle can say what must have
// happened, qvsim expectations that fail while the fault is there. origin
// names where the script came from ("seed 85, 7 days"). Found under a
// schedule, its head names the seed, and the reproducer is played under it.
std::string MakeReproducer(const std::string& qvsim, const std::string& script, const std::string& origin,
                           const std::vector<Violation>& violations, int timeoutSeconds,
                           std::optional<uint64_t> schedule = std::nullopt);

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
    bool schedules = false;  // each seed's life runs under `--schedule SEED` with its own seed
};

int RunCampaign(const CampaignOptions& options);

}  // namespace qvsimcheck
