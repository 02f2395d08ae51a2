/*
 * Converts wall time into handset milliseconds by moving one mark, m_lastLook, and keeping the
 * remainder in m_owed.
 */
#include "RealTimePacer.h"

#include <algorithm>

namespace qvsim {

RealTimePacer::RealTimePacer(unsigned rate, std::chrono::milliseconds longestLook, WallClock wallClock)
    : m_wallClock(std::move(wallClock)), m_longestLook(longestLook), m_rate(rate), m_lastLook(m_wallClock()) {}

uint64_t RealTimePacer::Take() {
    const auto now = m_wallClock();
    auto wall = std::max(now - m_lastLook, std::chrono::steady_clock::duration::zero());
    m_lastLook = now;
    // The mark has moved already, so time looked at while paused is not paid out later.
    if (m_rate == 0) return 0;
    if (m_longestLook > std::chrono::steady_clock::duration::zero()) wall = std::min(wall, m_longestLook);
    m_owed += wall * m_rate;
    // With 1.5 ms owed, 1 is given now and 0.5 waits for the next look.
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(m_owed);
    m_owed -= whole;
    return static_cast<uint64_t>(whole.count());
}

void RealTimePacer::RestartNow() { m_lastLook = m_wallClock(); }

void RealTimePacer::SetRate(unsigned rate) {
    m_rate = rate;
    m_owed = {};
}

}  // namespace qvsim
