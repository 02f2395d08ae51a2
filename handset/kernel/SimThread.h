// One simulated thread: a fiber that runs only while it holds the run token.
// The scheduler (Scheduler.h) runs it and keeps its place among the waits;
// the process table (ProcessTable.h) keeps its id, its process, its exit code
// and its last error. Waitable: signalled once it has finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/platform/Platform.h"
#include "kernel/DeadlineHeap.h"
#include "kernel/FiberSwitch.h"
#include "kernel/KernelObjects.h"
#include "kernel/WaitCondition.h"

namespace handset {

class Process;
struct ThreadQueue;

// Thrown inside a thread whose process has ended or that was terminated, at
// its next wait, to unwind it.
struct ThreadKilled {};

class SimThread : public KernelObject {
public:
    enum class State { Ready, Running, Blocked, Finished };

    SimThread() : KernelObject(Kind::Thread) {}
    bool IsSignalledFor(const SimThread*) const override { return state == State::Finished; }

    DWORD id = 0;
    uint64_t serial = 0;
    Process* process = nullptr;
    std::function<DWORD()> body;
    State state = State::Ready;
    const WaitCondition* ready = nullptr;  // while Blocked: the condition that ends the wait
    uint64_t deadline = UINT64_MAX;
    size_t heapIndex = DeadlineHeap::kNotQueued;  // its place among the scheduler's deadlines
    ThreadQueue* queue = nullptr;  // its message queue, once it has one (WindowManager)
    bool killed = false;
    bool terminated = false;  // by TerminateThread: its exit code is already fixed
    DWORD exitCode = STILL_ACTIVE;
    DWORD lastError = 0;
    bool noKill = false;  // while its process is torn down: waits fail at once instead of unwinding
    uint64_t priority = 0;       // with a schedule: the ready thread of highest priority runs
    unsigned platformDepth = 0;  // platform calls it is inside, counted since it last entered program code
    Fiber fiber;                 // its stack and where to resume it
};

}  // namespace handset
