// The wall time that has gone by since a wait for input began and has not
// been handed to the handset yet: the realtime line sources (RealtimeInput,
// ReadlineInput) let the handset's clock run on with it while they wait.
#pragma once

#include <chrono>
#include <cstdint>

namespace qvsim {

class WallTimeOwed {
public:
    WallTimeOwed() : m_waitStart(std::chrono::steady_clock::now()) {}

    // The milliseconds owed now; they count as given from here on.
    uint64_t Take() {
        const auto elapsed = std::chrono::steady_clock::now() - m_waitStart;
        const auto elapsedMs =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        if (elapsedMs <= m_msGiven) return 0;
        const uint64_t owed = elapsedMs - m_msGiven;
        m_msGiven = elapsedMs;
        return owed;
    }

private:
    std::chrono::steady_clock::time_point m_waitStart;
    uint64_t m_msGiven = 0;
};

}  // namespace qvsim
