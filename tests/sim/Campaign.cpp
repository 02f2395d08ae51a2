/*
 * Plays generated scripts through the qvsim program on several threads and turns how each run
 * ended and what it printed into violations. A seed whose violations are not all listed as
 * expected has its script shrunk by repeated runs and, when a directory is given, is written there
 * as a reproducer with its expectations and a head comment. The threads share a counter of the
 * next seed, the options and the list of expected failures, and each fills its own slot of the
 * results. Totals, the printed report and the JUnit file are made from those slots once the
 * threads have been joined.
 */
#include "Campaign.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "Generator.h"
#include "ScriptText.h"
#include "StepMarker.h"
#include "support/Child.h"

namespace qvsimcheck {

namespace {

// Walks back one newline more than the lines asked for, since the first one found is usually the
// one closing the text: for "a\nb\nc\n" and 1 it finds the newlines at 5 and 3 and returns "c\n".
// Text without a closing newline gives one line more.
std::string Tail(const std::string& text, size_t lines) {
    size_t pos = text.size();
    for (size_t n = 0; n <= lines; ++n) {
        // At 0 there is nothing left to search, and pos - 1 would wrap round to the largest size_t
        // and start again from the end of the text.
        if (pos == 0) return text;
        pos = text.rfind('\n', pos - 1);
        if (pos == std::string::npos) return text;
    }
    return text.substr(pos + 1);
}

// Goes by the text on stderr alone, so a report counts even when the process ended with status 0.
bool HasSanitizerReport(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos || err.find("LeakSanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos || err.find("UndefinedBehaviorSanitizer") != std::string::npos;
}

// How one run of qvsim ended, as violations.
void JudgeEnding(const ChildResult& run, std::vector<Violation>* violations) {
    // The order counts: MakeReproducer shrinks for the first violation of the list, so a crash
    // that also left a sanitizer report is shrunk as "crash".
    if (run.timedOut) violations->push_back({"hang", "qvsim did not finish in time"});
    if (run.signal != 0)
        violations->push_back({"crash", "qvsim ended by signal " + std::to_string(run.signal) + "\n" + Tail(run.err, 20)});
    if (HasSanitizerReport(run.err)) violations->push_back({"sanitizer", Tail(run.err, 40)});
    // A bad exit status is a finding of its own only when neither a timeout nor a signal already
    // accounts for the ending.
    if (!run.timedOut && run.signal == 0 && run.exitCode != 0)
        violations->push_back({"exit-status", "qvsim exited with " + std::to_string(run.exitCode) + "\n" + Tail(run.err, 10)});
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned, because with a signed char the bytes of UTF-8 text from
    // 0x80 up would be negative and fall under the test for control characters.
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // XML 1.0 does not admit most control characters even when escaped, so they become
            // spaces; newline and tab stay.
            if (c < 0x20 && c != '\n' && c != '\t') out += ' ';
            else out += static_cast<char>(c);
        }
    }
    return out;
}

// qvsim's command line for one script, under the schedule when there is one.
std::vector<std::string> QvsimCommand(const std::string& qvsim, const std::string& scriptPath,
                                      std::optional<uint64_t> schedule) {
    if (!schedule) return {qvsim, scriptPath};
    return {qvsim, "--schedule", std::to_string(*schedule), scriptPath};
}

// The figures of qvsim's "qvsim: schedule SEED: N switch points, H hand-overs,
// P priority changes" line.
ScheduleFigures ReadScheduleFigures(const std::string& err) {
    ScheduleFigures figures;
    // Takes the last such line of stderr. When it is absent, or does not give all four numbers,
    // the figures stay as ScheduleFigures sets them up.
    const size_t at = err.rfind("qvsim: schedule ");
    if (at == std::string::npos) return figures;
    unsigned long long seed = 0, points = 0, handOvers = 0, changes = 0;
    if (std::sscanf(err.c_str() + at, "qvsim: schedule %llu: %llu switch points, %llu hand-overs, %llu priority changes",
                    &seed, &points, &handOvers, &changes) == 4) {
        figures.switchPoints = points;
        figures.handOvers = handOvers;
        figures.priorityChanges = changes;
    }
    return figures;
}

// MakeReproducer writes this head and ScheduleOfScript looks for it at the start of a line, with
// nothing but digits after it; a change here makes the schedule of reproducers already written
// unreadable.
constexpr const char* kScheduleHead = "# Schedule: --schedule ";

// Compares the invariant's name and not its message or step, so a smaller script counts as
// breaking the same thing even when it does so elsewhere.
bool Breaks(const CheckResult& result, const std::string& invariant) {
    return std::any_of(result.violations.begin(), result.violations.end(),
                       [&invariant](const Violation& v) { return v.invariant == invariant; });
}

// A script cut into pieces the shrinker may drop: the lines of each command
// with the marker before it, and the comment lines that open the days.
struct Piece {
    // One command or comment line with its newline, after any marker lines that stood before it;
    // the last line is therefore the command itself.
    std::string text;
    bool opensDay = false;
    bool isFinal = false;
};

// Marker lines wait in `pending` until the next other line and join its piece, so that dropping a
// command drops its marker too and no step number passes to the next command. Markers at the very
// end, with no line after them, are left out.
std::vector<Piece> CutIntoPieces(const std::string& script) {
    std::vector<Piece> pieces;
    std::string pending;
    for (const std::string& line : SplitLines(script)) {
        if (line.rfind(kMarkerSetPrefix, 0) == 0 || line == kMarkerShow) {
            pending += line + "\n";
            continue;
        }
        Piece piece;
        piece.text = pending + line + "\n";
        piece.opensDay = line.rfind("# day ", 0) == 0;
        pending.clear();
        pieces.push_back(piece);
    }
    return pieces;
}

// `keep` has one entry for each piece. The pieces are joined in their first order, so a trial can
// leave commands out but never move them.
std::string Join(const std::vector<Piece>& pieces, const std::vector<bool>& keep) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (keep[i]) text += pieces[i].text;
    return text;
}

