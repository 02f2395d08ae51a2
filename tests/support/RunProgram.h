// Runs a program the build made (qvsim) as a child process, with a given
// standard input, and collects what it printed on each stream and how it
// ended. Tests of the command line use it.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// stdinText is handed to the program as a file on its standard input.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& stdinText = "");

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }
    // Writes a file in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

}  // namespace qvtest
