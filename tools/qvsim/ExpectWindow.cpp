/*
 * Collects the lines printed since a command began and answers whether one of them contains a
 * given text, or describes them for a failure report. Open resets the window, Add then counts each
 * line but stores it only if the window keeps lines, and the two queries read what was stored.
 */
#include "ExpectWindow.h"

#include <algorithm>

namespace qvsim {

void ExpectWindow::Open(unsigned long lineNumber, bool keep) {
    m_openedAt = lineNumber;
    m_keep = keep;
    m_lineCount = 0;
    // clear() leaves the capacity in place, so ordinary windows reuse the same allocation.
    m_lines.clear();
    // A window that held a long run gives its memory back.
    if (m_lines.capacity() > 1024) m_lines.shrink_to_fit();
}

void ExpectWindow::Add(const std::string& line) {
    ++m_lineCount;
    if (m_keep) m_lines.push_back(line);
}

bool ExpectWindow::AnyLineContains(std::string_view text) const {
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::vector<std::string> ExpectWindow::Describe() const {
    const std::string since =
        m_openedAt == 0 ? std::string("printed since the run began") : "printed since line " + std::to_string(m_openedAt);
    std::vector<std::string> lines;
    if (m_lineCount == 0) {
        lines.push_back("  " + since + ": nothing");
        return lines;
    }
    const std::string count = std::to_string(m_lineCount) + (m_lineCount == 1 ? " line" : " lines");
    if (m_lineCount <= kLinesShown) {
        lines.push_back("  " + since + " (" + count + "):");
    } else {
        lines.push_back("  " + since + " (" + count + ", the last " + std::to_string(kLinesShown) + "):");
    }
    // Bounded by the stored lines, not the count: with 10 lines counted but none kept, shown is 0
    // and the subtraction below cannot wrap. With 10 kept, the loop runs from index 4 to 9.
    const size_t shown = std::min(kLinesShown, m_lines.size());
    for (size_t i = m_lines.size() - shown; i < m_lines.size(); ++i) lines.push_back("    " + m_lines[i]);
    return lines;
}

}  // namespace qvsim
