// One qvsim run: a handset, the script lines played against it and what
// they print. main makes one per process; tests make one over an
// std::istringstream and an std::ostringstream to read back everything a
// script printed and the status it ended with.
//
// The phone's lines and the answers of commands go to the output stream in
// the order they happened; errors and failed expectations go to the error
// stream as FILE:LINE: message. After each command the handset runs until
// it is idle again, at the same time. `expect` looks at the ExpectWindow:
// what was printed since the last command that was not an expectation
// began.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ExpectWindow.h"
#include "HostFiles.h"
#include "LineSource.h"
#include "ScriptLexer.h"

namespace handset {
class Handset;
}

namespace qvsim {

struct CommandResult;

enum ExitStatus {
    kExitOk = 0,              // ran to its end or `quit`, every expect met
    kExitExpectFailed = 1,    // an expect was not met, or the phone was not as a command assumed
    kExitWrongState = 1,
    kExitBadCommand = 2,      // a bad command or argument
};

struct SessionOptions {
    // A person at a terminal: a prompt "qv> " before each line, and neither
    // an error nor a failed expect ends the run (the status is the first
    // such failure's).
    bool interactive = false;
    // The handset's clock moves no faster than the wall clock.
    bool realtime = false;
    // FILE in the FILE:LINE of error reports; "-" is standard input.
    std::string scriptName = "-";
    // --events: of the handset's lines only its "@ " events are printed (the
    // trace is left out); answers, narration and errors still are. The
    // expect window holds everything either way.
    bool eventsOnly = false;
    // --echo: each command is printed as "+ COMMAND" before it runs.
    bool echo = false;
    // --summary: when the run ends, a line of narration for each expectation met.
    bool summary = false;
    // --threads: each of the handset's lines is preceded by "[PID.TID] ", the
    // process and thread that printed it ("[0.0] ": the handset itself), so
    // that a trace can be taken apart thread by thread.
    bool threadTags = false;
    // --schedule SEED: the simulated threads run in the order the seed gives,
    // and may hand the run over at every platform call (handset/kernel/ThreadSchedule.h).
    std::optional<uint64_t> schedule;
    // Called after each command has run and after time let pass between
    // commands, with the handset idle (qvsim --state saves there).
    std::function<void()> afterStep;
    // Asked while a `wait` runs: true once a person has pressed Ctrl-C (and
    // the press is then taken). The wait stops where the clock stands.
    // Unset, a wait always runs to its end.
    std::function<bool()> takeInterrupt;
    // The files on this computer reg export and reg import may name.
    HostFiles hostFiles;
};

class Session {
public:
    Session(std::ostream& out, std::ostream& err, SessionOptions options = {});
    // Errors go to out as well, in order with everything else.
    explicit Session(std::ostream& out, SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Plays every line of source; returns an ExitStatus. Its lines are
    // numbered from firstLine on, so that a source played on after a failure
    // ended a Run goes on counting (LinesRead tells where it stopped).
    int Run(LineSource& source, unsigned long firstLine = 1);
    unsigned long LinesRead() const { return m_linesRead; }
    int Run(std::istream& in);

    handset::Handset& handset() { return *m_handset; }

    // Prints a line of a command's answer; it joins the expect window.
    void Answer(const std::string& line);
    // Prints "# text", narration for a person, in either view; no
    // expectation looks at it.
    void Narrate(const std::string& text);
    const ExpectWindow& expectWindow() const { return m_window; }
    // FILE in later error reports: qvsim --serve names the page's lines
    // apart from its script's.
    void SetScriptName(std::string name) { m_options.scriptName = std::move(name); }
    // The events view (`view`, --events) from the next line printed on.
    void SetEventsOnly(bool on) { m_options.eventsOnly = on; }
    bool EventsOnly() const { return m_options.eventsOnly; }
    const HostFiles& hostFiles() const { return m_options.hostFiles; }
    // Lets ms of handset time pass between commands: the wall time that went
    // by while realtime input waited for a line.
    void LetTimePass(uint64_t ms);
    // What follows each step (SessionOptions::afterStep) without a step: a
    // front end whose clock stands still lets a save held back be made.
    void AfterStep() {
        if (m_options.afterStep) m_options.afterStep();
    }
    // A command's wait of ms: the clock runs ms on, or, when a person
    // interrupts it, stops where it stands; false then.
    bool WaitFor(uint64_t ms);
    // Every line printed to the output stream goes through printAround,
    // which runs the print it is given (ReadlineInput::PrintAbove keeps the
    // prompt below what the phone prints while a person types).
    void SetPrintAround(std::function<void(const std::function<void()>&)> printAround);

private:
    struct ReadLine {
        LineSource::Result read;
        std::string text;
    };

    // What a printed line is: the handset's own, a command's answer, or
    // qvsim's narration and echo.
    enum class LineKind { Phone, Answer, Narration };
    // tag: what precedes the line on the output (--threads), not seen by expectations.
    void _Print(const std::string& line, LineKind kind, const std::string& tag = "");
    // "[PID.TID] " of the simulated thread printing, "[0.0] " for the handset itself.
    std::string _ThreadTag() const;
    void _ReportFailure(unsigned long lineNumber, const CommandResult& result);
    // Runs ms of handset time: at once, or with --realtime no faster than the wall clock.
    void _Wait(uint64_t ms);
    void _PrintSummary();
    LineSource::Result _NextLine(LineSource& source, std::string* line);
    // Reads ahead past blank and comment lines: is the next command an
    // expectation?
    bool _ExpectationFollows(LineSource& source);

    std::ostream& m_out;
    std::ostream& m_err;
    SessionOptions m_options;
    unsigned long m_linesRead = 0;  // the number of the last line Run read
    ExpectWindow m_window;
    std::deque<ReadLine> m_readAhead;
    std::vector<std::string> m_expectationsMet;
    std::function<void(const std::function<void()>&)> m_printAround;  // with summary: "line N: expect ..."
    // Last, so that it goes first: nothing it prints while it is torn down
    // reaches members that are gone.
    std::unique_ptr<handset::Handset> m_handset;
};

// True when words (a split, non-empty line) are an `expect` or `expect no`.
bool IsExpectation(const std::vector<ScriptWord>& words);

}  // namespace qvsim
