/*
 * Keeps threads ordered by deadline in an array heap and writes each thread's slot back into it on
 * every move, so that it can be removed without a search. Comparisons read the deadline live: a
 * queued thread whose deadline changes must be added again before the heap is used otherwise.
 */
#include "kernel/DeadlineHeap.h"

#include "kernel/SimThread.h"

namespace handset {

bool DeadlineHeap::_Before(size_t a, size_t b) const { return m_entries[a]->deadline < m_entries[b]->deadline; }

void DeadlineHeap::_Place(size_t index, SimThread* thread) {
    m_entries[index] = thread;
    thread->heapIndex = index;
}

void DeadlineHeap::_SiftUp(size_t index) {
    while (index > 0) {
        size_t parent = (index - 1) / 2;
        if (!_Before(index, parent)) return;
        SimThread* child = m_entries[index];
        _Place(index, m_entries[parent]);
        _Place(parent, child);
        index = parent;
    }
}

void DeadlineHeap::_SiftDown(size_t index) {
    for (;;) {
        size_t smallest = index;
        for (size_t child = 2 * index + 1; child <= 2 * index + 2 && child < m_entries.size(); ++child)
            if (_Before(child, smallest)) smallest = child;
        if (smallest == index) return;
        SimThread* moved = m_entries[index];
        _Place(index, m_entries[smallest]);
        _Place(smallest, moved);
        index = smallest;
    }
}

void DeadlineHeap::Add(SimThread& thread) {
    if (thread.heapIndex != kNotQueued) Remove(thread);
    m_entries.push_back(nullptr);
    _Place(m_entries.size() - 1, &thread);
    _SiftUp(thread.heapIndex);
}

void DeadlineHeap::Remove(SimThread& thread) {
    size_t index = thread.heapIndex;
    if (index == kNotQueued) return;
    thread.heapIndex = kNotQueued;
    SimThread* last = m_entries.back();
    m_entries.pop_back();
    if (index == m_entries.size()) return;
    // The last entry may come from another branch, so it can be earlier than the hole's parent as
    // well as later than its children. Hence both sifts, the second from wherever the first left
    // it.
    _Place(index, last);
    _SiftUp(index);
    _SiftDown(last->heapIndex);
}

uint64_t DeadlineHeap::Earliest() const { return m_entries.empty() ? UINT64_MAX : m_entries.front()->deadline; }

}  // namespace handset
