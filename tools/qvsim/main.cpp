// qvsim: plays a scenario script against the service on a simulated handset,
// or takes the same commands at a prompt, and prints what happens.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Handset.h"
#include "RealtimeInput.h"
#if QV_HAS_READLINE
#include "ReadlineInput.h"
#endif
#include "Session.h"
#include "StateKeeper.h"
#include "kernel/Scheduler.h"
#include "serve/ServeMain.h"

#ifndef QV_VERSION
// Has to be a string literal: --version and the greeting paste it together with the literals on
// either side of it.
#define QV_VERSION "unknown"
#endif

namespace {

// What the command line asked for.
struct MainOptions {
    // Plain flags are set straight in here. Options with a value are kept as text below, and main
    // checks them once the whole command line has been read.
    qvsim::SessionOptions session;
    std::string scriptPath;  // empty or "-": standard input
    // Each value as given; none: the option was not given.
    std::optional<std::string> statePath;    // --state FILE; none: the phone forgets
    std::optional<std::string> serveAt;      // --serve's [ADDR:]PORT; none: no page
    std::optional<std::string> schedule;     // --schedule's SEED; none: today's order
    std::optional<std::string> filesFolder;  // --files DIR
};

// One option. Adding one: a row here; valueName non-null when it takes a
// value (as --opt VALUE or --opt=VALUE).
struct OptionRow {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* help;
    // Cannot report a failure, so a row only stores its value and main does the checking. A lambda
    // without captures converts to this plain pointer, which lets the table be constexpr.
    void (*apply)(MainOptions& options, const std::string& value);
};

// Usage prints the rows in this order. Giving an option twice runs apply twice, so the last value
// wins.
constexpr OptionRow kOptionRows[] = {
    {"--realtime", nullptr,
     "the handset's clock runs no faster than the wall clock, and runs on while qvsim waits for input",
     [](MainOptions& options, const std::string&) { options.session.realtime = true; }},
    {"--events", nullptr, "print only the handset's @ events of its lines (not the service's trace)",
     [](MainOptions& options, const std::string&) { options.session.eventsOnly = true; }},
    {"--echo", nullptr, "print each command as + COMMAND before it runs",
     [](MainOptions& options, const std::string&) { options.session.echo = true; }},
    {"--summary", nullptr, "at the end, print a line for each expectation met",
     [](MainOptions& options, const std::string&) { options.session.summary = true; }},
    {"--threads", nullptr,
     "precede each of the handset's lines with [PID.TID], the process and thread that printed it ([0.0]: the "
     "handset itself)",
     [](MainOptions& options, const std::string&) { options.session.threadTags = true; }},
    {"--schedule", "SEED",
     "the simulated threads run in an order drawn from SEED (a whole number): each gets a random priority, "
     "and at every platform call the run may go to a ready thread of higher priority, with a few priority "
     "changes a run; the same SEED gives the same output. At the end, standard error gets a line of the "
     "schedule's figures",
     [](MainOptions& options, const std::string& value) { options.schedule = value; }},
    {"--state", "FILE",
     "the phone remembers: load FILE (when it exists) and switch the phone on; save FILE at the end, and with "
     "--realtime or --serve after every change (docs/state-format.md)",
     [](MainOptions& options, const std::string& value) { options.statePath = value; }},
    {"--serve", "[ADDR:]PORT",
     "plays SCRIPT, then shows the phone as a web page at http://ADDR:PORT/ with its clock running "
     "(ADDR 127.0.0.1 unless named, PORT 0 a free one); the first line printed is the address",
     [](MainOptions& options, const std::string& value) { options.serveAt = value; }},
    {"--files", "DIR",
     "reg export and reg import reach files inside DIR only (names are taken inside it); a served phone "
     "reaches no file on this computer without it",
     [](MainOptions& options, const std::string& value) { options.filesFolder = value; }},
};

// The option list comes from kOptionRows, so a new row shows up here by itself. The entries for
// --version, --help and -- are written by hand, because main matches those before it looks in the
// table.
std::string Usage() {
    std::string usage = "usage: qvsim [OPTION]... [SCRIPT|-]\n"
                        "  Plays SCRIPT (or standard input, also named -) against the service on a simulated\n"
                        "  handset. A terminal gets a prompt; type help there for the commands.\n";
    for (const OptionRow& row : kOptionRows) {
        std::string head = row.name;
        if (row.valueName) head += std::string(" ") + row.valueName;
        usage += "  " + head + "\n      " + row.help + "\n";
    }
    usage += "  --version\n      print the version and end\n"
             "  -h, --help\n      print this and end\n"
             "  --\n      end of options: the next argument is the script, even if it starts with -\n"
             "  Errors and failed expectations go to standard error as FILE:LINE: message.\n"
             "  Exit status: 0 all ran and every expect was met; 1 an expect failed or the phone\n"
             "  was not as a command assumed; 2 a bad command, argument, script or usage.\n";
    return usage;
}

// Prints and returns the status instead of exiting, so that main can end with `return
// BadUsage(...)` and its locals are still destroyed.
int BadUsage(const std::string& why) {
    std::cerr << "qvsim: " << why << '\n' << "Try 'qvsim --help' for more.\n";
    return qvsim::kExitBadCommand;
}

// Only a whole name matches: --real does not find --realtime. main cuts off "=VALUE" before it
// asks, and nullptr means an unknown option.
const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptionRows)
        if (name == row.name) return &row;
    return nullptr;
}

