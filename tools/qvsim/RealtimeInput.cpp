/*
 * Feeds bytes from a descriptor to the line assembler and lets handset time pass between polls.
 * Buffered bytes are used up before the descriptor is read again, so several lines that arrive in
 * one read come out over successive calls.
 */
#include "RealtimeInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "RealTimePacer.h"

namespace qvsim {

namespace {
constexpr int kPollMs = 50;
}

RealtimeInput::RealtimeInput(int fd, std::function<void(uint64_t)> letTimePass)
    : m_fd(fd), m_letTimePass(std::move(letTimePass)) {}

LineSource::Result RealtimeInput::NextLine(std::string* line) {
    RealTimePacer pacer;
    // Counted before the call: the wall time spent inside it is owed on the
    // next round, so the handset keeps step with the wall clock.
    const auto catchUp = [&] {
        if (const uint64_t ms = pacer.Take()) m_letTimePass(ms);
    };
    for (;;) {
        while (m_bufferAt < m_bufferUsed) {
            if (m_assembler.Add(m_buffer[m_bufferAt++])) {
                catchUp();
                return m_assembler.Take(line);
            }
        }
        if (m_ended) return m_assembler.Finish() ? m_assembler.Take(line) : Result::End;

        pollfd wanted{};
        wanted.fd = m_fd;
        wanted.events = POLLIN;
        const int ready = poll(&wanted, 1, kPollMs);
        if (ready < 0 && errno != EINTR) {
            // A failed poll ends the input as end of file does; going round again lets the
            // assembler hand over what it still holds.
            m_ended = true;
            continue;
        }
        // Runs after a timeout too, which keeps the clock moving while no input comes.
        catchUp();
        if (ready <= 0) continue;
        const ssize_t got = read(m_fd, m_buffer, sizeof m_buffer);
        if (got > 0) {
            m_bufferUsed = static_cast<size_t>(got);
            m_bufferAt = 0;
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            m_ended = true;
        }
    }
}

}  // namespace qvsim