// Seconds of a "wait Ns" line, or -1 for any other line.
long long WaitSeconds(const std::string& line) {
    // The shortest match, "wait 5s", has 7 characters. For "wait 90s", 8 long, the number is the 2
    // characters from index 5, "90". The digits-only test keeps other units and fractions out of
    // stoll.
    if (line.rfind("wait ", 0) != 0 || line.size() < 7 || line.back() != 's') return -1;
    const std::string number = line.substr(5, line.size() - 6);
    if (number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(number);
}

// Runs of "wait Ns" commands (each after its marker) made into one wait.
std::string MergeWaits(const std::string& script) {
    std::vector<Piece> pieces = CutIntoPieces(script);
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::vector<std::string> lines = SplitLines(pieces[i].text);
        // The last line of a piece is its command, the lines before it are markers. A comment
        // piece gives -1 too, so it ends a run of waits.
        long long total = WaitSeconds(lines.back());
        if (total < 0) {
            text += pieces[i].text;
            continue;
        }
        size_t j = i + 1;
        for (; j < pieces.size(); ++j) {
            const long long more = WaitSeconds(SplitLines(pieces[j].text).back());
            if (more < 0) break;
            total += more;
        }
        // The merged wait keeps the marker of the first wait; those of the others go with their
        // commands. Waits of 60s and 30s become the first one's marker and "wait 90s".
        for (size_t k = 0; k + 1 < lines.size(); ++k) text += lines[k] + "\n";
        text += "wait " + std::to_string(total) + "s\n";
        // j is the first piece that is not part of the run, and the loop's own ++i moves on to it.
        i = j - 1;
    }
    return text;
}

// What one seed came to. The thread that takes the seed fills it in, and the main thread reads it
// after the join.
struct SeedResult {
    uint64_t seed = 0;
    bool failed = false;
    bool expected = false;  // listed as failing for now
    std::vector<Violation> violations;
    // The path of the file written, not its text; empty when none was written.
    std::string reproducer;
    double seconds = 0;
    long simulatedMinutes = 0;
    Verdict verdict;
    ScheduleFigures schedule;
};

// Each line is a seed and an invariant, and several lines for one seed add up. Words after the
// second are ignored, as is a line that does not start with a number and a name. No path, or a
// file that cannot be opened, means no failure is expected.
std::map<uint64_t, std::set<std::string>> ReadExpectedFailures(const std::string& path) {
    std::map<uint64_t, std::set<std::string>> expected;
    if (path.empty()) return expected;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        uint64_t seed;
        std::string invariant;
        if (words >> seed >> invariant) expected[seed].insert(invariant);
    }
    return expected;
}

}  // namespace

