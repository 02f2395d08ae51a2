// qvsimcheck: the randomized simulation of the phone's life.
//
//   qvsimcheck gen SEED DAYS                 the script of a seed, to standard output
//   qvsimcheck judge SCRIPT OUTPUT           what the oracle says of qvsim's OUTPUT for SCRIPT
//   qvsimcheck check SCRIPT --qvsim PATH [--schedule SEED]
//                                            play SCRIPT twice through qvsim and judge it; under
//                                            the schedule its head names, unless one is given
//   qvsimcheck campaign --qvsim PATH [--seeds A-B] [--days N] [--jobs J] [--shard K/N]
//                       [--junit FILE] [--found DIR] [--expected FILE] [--timeout SECONDS]
//                       [--schedules]
//
// With --schedules each seed's life runs under `qvsim --schedule SEED`, its own
// seed, and the summary adds the schedules' figures.
//
// Exit status: 0 when nothing broke, 1 when something did, 2 for bad usage.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>
#include <string>

#include "Campaign.h"
#include "Generator.h"
#include "Oracle.h"

namespace {

const char kUsage[] =
    "usage: qvsimcheck gen SEED DAYS\n"
    "       qvsimcheck judge SCRIPT OUTPUT\n"
    "       qvsimcheck check SCRIPT --qvsim PATH [--timeout SECONDS] [--schedule SEED]\n"
    "       qvsimcheck campaign --qvsim PATH [--seeds A-B] [--days N] [--jobs J] [--shard K/N]\n"
    "                           [--junit FILE] [--found DIR] [--expected FILE] [--timeout SECONDS]\n"
    "                           [--schedules]\n";

// Returns the exit status, so a caller can end with `return BadUsage(...)`. The text goes to
// standard error, which leaves standard output to scripts and verdicts. Files that cannot be read
// end here too, with status 2 and not 1, so they are not taken for a broken rule.
int BadUsage(const std::string& why) {
    std::cerr << "qvsimcheck: " << why << "\n" << kUsage;
    return 2;
}

// Reads in binary mode, so line ends reach the caller as they are in the file. When the file
// cannot be opened, `*text` is left as it was.
bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// Takes digits only: strtoull alone would also accept leading spaces, a sign, or "12x" as 12. On
// false `*value` is not written, so callers must test the result before they read it. A number too
// big for the type becomes its largest value, which an upper bound such as that of --days then
// refuses.
bool ParseWhole(const std::string& text, unsigned long long* value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// The violations come apart from the verdict because `check` passes the list of its whole result,
// while `judge` passes the verdict's own. That list alone decides "ok" or "FAILED" and the exit
// status; the verdict gives only the figures.
int PrintVerdict(const std::vector<qvsimcheck::Violation>& violations, const qvsimcheck::Verdict& verdict) {
    for (const qvsimcheck::Violation& v : violations) std::cout << v.invariant << ": " << v.message << "\n";
    std::cout << (violations.empty() ? "ok" : "FAILED") << ": " << verdict.judgedRings << " alarm minutes ("
              << verdict.judgedRingsUnderFaults << " under a failed call), "
              << verdict.judgedNotices << " memorial-day notices, " << verdict.judgedSnoozes << " snooze showings ("
              << verdict.judgedSnoozeBreaks << " across a clock set, zone change or restart), " << verdict.judgedQuietEnds
              << " quiet ends judged, " << verdict.judgedSounds << " alert sounds ("
              << verdict.judgedSoundStarts << " starts) judged, "
              << verdict.observedFires << " alarms rang, " << verdict.simulatedMinutes / 1440.0 << " simulated days\n"
              << qvsimcheck::UnjudgedLine(verdict.unjudgedMinutes, verdict.unjudgedFires);
    return violations.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return BadUsage("a command is needed");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "gen") {
        unsigned long long seed, days;
        // The order matters: `days` is compared only after it was parsed. The bound also makes the
        // cast to int below lose nothing.
        if (argc != 4 || !ParseWhole(argv[2], &seed) || !ParseWhole(argv[3], &days) || days > 3650)
            return BadUsage("gen wants a SEED and a number of DAYS");
        std::cout << qvsimcheck::GenerateScript(seed, static_cast<int>(days));
        return 0;
    }
    if (command == "judge") {
        std::string script, output;
        if (argc != 4) return BadUsage("judge wants SCRIPT and OUTPUT");
        if (!ReadFile(argv[2], &script)) return BadUsage(std::string("cannot read ") + argv[2]);
        if (!ReadFile(argv[3], &output)) return BadUsage(std::string("cannot read ") + argv[3]);
        const qvsimcheck::Verdict verdict = qvsimcheck::Judge(script, output);
        return PrintVerdict(verdict.violations, verdict);
    }

    // `gen` and `judge` have returned by now, so the loop below serves the commands that run
    // qvsim.
    qvsimcheck::CampaignOptions options;
    std::string scriptPath;
    std::optional<uint64_t> schedule;
    // An option with a value falls through to the `++i` at the end, which steps over that value;
    // an argument that stands alone must `continue` instead. A value that fails a test inside a
    // condition, as in "--days 0", matches no branch and ends as a bad argument.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        unsigned long long a, b;
        if (arg == "--qvsim" && hasValue) {
            options.qvsim = value;
        } else if (arg == "--seeds" && hasValue) {
            const size_t dash = value.find('-');
            if (dash == std::string::npos) {
                // A single seed is a range of one: "7" runs 7 to 7.
                if (!ParseWhole(value, &a)) return BadUsage("--seeds wants A-B");
                b = a;
            } else if (!ParseWhole(value.substr(0, dash), &a) || !ParseWhole(value.substr(dash + 1), &b) || b < a) {
                return BadUsage("--seeds wants A-B with A <= B");
            }
            options.firstSeed = a;
            options.lastSeed = b;
        } else if (arg == "--days" && hasValue && ParseWhole(value, &a) && a >= 1 && a <= 3650) {
            options.days = static_cast<int>(a);
        } else if (arg == "--jobs" && hasValue && ParseWhole(value, &a) && a >= 1 && a <= 1024) {
            options.jobs = static_cast<int>(a);
        } else if (arg == "--timeout" && hasValue && ParseWhole(value, &a) && a >= 1) {
            options.timeoutSeconds = static_cast<int>(a);
        } else if (arg == "--shard" && hasValue) {
            const size_t slash = value.find('/');
            // K counts from 1, so "1/4" to "4/4" are the shards of four. As `a` must be at least 1
            // and at most `b`, N cannot be 0.
            if (slash == std::string::npos || !ParseWhole(value.substr(0, slash), &a) ||
                !ParseWhole(value.substr(slash + 1), &b) || a < 1 || a > b)
                return BadUsage("--shard wants K/N with 1 <= K <= N");
            options.shardIndex = static_cast<int>(a);
            options.shardCount = static_cast<int>(b);
        } else if (arg == "--junit" && hasValue) {
            options.junitPath = value;
        } else if (arg == "--found" && hasValue) {
            options.foundDir = value;
        } else if (arg == "--expected" && hasValue) {
            options.expectedFailures = value;
        } else if (arg == "--schedules" && command == "campaign") {
            options.schedules = true;
            // Without this the `++i` below would swallow the next argument.
            continue;
        } else if (arg == "--schedule" && command == "check" && hasValue && ParseWhole(value, &a) && value.size() <= 19) {
            schedule = a;
        } else if (command == "check" && scriptPath.empty() && arg[0] != '-') {
            scriptPath = arg;
            continue;
        } else {
            return BadUsage("bad argument " + arg);
        }
        ++i;
    }
    // An unknown command comes this far as well, and is named as unknown only once its arguments
    // have passed and a qvsim path is given.
    if (options.qvsim.empty()) return BadUsage("--qvsim PATH is needed");
    if (command == "check") {
        std::string script;
        if (scriptPath.empty()) return BadUsage("check wants a SCRIPT");
        if (!ReadFile(scriptPath, &script)) return BadUsage("cannot read " + scriptPath);
        // Done after the read because the script's own head is searched; a seed from the command
        // line wins.
        if (!schedule) schedule = qvsimcheck::ScheduleOfScript(script);
        const qvsimcheck::CheckResult result =
            qvsimcheck::CheckScript(options.qvsim, script, options.timeoutSeconds, true, schedule);
        return PrintVerdict(result.violations, result.verdict);
    }
    if (command == "campaign") return qvsimcheck::RunCampaign(options);
    return BadUsage("unknown command " + command);
}
