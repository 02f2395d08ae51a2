#include "RealtimeInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qvsim {

namespace {
constexpr int kPollMs = 50;
}

RealtimeInput::RealtimeInput(int fd, std::function<void(uint64_t)> letTimePass)
    : m_fd(fd), m_letTimePass(std::move(letTimePass)) {}

void RealtimeInput::_CatchUp(std::chrono::steady_clock::time_point waitStart, uint64_t* msGiven) {
    const auto elapsed = std::chrono::steady_clock::now() - waitStart;
    const uint64_t elapsedMs =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    if (elapsedMs <= *msGiven) return;
    const uint64_t owed = elapsedMs - *msGiven;
    // Counted before the call: the wall time spent inside it is owed on the
    // next round, so the handset keeps step with the wall clock.
    *msGiven = elapsedMs;
    m_letTimePass(owed);
}

LineSource::Result RealtimeInput::NextLine(std::string* line) {
    const auto waitStart = std::chrono::steady_clock::now();
    uint64_t msGiven = 0;
    for (;;) {
        while (m_bufferAt < m_bufferUsed) {
            if (m_assembler.Add(m_buffer[m_bufferAt++])) {
                _CatchUp(waitStart, &msGiven);
                return m_assembler.Take(line);
            }
        }
        if (m_ended) return m_assembler.Finish() ? m_assembler.Take(line) : Result::End;

        pollfd wanted{};
        wanted.fd = m_fd;
        wanted.events = POLLIN;
        const int ready = poll(&wanted, 1, kPollMs);
        if (ready < 0 && errno != EINTR) {
            m_ended = true;
            continue;
        }
        _CatchUp(waitStart, &msGiven);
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