// Looks no further than the unbroken run of # lines at the top, so a blank line before the
// schedule line hides it. Anything but digits after the head gives no schedule.
std::optional<uint64_t> ScheduleOfScript(const std::string& script) {
    for (const std::string& line : SplitLines(script)) {
        if (line.empty() || line[0] != '#') break;  // the head comment ends
        if (line.rfind(kScheduleHead, 0) != 0) continue;
        const std::string seed = line.substr(std::strlen(kScheduleHead));
        if (seed.empty() || seed.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::strtoull(seed.c_str(), nullptr, 10);
    }
    return std::nullopt;
}

// Each half is the sum of its map followed by the reasons: {a: 2, b: 3} reads "5 rings (a 2, b
// 3)". An empty map leaves the brackets out and reads "0 rings".
std::string UnjudgedLine(const std::map<std::string, long>& minutes, const std::map<std::string, long>& fires) {
    // "N WHAT (reason n, reason n)"
    const auto counted = [](const std::map<std::string, long>& byReason, const std::string& what) {
        long all = 0;
        std::string reasons;
        for (const auto& [why, count] : byReason) {
            all += count;
            reasons += (reasons.empty() ? " (" : ", ") + why + " " + std::to_string(count);
        }
        return std::to_string(all) + " " + what + reasons + (reasons.empty() ? "" : ")");
    };
    return "not judged: " + counted(minutes, "alarm minutes due") + ", " + counted(fires, "rings") + "\n";
}

CheckResult CheckScript(const std::string& qvsim, const std::string& script, int timeoutSeconds, bool twice,
                        std::optional<uint64_t> schedule) {
    CheckResult result;
    TempFile file(script);
    const std::vector<std::string> command = QvsimCommand(qvsim, file.path(), schedule);
    const ChildResult first = RunChild(command, timeoutSeconds);
    JudgeEnding(first, &result.violations);
    if (schedule) result.schedule = ReadScheduleFigures(first.err);
    // The second run is made only when the first ended well, since a hang or a crash is already a
    // finding and another run would cost up to the whole timeout again.
    if (twice && result.violations.empty()) {
        const ChildResult second = RunChild(command, timeoutSeconds);
        JudgeEnding(second, &result.violations);
        // Compares standard output alone; stderr may differ between the runs without breaking
        // determinism.
        if (result.violations.empty() && second.out != first.out)
            result.violations.push_back({"determinism", "two runs of the same script printed different output"});
    }
    result.output = first.out;
    // Output cut short by a timeout or a signal would look as if later events were missing, so it
    // is not judged. After a bad exit status or a sanitizer report it still is, and the judge's
    // findings follow those on the ending.
    if (!first.timedOut && first.signal == 0) {
        result.verdict = Judge(script, first.out);
        for (const Violation& v : result.verdict.violations) result.violations.push_back(v);
    }
    return result;
}

// Greedy: `keep` starts as the whole script and takes over a trial only after a run has shown that
// it still breaks the invariant. What comes back is therefore small but not sure to be the
// smallest, and each trial costs a run of qvsim.
std::string ShrinkScript(const std::string& qvsim, const std::string& script, const std::string& invariant,
                         int timeoutSeconds, std::optional<uint64_t> schedule) {
    // Two runs have to be compared for this invariant to show at all; the others need one, which
    // halves the cost of a trial.
    const bool twice = invariant == "determinism";
    std::vector<Piece> pieces = CutIntoPieces(script);
    std::vector<bool> keep(pieces.size(), true);
    // Runs under the same schedule as the failure did, as a fault that hangs on the order of
    // threads could vanish without it.
    const auto stillBreaks = [&](const std::vector<bool>& trial) {
        return Breaks(CheckScript(qvsim, Join(pieces, trial), timeoutSeconds, twice, schedule), invariant);
    };
    const auto start = std::chrono::steady_clock::now();
    // The budget is looked at between trials, so one already running may go past the four minutes.
    // When it is used up, the smallest script found so far is returned.
    const auto inBudget = [&start] { return std::chrono::steady_clock::now() - start < std::chrono::minutes(4); };
    // Whole days, last first: a fault usually needs the days before it.
    for (size_t d = pieces.size(); d-- > 0 && inBudget();) {
        if (!pieces[d].opensDay || !keep[d]) continue;
        std::vector<bool> trial = keep;
        // A day runs from its opening comment up to the next one. Pieces before the first day are
        // not touched in this pass, only in the next.
        for (size_t i = d; i < pieces.size() && (i == d || !pieces[i].opensDay); ++i) trial[i] = false;
        if (stillBreaks(trial)) keep = trial;
    }
    // Then commands, in halving runs of neighbours.
    for (size_t run = 32; run >= 1 && inBudget(); run /= 2) {
        // Runs of 32 pieces, then 16, down to single ones: big cuts come first because each one
        // that works saves many trials later.
        for (size_t i = 0; i < pieces.size() && inBudget(); i += run) {
            std::vector<bool> trial = keep;
            bool any = false;
            for (size_t j = i; j < std::min(pieces.size(), i + run); ++j) {
                any = any || trial[j];
                trial[j] = false;
            }
            // Without this test of `any`, a stretch dropped earlier would cost a run of qvsim on a
            // script that has not changed.
            if (any && stillBreaks(trial)) keep = trial;
        }
        if (run == 1) break;
    }
    // Last, the waits left side by side become one, when it still breaks so.
    const std::string cut = Join(pieces, keep);
    // Merging changes where the steps fall, so the merged script has to prove itself by a run like
    // any other trial; otherwise the waits stay separate.
    const std::string merged = MergeWaits(cut);
    if (merged != cut && inBudget() && Breaks(CheckScript(qvsim, merged, timeoutSeconds, twice, schedule), invariant))
        return merged;
    return cut;
}

// Puts the expectations of the violated invariant behind the commands they belong to, matching
// them by the step number in the marker. An expectation that several violations of one step share
// is written once.
static std::string WithExpectations(const std::string& script, const std::vector<Violation>& violations,
                                    const std::string& invariant) {
    std::map<long, std::vector<std::string>> byStep;
    for (const Violation& v : violations) {
        // A violation with a negative step has no command to stand behind.
        if (v.invariant != invariant || v.step < 0) continue;
        std::vector<std::string>& list = byStep[v.step];
        for (const std::string& expect : v.expects)
            if (std::find(list.begin(), list.end(), expect) == list.end()) list.push_back(expect);
    }
    std::string text;
    long step = -1;
    const std::string setPrefix = kMarkerSetPrefix;
    for (const std::string& line : SplitLines(script)) {
        text += line + "\n";
        if (line.rfind(setPrefix, 0) == 0) {
            step = std::strtol(line.c_str() + setPrefix.size(), nullptr, 10);
            continue;
        }
        // Passes over what may stand between a marker and its command, keeping the step in hand
        // until the command comes.
        if (line == kMarkerShow || step < 0 || line.empty() || line[0] == '#') continue;
        // The command of the step: what must have happened follows it.
        const auto it = byStep.find(step);
        if (it != byStep.end())
            for (const std::string& expect : it->second) text += "expect " + expect + "\n";
        // The step is used up, so lines that follow without a marker of their own do not get the
        // same expectations again.
        step = -1;
    }
    return text;
}

// Needs at least one violation, and works on the first alone. It shrinks the script, checks the
// result again, adds expectations and plays it once more to learn what the head comment can say of
// it.
std::string MakeReproducer(const std::string& qvsim, const std::string& script, const std::string& origin,
                           const std::vector<Violation>& violations, int timeoutSeconds,
                           std::optional<uint64_t> schedule) {
    const std::string invariant = violations.front().invariant;
    const bool twice = invariant == "determinism";
    const std::string shrunk = ShrinkScript(qvsim, script, invariant, timeoutSeconds, schedule);
    // The first violations belong to the full script. Steps and messages have to come from the
    // shrunk one, or the expectations would name commands that are gone.
    const CheckResult again = CheckScript(qvsim, shrunk, timeoutSeconds, twice, schedule);
    // Stays as the message when the shrunk script does not show the invariant again.
    std::string message = violations.front().message;
    for (const Violation& v : again.violations)
        if (v.invariant == invariant) {
            message = v.message;
            break;
        }
    const std::string body = WithExpectations(shrunk, again.violations, invariant);
    // Played as a scenario, the reproducer must fail while the fault is there.
    TempFile file(body);
    const ChildResult played = RunChild(QvsimCommand(qvsim, file.path(), schedule), timeoutSeconds);
    // Status 1 along with this text on stderr is read as a failed expectation; any other bad
    // status counts below as qvsim failing by itself.
    const bool expectationsFail = played.exitCode == 1 && played.err.find("expect failed") != std::string::npos;
    const bool qvsimFails = played.timedOut || played.signal != 0 || HasSanitizerReport(played.err) ||
                            (played.exitCode != 0 && !expectationsFail);

    std::ostringstream head;
    head << "# Found by the randomized simulation: " << origin << ", shrunk to what still breaks it.\n"
         << "# Invariant: " << invariant << "\n";
    // Has to stay within the head comment, where ScheduleOfScript finds it when the file is
    // checked again.
    if (schedule) head << kScheduleHead << *schedule << "\n";
    // A message may span lines, as a crash does with its tail of stderr. Each line gets its own #,
    // or the script would take the rest for commands.
    std::istringstream lines(message);
    std::string messageLine;
    while (std::getline(lines, messageLine)) head << "#   " << messageLine << "\n";
    if (expectationsFail)
        head << "# Its expectations state what must have happened and fail while the fault is there;\n"
             << "# once it is mended they hold, and this file can join tests/scenarios/.\n";
    else if (qvsimFails)
        head << "# qvsim itself fails on it while the fault is there.\n";
    else if (body != shrunk)
        head << "# Careful: its expectations hold on today's phone; only the check below shows the fault.\n";
    else
        head << "# No expectation states this invariant; only the check below shows the fault.\n";
    if (schedule)
        head << "# Reproduce: build/tests/sim/qvsimcheck check THIS_FILE --qvsim build/tools/qvsim/qvsim (under the\n"
             << "# schedule above), or build/tools/qvsim/qvsim --schedule " << *schedule << " THIS_FILE\n";
    else
        head << "# Reproduce: build/tests/sim/qvsimcheck check THIS_FILE --qvsim build/tools/qvsim/qvsim\n";
    return head.str() + body;
}

int RunCampaign(const CampaignOptions& options) {
    // Both ends of the seed range belong to it, hence the 1.
    const uint64_t total = options.lastSeed - options.firstSeed + 1;
    // Shards count from 1 and the end of a slice is exclusive. With seeds 1 to 10 and 3 shards the
    // slices are 1-3, 4-6 and 7-10: multiplying before dividing spreads the remainder, and each
    // slice starts where the one before it ends.
    const uint64_t sliceFirst = options.firstSeed + total * static_cast<uint64_t>(options.shardIndex - 1) /
                                                        static_cast<uint64_t>(options.shardCount);
    const uint64_t sliceEnd = options.firstSeed + total * static_cast<uint64_t>(options.shardIndex) /
                                                      static_cast<uint64_t>(options.shardCount);
    const auto expected = ReadExpectedFailures(options.expectedFailures);
    // Sized before the threads start and not resized after, so each can write to its own slot
    // without a lock.
    std::vector<SeedResult> results(static_cast<size_t>(sliceEnd - sliceFirst));
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0 when the number is not known, which would leave no thread
    // to do the work.
    const int jobs = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const auto campaignStart = std::chrono::steady_clock::now();
    std::mutex printLock;

    const auto work = [&] {
        for (;;) {
            // The atomic step hands each index to one thread. Slow seeds hold up their own thread
            // alone, while the others go on taking the next.
            const size_t index = next++;
            if (index >= results.size()) return;
            SeedResult& result = results[index];
            result.seed = sliceFirst + index;
            const auto start = std::chrono::steady_clock::now();
            const std::string script = GenerateScript(result.seed, options.days);
            // The script's seed is the schedule's seed as well, so the seed and the number of days
            // are enough to set up the same run.
            const std::optional<uint64_t> schedule =
                options.schedules ? std::optional<uint64_t>(result.seed) : std::nullopt;
            const CheckResult check = CheckScript(options.qvsim, script, options.timeoutSeconds, true, schedule);
            result.violations = check.violations;
            result.schedule = check.schedule;
            result.verdict = check.verdict;
            result.simulatedMinutes = check.verdict.simulatedMinutes;
            result.failed = !check.violations.empty();
            if (result.failed) {
                const auto listed = expected.find(result.seed);
                // One violation that is not on the list makes the whole seed an unexpected
                // failure, even when the others are listed.
                result.expected = listed != expected.end() &&
                                  std::all_of(check.violations.begin(), check.violations.end(), [&](const Violation& v) {
                                      return listed->second.count(v.invariant) > 0;
                                  });
                // Shrinking can take minutes, so it is spent on unexpected failures alone, and
                // only when there is a directory to write to.
                if (!options.foundDir.empty() && !result.expected) {
                    const std::string invariant = check.violations.front().invariant;
                    const std::string origin = "seed " + std::to_string(result.seed) + ", " +
                                               std::to_string(options.days) + " days" +
                                               (schedule ? " under its schedule" : "");
                    const std::string text = MakeReproducer(options.qvsim, script, origin, check.violations,
                                                            options.timeoutSeconds, schedule);
                    std::error_code ignored;
                    std::filesystem::create_directories(options.foundDir, ignored);
                    result.reproducer = options.foundDir + "/seed-" + std::to_string(result.seed) +
                                        (schedule ? "-scheduled-" : "-") + invariant + ".qv";
                    std::ofstream(result.reproducer) << text;
                }
            }
            // Includes the time spent shrinking, so a failing seed can show far more than its
            // plain runs took.
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (result.failed) {
                // Keeps the lines of two threads from mixing in the output.
                std::lock_guard<std::mutex> lock(printLock);
                std::cout << "seed " << result.seed << (result.expected ? " failed (expected for now): " : " FAILED: ")
                          << result.violations.front().invariant << ": " << result.violations.front().message << "\n"
                          << std::flush;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i) threads.emplace_back(work);
    for (std::thread& thread : threads) thread.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - campaignStart).count();

    // The threads are joined by now, so the slots can be read without a lock.
    ScheduleFigures schedules;
    for (const SeedResult& r : results) {
        schedules.switchPoints += r.schedule.switchPoints;
        schedules.handOvers += r.schedule.handOvers;
        schedules.priorityChanges += r.schedule.priorityChanges;
    }
    std::map<std::string, long> stretches, unjudgedMinutes, unjudgedFires;
    std::map<std::string, long> alertRules;
    long failures = 0, expectedFailures = 0, rings = 0, notices = 0, snoozes = 0, quietEnds = 0, sounds = 0, soundStarts = 0, snoozeBreaks = 0, faultRings = 0, minutes = 0;
    for (const SeedResult& r : results) {
        if (r.failed && !r.expected) ++failures;
        if (r.failed && r.expected) ++expectedFailures;
        rings += r.verdict.judgedRings;
        notices += r.verdict.judgedNotices;
        snoozes += r.verdict.judgedSnoozes;
        quietEnds += r.verdict.judgedQuietEnds;
        sounds += r.verdict.judgedSounds;
        soundStarts += r.verdict.judgedSoundStarts;
        snoozeBreaks += r.verdict.judgedSnoozeBreaks;
        faultRings += r.verdict.judgedRingsUnderFaults;
        for (const auto& [call, count] : r.verdict.judgedStretches) stretches[call] += count;
        for (const auto& [why, count] : r.verdict.unjudgedMinutes) unjudgedMinutes[why] += count;
        for (const auto& [why, count] : r.verdict.unjudgedFires) unjudgedFires[why] += count;
        for (const auto& [rule, count] : r.verdict.judgedAlertRules) alertRules[rule] += count;
        minutes += r.simulatedMinutes;
    }
    // snprintf cuts the line off at the size of the buffer rather than writing past it.
    char line[512];
    std::snprintf(line, sizeof line,
                  "seeds run: %zu (%llu-%llu, shard %d/%d), simulated days: %.1f, %d jobs, %.1f s, %.2f seeds/s, %.1f "
                  "simulated days/s\n",
                  results.size(), static_cast<unsigned long long>(sliceFirst),
                  static_cast<unsigned long long>(sliceEnd - 1), options.shardIndex, options.shardCount,
                  minutes / 1440.0, jobs, wall, wall > 0 ? results.size() / wall : 0.0,
                  wall > 0 ? minutes / 1440.0 / wall : 0.0);
    std::cout << line;
    std::cout << "judged: " << rings << " alarm minutes (" << faultRings << " of them under a failed call), " << notices << " memorial-day notices, " << snoozes
              << " snooze showings, " << snoozeBreaks << " snooze timers across a clock set, zone change or restart, "
              << quietEnds << " quiet ends held to the boot's resources, " << sounds
              << " alert sounds held to their length and \"RingPlaying\", " << soundStarts
              << " sound starts held to their type\n";
    std::string alertText;
    for (const auto& [rule, count] : alertRules) alertText += (alertText.empty() ? "" : ", ") + std::to_string(count) + " " + rule;
    if (!alertText.empty()) std::cout << "alert rules judged: " << alertText << "\n";
    if (options.schedules)
        std::cout << "schedules: " << results.size() << " lives each under its own seed's schedule, "
                  << schedules.switchPoints << " switch points, " << schedules.handOvers << " hand-overs, "
                  << schedules.priorityChanges << " priority changes\n";
    long allStretches = 0;
    std::string stretchText;
    for (const auto& [call, count] : stretches) {
        allStretches += count;
        stretchText += " " + call + " " + std::to_string(count);
    }
    std::cout << "stretches of failures of one call judged: " << allStretches << ";" << stretchText << "\n";
    std::cout << UnjudgedLine(unjudgedMinutes, unjudgedFires);
    std::cout << "failures: " << failures;
    if (expectedFailures) std::cout << " (and " << expectedFailures << " expected for now)";
    std::cout << "\n";
    for (const SeedResult& r : results) {
        if (!r.failed || r.expected) continue;
        std::cout << "  seed " << r.seed << ": ";
        // The set names each invariant once, in alphabetical order, however many violations it
        // had.
        std::set<std::string> names;
        for (const Violation& v : r.violations) names.insert(v.invariant);
        bool first = true;
        for (const std::string& name : names) {
            std::cout << (first ? "" : ", ") << name;
            first = false;
        }
        if (!r.reproducer.empty()) std::cout << " -> " << r.reproducer;
        std::cout << "\n";
    }
    // The slots are in seed order, so seed - sliceFirst is the index. The range test comes first
    // because the list may hold seeds of other shards, which have no slot here. This is a hint and
    // leaves the exit status alone.
    for (const auto& [seed, names] : expected)
        if (seed >= sliceFirst && seed < sliceEnd && !results[seed - sliceFirst].failed)
            std::cout << "  seed " << seed << " is listed as expected to fail but passes: take it off the list\n";

    // Expected failures are written as skipped tests, so a reader of the JUnit file does not count
    // them as failed.
    if (!options.junitPath.empty()) {
        std::ofstream xml(options.junitPath);
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
            << "  <testsuite name=\"qvsim-sim shard " << options.shardIndex << " of " << options.shardCount
            << "\" tests=\"" << results.size() << "\" failures=\"" << failures << "\" skipped=\"" << expectedFailures
            << "\" time=\"" << wall << "\">\n";
        for (const SeedResult& r : results) {
            xml << "    <testcase classname=\"sim\" name=\"seed " << r.seed << "\" time=\"" << r.seconds << "\"";
            if (!r.failed) {
                xml << "/>\n";
                continue;
            }
            xml << ">\n";
            std::string body;
            for (const Violation& v : r.violations) body += v.invariant + ": " + v.message + "\n";
            if (!r.reproducer.empty()) body += "reproducer: " + r.reproducer + "\n";
            if (r.expected)
                xml << "      <skipped message=\"expected to fail for now\">" << XmlEscape(body) << "</skipped>\n";
            else
                xml << "      <failure message=\"" << XmlEscape(r.violations.front().invariant) << "\">" << XmlEscape(body)
                    << "</failure>\n";
            xml << "    </testcase>\n";
        }
        xml << "  </testsuite>\n</testsuites>\n";
    }
    // Expected failures do not turn the status to 1; one unexpected failure does.
    return failures == 0 ? 0 : 1;
}

}  // namespace qvsimcheck
