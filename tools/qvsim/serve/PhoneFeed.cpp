/*
 * One mutex guards all the fields that change, and a writer with news (AddLine, SetState, Close)
 * lets it go before waking the readers blocked in WaitForNews. A reader remembers the last line
 * number and state version it got and passes both back on its next call, so the store tracks no
 * position per reader. Line numbers run on without gaps, which lets an index in the deque be
 * computed instead of searched.
 */
#include "serve/PhoneFeed.h"

#include <algorithm>

namespace qvsim {

void PhoneFeed::AddLine(const std::string& text, bool error) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({m_nextLine++, text, error});
        m_bytes += text.size();
        // The newest line stays even when it alone is over m_keptBytes. Dropping only from the
        // front keeps the numbers consecutive, which _IndexOf and LinesBefore count on.
        while (m_lines.size() > 1 && (m_lines.size() > m_keptLines || m_bytes > m_keptBytes)) {
            m_bytes -= m_lines.front().text.size();
            m_lines.pop_front();
        }
    }
    m_changed.notify_all();
}

void PhoneFeed::SetState(const std::string& stateJson) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (stateJson == *m_state) return;
        m_state = std::make_shared<const std::string>(stateJson);
        ++m_stateVersion;
    }
    m_changed.notify_all();
}

uint64_t PhoneFeed::NextLineNumber() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextLine;
}

size_t PhoneFeed::_IndexOf(uint64_t first) const {
    if (m_lines.empty() || first <= m_lines.front().number) return 0;
    const uint64_t offset = first - m_lines.front().number;
    return offset > m_lines.size() ? m_lines.size() : static_cast<size_t>(offset);
}

std::vector<std::string> PhoneFeed::LinesFrom(uint64_t first, bool errors) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    for (size_t i = _IndexOf(first); i < m_lines.size(); ++i)
        if (m_lines[i].error == errors) lines.push_back(m_lines[i].text);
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

int PhoneFeed::Watchers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_watchers;
}

void PhoneFeed::Watch(int delta) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watchers += delta;
}

void PhoneFeed::Close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

PhoneFeed::News PhoneFeed::WaitForNews(uint64_t afterLine, uint64_t stateVersion, std::chrono::milliseconds timeout,
                                       size_t maxBytes) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Until the first state is built, a reader gets no lines: a page draws
    // the phone before it reads its history.
    const auto stateKnown = [this] { return m_stateVersion != 0; };
    m_changed.wait_for(lock, timeout, [&] {
        return m_closed || m_stateVersion != stateVersion || (stateKnown() && m_nextLine > afterLine + 1);
    });
    News news;
    news.closed = m_closed;
    news.firstKeptLine = m_lines.empty() ? m_nextLine : m_lines.front().number;
    size_t bytes = 0;
    for (size_t i = stateKnown() ? _IndexOf(afterLine + 1) : m_lines.size(); i < m_lines.size(); ++i) {
        if (!news.lines.empty() && bytes + m_lines[i].text.size() > maxBytes) {
            news.moreLines = true;
            break;
        }
        bytes += m_lines[i].text.size();
        news.lines.push_back(m_lines[i]);
    }
    news.stateVersion = m_stateVersion;
    // Only the pointer is taken, under the lock; SetState puts a new string in place and leaves
    // the old one intact for readers still holding it.
    if (m_stateVersion != stateVersion) news.state = m_state;
    return news;
}

std::shared_ptr<const std::string> PhoneFeed::State() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

size_t PhoneFeed::KeptBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

}  // namespace qvsim
