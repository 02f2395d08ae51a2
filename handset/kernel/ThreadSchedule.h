// A seeded order of the simulated threads, in the manner of probabilistic
// concurrency testing: every thread gets a random priority when it starts,
// the highest-priority thread that is ready runs, and at a few platform calls
// chosen from the seed (the change points) the running thread drops below
// every thread's starting priority. A race between two threads shows when
// the order of their calls flips; random priorities flip one order with good
// chance, and each change point reaches one more flip deep into a run.
//
// The kernel owns one when qvsim runs with --schedule (Scheduler::SetSchedule):
// it asks for a priority for each new thread, counts each platform call it
// may hand the run over at, and keeps the figures a run reports. The same
// seed gives the same priorities and change points on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace handset {

class ThreadSchedule {
public:
    explicit ThreadSchedule(uint64_t seed);

    uint64_t Seed() const { return m_seed; }
    // The priority of a thread that starts now; higher runs first. Always
    // above every priority a change point gives.
    uint64_t StartingPriority();
    // Counts one platform call at which the running thread may hand the run
    // over. True when it is a change point: the caller then takes
    // LoweredPriority() for the running thread.
    bool CountSwitchPoint();
    // The priority of the thread at the change point just counted: below
    // every starting priority, each change point's below the one before it.
    uint64_t LoweredPriority() const { return kLowered - m_changesTaken; }
    void CountHandOver() { ++m_handOvers; }

    // Figures of the run so far.
    uint64_t SwitchPoints() const { return m_switchPoints; }
    uint64_t HandOvers() const { return m_handOvers; }
    uint64_t PriorityChanges() const { return m_changesTaken; }

private:
    static constexpr uint64_t kLowered = 1u << 16;  // starting priorities lie above it
    uint64_t Next();

    uint64_t m_seed;
    uint64_t m_state;
    std::vector<uint64_t> m_changePoints;  // switch-point numbers, in ascending order
    uint64_t m_switchPoints = 0;
    uint64_t m_handOvers = 0;
    uint64_t m_changesTaken = 0;
};

}  // namespace handset
