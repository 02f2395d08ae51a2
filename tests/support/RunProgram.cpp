/*
 * Runs a program on a given input text by way of a file in a temporary folder, whose path goes to
 * RunChild. The folder is a local of RunProgram, so it stays until the child has been reaped and
 * then goes with its file.
 */
#include "support/RunProgram.h"

#include "support/Child.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qvtest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtest.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing out of a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& text) const {
    const std::string path = m_path + "/" + name;
    // The unnamed stream closes at the end of this statement, so the text is flushed before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& stdinText) {
    TempFolder folder;
    const std::string input = folder.Write("stdin", stdinText);
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    // Far beyond any test's own time-out: a run that hangs is the test's to report.
    constexpr int kLimitSeconds = 600;
    const qvsimcheck::ChildResult child = qvsimcheck::RunChild(argv, kLimitSeconds, input);
    return ProgramRun{child.exitCode, child.out, child.err};
}

}  // namespace qvtest