// Opens the script; false, with why, when it cannot be read as one.
bool OpenScript(const std::string& path, std::ifstream* script, std::string* why) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    // On some platforms a folder opens like a file and fails only when it is read, which would
    // look like an empty script. It is turned away here with a clear message.
    if (S_ISDIR(info.st_mode)) {
        *why = "is a folder, not a script";
        return false;
    }
    script->open(path, std::ios::binary);
    // A failed stream open is not bound to set errno. When it is 0, EACCES is used so that the
    // message does not read as a success.
    if (!*script) {
        *why = std::strerror(errno ? errno : EACCES);
        return false;
    }
    return true;
}

// Takes decimal digits only. strtoull alone would also accept leading spaces and a sign, and would
// turn "-1" into 18446744073709551615. That largest value has 20 digits, hence the length limit;
// 99999999999999999999 also has 20 and is caught by the range check below.
bool ParseScheduleSeed(const std::string& text, uint64_t* seed) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull leaves errno alone on success, so an old ERANGE would refuse a good seed. The
    // returned value cannot tell either, since the largest one is also a legal seed.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *seed = value;
    return true;
}

// The figures of a run under --schedule, for whoever runs many of them.
void ReportSchedule(std::ostream& err, handset::Handset& handset) {
    const handset::ThreadSchedule* schedule = handset.scheduler().Schedule();
    if (schedule == nullptr) return;
    err << "qvsim: schedule " << schedule->Seed() << ": " << schedule->SwitchPoints() << " switch points, "
        << schedule->HandOvers() << " hand-overs, " << schedule->PriorityChanges() << " priority changes\n";
}

// True for `qvsim < script`; false for a pipe or a terminal, and also when fstat fails.
bool StandardInputIsAFile() {
    struct stat info{};
    return fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Every usage error is found before the state file is touched, so a bad command line neither locks
// nor writes it.
int main(int argc, char** argv) {
    MainOptions options;
    bool haveScript = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is too short to be an option and falls through as the script name, as does
        // everything after "--".
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            // Acts as soon as it is reached: `--help --bogus` prints the help, while `--bogus
            // --help` is a usage error.
            if (arg == "--help" || arg == "-h") {
                std::cout << Usage();
                return qvsim::kExitOk;
            }
            if (arg == "--version") {
                std::cout << "qvsim " QV_VERSION "\n"
                             "(the version of qvsim and the simulated handset; the service names its own in the\n"
                             "first line of its trace: \"Quorvale alarm service, version ...\")\n";
                return qvsim::kExitOk;
            }
            // Split at the first '=' only, so --state=a=b gives the value "a=b". Without one, find
            // returns npos and substr takes the whole argument.
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const OptionRow* row = FindOption(name);
            if (!row) return BadUsage("unknown option " + name);
            std::string value;
            if (row->valueName) {
                if (equals != std::string::npos) {
                    value = arg.substr(equals + 1);
                } else if (i + 1 < argc) {
                    // The next argument is the value whatever it looks like: `--state --echo`
                    // names a file called "--echo". Moving i on keeps the loop from reading it
                    // again.
                    value = argv[++i];
                } else {
                    return BadUsage(name + " wants " + row->valueName);
                }
            } else if (equals != std::string::npos) {
                return BadUsage(name + " takes no value");
            }
            row->apply(options, value);
            continue;
        }
        // A flag of its own, because an empty argument counts as a script too although it leaves
        // scriptPath empty.
        if (haveScript) return BadUsage("one script at most");
        options.scriptPath = arg;
        haveScript = true;
    }

    const bool fromStandardInput = options.scriptPath.empty() || options.scriptPath == "-";
    std::ifstream script;
    if (!fromStandardInput) {
        std::string why;
        if (!OpenScript(options.scriptPath, &script, &why)) {
            std::cerr << "qvsim: " << options.scriptPath << ": " << why << '\n';
            return qvsim::kExitBadCommand;
        }
        options.session.scriptName = options.scriptPath;
    }

    // An empty value (--files=) names nothing.
    if (options.statePath && options.statePath->empty()) return BadUsage("--state wants FILE");
    if (options.serveAt && options.serveAt->empty()) return BadUsage("--serve wants [ADDR:]PORT");
    if (options.filesFolder && options.filesFolder->empty()) return BadUsage("--files wants DIR");
    if (options.schedule) {
        uint64_t seed = 0;
        if (!ParseScheduleSeed(*options.schedule, &seed))
            return BadUsage("--schedule wants SEED, a whole number from 0 to 18446744073709551615");
        // 0 is a seed like any other, so the optional, not the value, tells whether a schedule was
        // asked for.
        options.session.schedule = seed;
    }
    const bool serving = options.serveAt.has_value();
    std::string address;
    int port = 0;
    if (serving) {
        if (options.session.realtime) return BadUsage("--serve runs in real time already; leave out --realtime");
        // Only a written "-" is refused. With no script named, scriptPath is empty and RunServe
        // gets a null script.
        if (options.scriptPath == "-") return BadUsage("--serve plays a script file, not standard input");
        std::string error;
        if (!qvsim::ParseServeAddress(*options.serveAt, &address, &port, &error)) return BadUsage(error);
    }

    if (options.filesFolder) {
        std::string error;
        if (!qvsim::HostFiles::Inside(*options.filesFolder, &options.session.hostFiles, &error)) return BadUsage(error);
    } else if (serving) {
        // Only a served phone loses its file access by default; a script or prompt run without
        // --files keeps the HostFiles that SessionOptions starts with.
        options.session.hostFiles = qvsim::HostFiles::None();
    }

    // The state file is read and checked before anything runs: a refused
    // one ends the run here, and is never written.
    std::unique_ptr<qvsim::StateKeeper> state;
    if (options.statePath) {
        // Serving counts as real time for the keeper, although session.realtime itself stays false
        // in that mode.
        state = std::make_unique<qvsim::StateKeeper>(*options.statePath, options.session.realtime || serving);
        std::string error;
        if (!state->Load(&error)) {
            std::cerr << error << '\n';
            return qvsim::kExitBadCommand;
        }
    }
    // On the wall clock the phone may be switched off at any moment: every
    // change is kept as it happens.
    if (state && (options.session.realtime || serving))
        options.session.afterStep = [&state] { state->SaveReporting(std::cerr, qvsim::StateKeeper::SaveWhen::IfChanged); };

    // The keeper is handed to RunServe; main neither starts it nor makes a last save on this path,
    // and only looks at SaveFailed afterwards.
    if (serving) {
        int status = qvsim::RunServe(address, port, options.session, fromStandardInput ? nullptr : &script,
                                     state.get());
        if (state && state->SaveFailed() && status == qvsim::kExitOk) status = qvsim::kExitBadCommand;
        return status;
    }

    // A named script is never interactive, even when started from a terminal, so its first failure
    // ends the run.
    options.session.interactive = fromStandardInput && isatty(STDIN_FILENO);
