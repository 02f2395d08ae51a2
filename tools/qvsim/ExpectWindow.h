// What an `expect` looks at: every line printed since the last command that
// was not an expectation began. Consecutive expectations test the same
// window, in any order; the Session opens a new one as each other command
// begins. The Session feeds it the phone's lines and command answers (not
// qvsim's own narration, echo or error reports) and, when a script shows
// that no expectation follows the command, keeps none of them, so a long
// run without an `expect` holds no output in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvsim {

class ExpectWindow {
public:
    // A command begins at script line lineNumber (0: the run's start-up).
    // keep false: nothing will look at this window, so no line is kept.
    void Open(unsigned long lineNumber, bool keep);
    void Add(const std::string& line);

    bool AnyLineContains(std::string_view text) const;

    // The lines shown under a failed expectation: a heading that says where
    // the window began and how much it holds, then its last few lines.
    std::vector<std::string> Describe() const;

    size_t LineCount() const { return m_lineCount; }
    size_t KeptLineCount() const { return m_lines.size(); }

    static constexpr size_t kLinesShown = 6;

private:
    unsigned long m_openedAt = 0;
    bool m_keep = true;
    size_t m_lineCount = 0;
    std::vector<std::string> m_lines;
};

}  // namespace qvsim
