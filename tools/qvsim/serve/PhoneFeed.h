// What qvsim --serve's pages are fed: every line the run printed, numbered
// from 1 (the phone's lines and answers, and the error reports apart), and the latest picture of the phone's state (a JSON text), with a
// version that grows with each change. The controller (the qvsim main
// thread) writes; the HTTP threads read and wait for news. It is the only
// place where the two kinds of thread meet besides the command inbox, so it
// holds its own lock and never touches the handset.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
        std::vector<Line> lines;
        uint64_t firstKeptLine = 1;  // older lines were dropped; the reader missed any below it
        std::string state;           // empty when the state is the one the reader had
        uint64_t stateVersion = 0;
        bool closed = false;
    };

    explicit PhoneFeed(size_t keptLines = 20000) : m_keptLines(keptLines) {}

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
    // Wakes every reader for good: the server is stopping.
    void Close();

    // ---- the readers (HTTP threads) -------------------------------------------
    // Waits until there are lines from afterLine + 1 on, a state newer than
    // stateVersion, the feed is closed, or the time-out passes.
    News WaitForNews(uint64_t afterLine, uint64_t stateVersion, std::chrono::milliseconds timeout) const;
    std::string State() const;

private:
    const size_t m_keptLines;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Line> m_lines;
    uint64_t m_nextLine = 1;
    std::string m_state = "{}";
    uint64_t m_stateVersion = 0;
    bool m_closed = false;
};

}  // namespace qvsim