#if QV_HAS_READLINE
    // At the prompt Ctrl-C drops the typed line; while a command waits, it
    // stops the wait.
    if (options.session.interactive) options.session.takeInterrupt = qvsim::ReadlineInput::TakeInterrupt;
#endif
    // A person at a terminal learns at once where to begin.
    if (options.session.interactive)
        std::cout << "qvsim " QV_VERSION ": type help for the commands by topic, Tab to complete, Ctrl-D to end\n";
    // Takes its own copy of the options, so they must be complete by now. Being declared after
    // state, the session is destroyed first, and the keeper that afterStep refers to outlives it.
    qvsim::Session session(std::cout, std::cerr, options.session);
    // Comes before any Run, so that the first line already meets the restored phone, switched on.
    if (state) state->Start(session.handset());
    int status;
    if (!fromStandardInput) {
        qvsim::StreamLineSource source(script);
        status = session.Run(source);
#if QV_HAS_READLINE
    } else if (options.session.interactive) {
        // Stays empty without --realtime, so the time a person spends typing is not passed to the
        // handset.
        std::function<void(uint64_t)> letTimePass;
        if (options.session.realtime) letTimePass = [&session](uint64_t ms) { session.LetTimePass(ms); };
        qvsim::ReadlineInput input("qv> ", letTimePass);
        if (options.session.hostFiles.Confined()) input.SetFileFolder(options.session.hostFiles.Folder());
        session.SetPrintAround([&input](const std::function<void()>& print) { input.PrintAbove(print); });
        status = session.Run(input);
        // The print wrapper refers to input, which ends with this block while the session lives on
        // and may still print.
        session.SetPrintAround(nullptr);
#endif
    } else if (options.session.realtime) {
        qvsim::RealtimeInput input(STDIN_FILENO, [&session](uint64_t ms) { session.LetTimePass(ms); });
        status = session.Run(input);
    } else {
        qvsim::StreamLineSource source(std::cin, StandardInputIsAFile());
        status = session.Run(source);
    }
    // Made whatever the status, so a script that failed halfway still saves the phone as it
    // stands. Without --realtime no afterStep is set, and this is the one save of the run.
    if (state) state->SaveReporting(std::cerr, qvsim::StateKeeper::SaveWhen::Always);
    // Standard error is not buffered; without the flush the schedule's figures could come out
    // ahead of the run's last lines when both go to one place.
    std::cout.flush();
    if (options.session.schedule) ReportSchedule(std::cerr, session.handset());
    // SaveFailed is not reset by a later good save, so one failed save during the run is enough.
    // It turns 0 into 2, but a status of 1 from the script is kept.
    if (state && state->SaveFailed() && status == qvsim::kExitOk) status = qvsim::kExitBadCommand;
    return status;
}
