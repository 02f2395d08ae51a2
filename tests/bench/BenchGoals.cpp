/*
 * Judges the collected benchmark runs against a fixed table of goals and prints one line for each.
 * A ratio goal divides one measured figure by another; a limit goal scales a single figure and
 * compares it with a bound. Both look up their figures by benchmark name, and a goal whose figures
 * are missing is reported as not measured while the rest go on. The verdict exists only as text in
 * the stream: nothing is returned to the caller.
 */
#include "bench/BenchGoals.h"

#include <cstdio>
#include <vector>

namespace qvbench {

namespace {

// Both figures are printed with the one unit, so they must be measured in the same one. The aim is
// only printed beside the goal and plays no part in the verdict.
struct RatioGoal {
    const char* title;
    const char* numeratorLabel;
    Figure numerator;
    const char* denominatorLabel;
    Figure denominator;
    const char* unit;
    double within;    // the goal: numerator / denominator at most this
    const char* aim;  // a further aim, or ""
};

// The figure is multiplied by the scale before it meets the limit: 1,500 ns with a scale of 1e-3
// is 1.5 us, which is under a limit of 2.
struct LimitGoal {
    const char* title;
    Figure figure;
    double scale;  // from the figure to the unit printed
    const char* unit;
    double limit;  // the goal: under this, in that unit
};

const std::vector<RatioGoal>& RatioGoals() {
    // Built on the first call and kept, so the reference stays valid. The entries are printed in
    // this order, and each benchmark and counter name must match the collected run's spelling
    // exactly, or the goal shows as not measured.
    static const std::vector<RatioGoal> goals = {
        {"idle day of a one-second timer", "handset", {"BM_IdleDayOfOneSecondTimer", "", "messages"},
         "bare min-heap loop", {"BM_IdleDayOfBareMinHeapLoop", "", "messages"}, "ns/message", 10, "aim 3x"},
        {"ten busy years, last year against first", "year 10", {"BM_TenBusyYears", "last_year_ns", ""}, "year 1",
         {"BM_TenBusyYears", "first_year_ns", ""}, "ns", 1.1, ""},
        {"a daily alarm nobody answers, second year against first", "year 2",
         {"BM_UnansweredDailyAlarmYears", "second_year_ns", ""}, "year 1",
         {"BM_UnansweredDailyAlarmYears", "first_year_ns", ""}, "ns", 1.1, ""},
        {"a day of alarms nobody answers, per alarm, 10,000 against 100", "10,000 alarms",
         {"BM_DayOfUnansweredAlarms/10000", "day_ns", "alarms"}, "100 alarms",
         {"BM_DayOfUnansweredAlarms/100", "day_ns", "alarms"}, "ns/alarm", 1.2, ""},
        {"load + evaluation per alarm, 10,000 alarms against 100", "10,000 alarms",
         {"BM_ReloadAndCheckAlarms/10000", "", "alarms"}, "100 alarms", {"BM_ReloadAndCheckAlarms/100", "", "alarms"},
         "ns/alarm", 1.2, ""},
        {"a served second of 50,000 keys that changes one at each of 50 steps, against one save", "the second",
         {"BM_ServedSecondOfChangingSteps", "second_ns", ""}, "one save",
         {"BM_ServedSecondOfChangingSteps", "save_ns", ""}, "ns", 1.5, ""},
        {"a served page's look at the phone beyond a copy of its text, 3,000 bubbles left on the screen against 30",
         "3,000 bubbles", {"BM_LookWithBubblesLeft/3000", "beyond_copy_ns", ""}, "30 bubbles",
         {"BM_LookWithBubblesLeft/30", "beyond_copy_ns", ""}, "ns/look", 2, ""},
        {"key event through the installed hook procedure against a bare CallNextHookEx pass (time)", "action hook",
         {"BM_JournalRecordProcAlone/0", "", ""}, "bare pass", {"BM_BareCallNextHookExPass", "", ""}, "ns/event", 15,
         "instructions: scripts/bench.sh"},
    };
    return goals;
}

const std::vector<LimitGoal>& LimitGoals() {
    // Time taken straight from a run is in nanoseconds, hence the 1e-3 for microseconds. The
    // figures read from counters are already in the printed unit and use a scale of 1.
    static const std::vector<LimitGoal> goals = {
        {"key event end to end through the handset and the installed hook, CPU time",
         {"BM_KeyEventThroughTheActionHook", "", ""}, 1e-3, "us", 2},
        {"key event end to end through the handset and the installed hook, wall time",
         {"BM_KeyEventThroughTheActionHook", "", "", true}, 1e-3, "us", 2},
        {"busy year through qvsim, CPU time", {"BM_BusyYearThroughQvsim", "cpu_s", ""}, 1, "s", 1},
        {"busy year through qvsim, wall time", {"BM_BusyYearThroughQvsim", "wall_s", ""}, 1, "s", 1},
        {"busy year through qvsim, peak memory", {"BM_BusyYearThroughQvsim", "peak_mib", ""}, 1, "MiB", 20},
    };
    return goals;
}

// The run of that benchmark: its name, optionally followed by '/' suffixes
// Google Benchmark adds (process_time, real_time, iterations).
const CollectedRun* Find(const std::map<std::string, CollectedRun>& runs, const std::string& name) {
    // A digit right after the slash is an argument, not an added suffix, and so names a different
    // benchmark. "BM_X" matches "BM_X/process_time" but not "BM_X/100/process_time", and
    // "BM_X/100" does not match "BM_X/10000" because a slash must follow the name. The map is
    // sorted, so an exact name is found before its suffixed forms.
    for (auto& [runName, run] : runs)
        if (runName == name || (runName.compare(0, name.size() + 1, name + "/") == 0 &&
                                 runName.find_first_of("0123456789", name.size() + 1) != name.size() + 1))
            return &run;
    return nullptr;
}

bool Value(const std::map<std::string, CollectedRun>& runs, const Figure& figure, double* value) {
    const CollectedRun* run = Find(runs, figure.benchmark);
    if (run == nullptr) return false;
    // Without a counter name the figure is the run's time per iteration. The wall flag matters
    // only here; a named counter is taken as it is.
    if (figure.counter.empty()) {
        *value = figure.wall ? run->realNsPerIteration : run->cpuNsPerIteration;
    } else {
        auto it = run->counters.find(figure.counter);
        if (it == run->counters.end()) return false;
        *value = it->second;
    }
    // Turns a total into a cost per item: 5,000 ns with a counter of 100 messages gives 50 ns a
    // message. A zero count makes the figure unavailable instead of dividing by it. The output may
    // already have been written by then, so callers must ignore it when the result is false.
    if (!figure.perCounter.empty()) {
        auto it = run->counters.find(figure.perCounter);
        if (it == run->counters.end() || it->second == 0) return false;
        *value /= it->second;
    }
    return true;
}

std::string Number(double value) {
    char text[32];
    // Keeps about three significant digits: 123.4 prints as 123, 12.34 as 12.3 and 1.234 as 1.23.
    // The format is chosen before rounding, so 9.999 prints as 10.00.
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

}  // namespace

void PrintGoals(const std::map<std::string, CollectedRun>& runs, std::ostream& out) {
    out << "\nGoals (CPU time of the whole process unless a line says wall time; both sides of a ratio measured in this run):\n";
    for (const RatioGoal& goal : RatioGoals()) {
        double numerator = 0, denominator = 0;
        // The zero test comes last, once both figures have been read, and keeps the division below
        // from producing an infinity or a NaN.
        if (!Value(runs, goal.numerator, &numerator) || !Value(runs, goal.denominator, &denominator) ||
            denominator == 0) {
            out << "RATIO " << goal.title << ": not measured in this run\n";
            continue;
        }
        // The verdict uses this unrounded ratio, so 1.104 against a goal of 1.1 prints as 1.10x
        // within 1.10x and still says NOT met. A ratio exactly at the goal is met.
        const double ratio = numerator / denominator;
        out << "RATIO " << goal.title << ": " << goal.numeratorLabel << " " << Number(numerator) << " " << goal.unit
            << " vs " << goal.denominatorLabel << " " << Number(denominator) << " " << goal.unit << " = "
            << Number(ratio) << "x (goal within " << Number(goal.within) << "x" << (goal.aim[0] ? ", " : "")
            << goal.aim << ": " << (ratio <= goal.within ? "met" : "NOT met") << ")\n";
    }
    for (const LimitGoal& goal : LimitGoals()) {
        double value = 0;
        if (!Value(runs, goal.figure, &value)) {
            out << "LIMIT " << goal.title << ": not measured in this run\n";
            continue;
        }
        // Scaled first, since the limit is in the printed unit. Unlike a ratio, a value exactly at
        // its limit is not met.
        value *= goal.scale;
        out << "LIMIT " << goal.title << ": " << Number(value) << " " << goal.unit << " (goal under "
            << Number(goal.limit) << " " << goal.unit << ": " << (value < goal.limit ? "met" : "NOT met") << ")\n";
    }
}

}  // namespace qvbench
