// One qvsim run: a handset, the script lines played against it and what
// they print. main makes one per process; tests make one over an
// std::istringstream and an std::ostringstream to read back everything a
// script printed and the status it ended with.
//
// Every line, the handset's and qvsim's own, goes to the output stream in
// the order it happened. After each command the handset runs until it is
// idle again, at the same time. `expect` looks at the lines printed since
// the previous `expect` (the expect window); command answers (`reg show`,
// `help`, `no such window`) belong to it, qvsim's error reports do not.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "LineSource.h"

namespace handset {
class Handset;
}

namespace qvsim {

enum ExitStatus {
    kExitOk = 0,              // ran to its end or `quit`, every expect met
    kExitExpectFailed = 1,    // an expect was not met
    kExitBadCommand = 2,      // a bad command or argument
};

struct SessionOptions {
    // A person at a terminal: a prompt "qv> " before each line, and neither
    // an error nor a failed expect ends the run (the status is the first
    // such failure's).
    bool interactive = false;
    // The handset's clock moves no faster than the wall clock.
    bool realtime = false;
};

class Session {
public:
    explicit Session(std::ostream& out, SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Plays every line of source; returns an ExitStatus.
    int Run(LineSource& source);
    int Run(std::istream& in);

    handset::Handset& handset() { return *m_handset; }

    // Prints a line of a command's answer; it joins the expect window.
    void Answer(const std::string& line);
    // The lines printed since the last call; starts a new window.
    std::vector<std::string> TakeExpectWindow();
    // Lets ms of handset time pass between commands: the wall time that went
    // by while realtime input waited for a line.
    void LetTimePass(uint64_t ms);

private:
    void _Print(const std::string& line, bool inExpectWindow);

    std::ostream& m_out;
    SessionOptions m_options;
    std::vector<std::string> m_expectWindow;
    // Last, so that it goes first: nothing it prints while it is torn down
    // reaches members that are gone.
    std::unique_ptr<handset::Handset> m_handset;
};

}  // namespace qvsim
