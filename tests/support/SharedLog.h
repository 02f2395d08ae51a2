// A list that several simulated threads append to, in the order the handset
// runs them: each append is under a critical section, as two threads of a
// phone would need, so the race detector sees them ordered. The test reads
// it from the controller once the handset is idle (Scheduler::ObserveFromController).
#pragma once

#include <utility>
#include <vector>

#include "app/platform/Platform.h"

namespace qvtest {

template <class Entry>
class SharedLog {
public:
    SharedLog() { InitializeCriticalSection(&m_cs); }
    ~SharedLog() { DeleteCriticalSection(&m_cs); }
    SharedLog(const SharedLog&) = delete;
    SharedLog& operator=(const SharedLog&) = delete;

    void Add(Entry entry) {
        EnterCriticalSection(&m_cs);
        m_entries.push_back(std::move(entry));
        LeaveCriticalSection(&m_cs);
    }
    std::vector<Entry>& entries() { return m_entries; }

private:
    CRITICAL_SECTION m_cs;
    std::vector<Entry> m_entries;
};

}  // namespace qvtest
