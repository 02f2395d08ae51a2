// What qvsim --serve's pages are fed: the lines the run printed, numbered
// from 1 (the phone's lines and answers, and the error reports apart), and
// the latest picture of the phone's state (a JSON text), with a version that
// grows with each change. The controller (the qvsim main thread) writes; the
// HTTP threads read and wait for news. It is the only place where the two
// kinds of thread meet besides the command inbox, so it holds its own lock
// and never touches the handset.
//
// One bounded store serves every reader: the newest lines up to a count and
// a size are kept, each reader takes them a bounded piece at a time, and the
// state text is shared, not copied, so memory does not grow with the number
// of pages open.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvsim {

class PhoneFeed {
public:
    struct Line {
        uint64_t number;
        std::string text;
        bool error;  // an error report (standard error), not the phone's output
    };

    // What a reader has not seen yet.
    struct News {
        std::vector<Line> lines;     // at most about maxBytes of them, oldest first
        bool moreLines = false;      // lines past these are waiting too
        uint64_t firstKeptLine = 1;  // older lines were dropped; the reader missed any below it
        std::shared_ptr<const std::string> state;  // null when the state is the one the reader had
        uint64_t stateVersion = 0;
        bool closed = false;
    };

    // The store keeps at most keptLines lines and keptBytes bytes of text.
    explicit PhoneFeed(size_t keptLines = 20000, size_t keptBytes = 8u << 20)
        : m_keptLines(keptLines), m_keptBytes(keptBytes) {}

    // ---- the controller ------------------------------------------------------
    void AddLine(const std::string& text, bool error);
    // Keeps the state and wakes the readers only when it differs from the last one.
    void SetState(const std::string& stateJson);
    // The number the next line will get.
    uint64_t NextLineNumber() const;
    // The texts of the lines (error reports, or the others) numbered from
    // first onward that are still kept.
    std::vector<std::string> LinesFrom(uint64_t first, bool errors) const;
    // The last count (at most) of the kept lines numbered below before, and
    // the number of the oldest line kept; the page fetches its log's earlier
    // lines with it.
    std::vector<Line> LinesBefore(uint64_t before, size_t count, uint64_t* firstKept) const;
    // How many event streams are open (the pages that watch the phone).
    int Watchers() const;
    // Wakes every reader for good: the server is stopping.
    void Close();

    // ---- the readers (HTTP threads) -------------------------------------------
    // An event stream opens (+1) or closes (-1).
    void Watch(int delta);
    // Waits until there are lines from afterLine + 1 on, a state newer than
    // stateVersion, the feed is closed, or the time-out passes; the lines
    // come at most about maxBytes at a time (one line at least), and only
    // once a first state has been set.
    News WaitForNews(uint64_t afterLine, uint64_t stateVersion, std::chrono::milliseconds timeout,
                     size_t maxBytes = 64 * 1024) const;
    std::shared_ptr<const std::string> State() const;

    // For tests: the bytes of text the store keeps now.
    size_t KeptBytes() const;

private:
    // Index in m_lines of the first line numbered first or later.
    size_t _IndexOf(uint64_t first) const;

    const size_t m_keptLines;
    const size_t m_keptBytes;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Line> m_lines;
    size_t m_bytes = 0;
    uint64_t m_nextLine = 1;
    std::shared_ptr<const std::string> m_state = std::make_shared<const std::string>("{}");
    uint64_t m_stateVersion = 0;
    int m_watchers = 0;
    bool m_closed = false;
};

}  // namespace qvsim
