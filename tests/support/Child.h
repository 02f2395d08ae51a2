// Runs a program as a child process with a wall-clock limit and collects what
// it printed and how it ended. The campaign runs qvsim this way, many at once,
// and the unit tests of qvsim's command line run it so too (RunProgram.h).
#pragma once

#include <string>
#include <vector>

namespace qvsimcheck {

struct ChildResult {
    int exitCode = -1;    // when it exited
    int signal = 0;       // when a signal ended it
    bool timedOut = false;
    std::string out;
    std::string err;
};

// stdinPath: a file handed to the child's standard input; empty: /dev/null.
ChildResult RunChild(const std::vector<std::string>& argv, int timeoutSeconds, const std::string& stdinPath = "");

// A file holding text, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const std::string& text);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace qvsimcheck
