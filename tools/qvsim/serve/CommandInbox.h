// The way from qvsim --serve's HTTP threads to the controller: a request (a
// qvsim command line, or a change of the clock's pace) goes in with a
// promise; the controller takes requests one at a time between simulated
// steps, runs them on the handset and keeps the promise with the reply. The
// HTTP thread waits for that reply; it never touches the handset itself.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qvsim {

// What a request came to: an HTTP status and a JSON body.
struct PageReply {
    int status = 200;
    std::string body;
};

struct PageRequest {
    enum class Kind {
        Command,  // line: one qvsim command, run through the command table
        Pace,     // rate: handset milliseconds per wall millisecond (0: paused)
        NextDue,  // handset time runs to the next thing due
        State,    // the phone's state as it is now
    };
    Kind kind = Kind::Command;
    std::string line;
    unsigned rate = 1;
    std::promise<PageReply> reply;
};

class CommandInbox {
public:
    // Hands the request to the controller; the future gets its reply. After
    // Close the reply is at once a 503.
    std::future<PageReply> Submit(PageRequest request);
    // The oldest request, waiting at most timeout for one.
    std::optional<PageRequest> Take(std::chrono::milliseconds timeout);
    // Refuses every request still waiting and every later one.
    void Close();

    // The page asks to stop the command that runs now (a long wait); any
    // thread may ask, and the controller takes the ask between slices of
    // the command. One ask stops one command at most.
    void RequestInterrupt() { m_interrupt.store(true); }
    bool TakeInterrupt() { return m_interrupt.exchange(false); }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<PageRequest> m_requests;
    bool m_closed = false;
    std::atomic<bool> m_interrupt{false};
};

// A reply whose body is {"error": message}.
PageReply ErrorReply(int status, const std::string& message);

}  // namespace qvsim
