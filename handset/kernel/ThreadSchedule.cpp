#include "kernel/ThreadSchedule.h"

#include <algorithm>

namespace handset {

namespace {

// How many change points a run has, and the span of switch points they are
// spread over: its length drawn from the seed too, from kShortestSpan to
// kShortestSpan << kSpanDoublings, so a short script and a week-long life
// each get change points inside them with fair chance.
constexpr uint64_t kMostChangePoints = 3;
constexpr uint64_t kShortestSpan = 256;
constexpr uint64_t kSpanDoublings = 8;

}  // namespace

ThreadSchedule::ThreadSchedule(uint64_t seed) : m_seed(seed), m_state(seed * 0x9E3779B97F4A7C15ull + 0x5851F42D4C957F2Dull) {
    const uint64_t count = 1 + Next() % kMostChangePoints;
    const uint64_t span = kShortestSpan << (Next() % (kSpanDoublings + 1));
    for (uint64_t i = 0; i < count; ++i) m_changePoints.push_back(1 + Next() % span);
    std::sort(m_changePoints.begin(), m_changePoints.end());
}

// SplitMix64: a fixed sequence for a seed on every machine and library.
uint64_t ThreadSchedule::Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t ThreadSchedule::StartingPriority() { return kLowered + 1 + (Next() >> 1); }

bool ThreadSchedule::CountSwitchPoint() {
    ++m_switchPoints;
    bool change = false;
    // Two change points may fall on one switch point; each counts.
    while (m_changesTaken < m_changePoints.size() && m_changePoints[m_changesTaken] == m_switchPoints) {
        ++m_changesTaken;
        change = true;
    }
    return change;
}

}  // namespace handset
