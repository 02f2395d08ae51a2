#include "serve/PhoneFeed.h"

#include <algorithm>

namespace qvsim {

void PhoneFeed::AddLine(const std::string& text, bool error) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({m_nextLine++, text, error});
        if (m_lines.size() > m_keptLines) m_lines.pop_front();
    }
    m_changed.notify_all();
}

void PhoneFeed::SetState(const std::string& stateJson) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (stateJson == m_state) return;
        m_state = stateJson;
        ++m_stateVersion;
    }
    m_changed.notify_all();
}

uint64_t PhoneFeed::NextLineNumber() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextLine;
}

std::vector<std::string> PhoneFeed::LinesFrom(uint64_t first, bool errors) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    for (const Line& line : m_lines)
        if (line.number >= first && line.error == errors) lines.push_back(line.text);
    return lines;
}

std::vector<PhoneFeed::Line> PhoneFeed::LinesBefore(uint64_t before, size_t count, uint64_t* firstKept) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    *firstKept = m_lines.empty() ? m_nextLine : m_lines.front().number;
    // Numbers are consecutive: the line numbered n is at n - first.
    const uint64_t end = std::min<uint64_t>(before, m_nextLine);
    const uint64_t begin = std::max<uint64_t>(*firstKept, end > count ? end - count : 0);
    std::vector<Line> lines;
    for (uint64_t n = begin; n < end; ++n) lines.push_back(m_lines[n - *firstKept]);
    return lines;
}

void PhoneFeed::Close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

PhoneFeed::News PhoneFeed::WaitForNews(uint64_t afterLine, uint64_t stateVersion,
                                       std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] {
        return m_closed || m_nextLine > afterLine + 1 || m_stateVersion != stateVersion;
    });
    News news;
    news.closed = m_closed;
    news.firstKeptLine = m_lines.empty() ? m_nextLine : m_lines.front().number;
    for (const Line& line : m_lines)
        if (line.number > afterLine) news.lines.push_back(line);
    news.stateVersion = m_stateVersion;
    if (m_stateVersion != stateVersion) news.state = m_state;
    return news;
}

std::string PhoneFeed::State() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

}  // namespace qvsim
