// The deadlines of the blocked simulated threads, in one binary min-heap, so
// the kernel finds the next one at once and a wait that ends early leaves in
// log n steps. Each entry knows its place (SimThread::heapIndex), so nothing
// stale piles up however many waits end before their time-out. Used by the
// Scheduler only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace handset {

class SimThread;

class DeadlineHeap {
public:
    static constexpr size_t kNotQueued = SIZE_MAX;

    // The thread's deadline (thread.deadline) enters the heap.
    void Add(SimThread& thread);
    // Takes the thread out, if it is in.
    void Remove(SimThread& thread);
    // The earliest deadline, or UINT64_MAX.
    uint64_t Earliest() const;
    bool Empty() const { return m_entries.empty(); }

private:
    bool _Before(size_t a, size_t b) const;
    void _Place(size_t index, SimThread* thread);
    void _SiftUp(size_t index);
    void _SiftDown(size_t index);

    std::vector<SimThread*> m_entries;
};

}  // namespace handset
