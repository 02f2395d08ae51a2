// One process of the handset: its program, command line, threads, handle
// table and process-local slots, as the process table (ProcessTable.h) keeps
// it. Waitable: signalled once it has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/KernelObjects.h"

namespace handset {

class SimThread;

// One process-local slot (see ProcessLocal.h).
struct ProcessLocalEntry {
    const void* key;
    void* object;
    PFN_PROCESS_LOCAL_FREE free;
};

class Process : public KernelObject {
public:
    Process() : KernelObject(Kind::Process) {}
    bool IsSignalledFor(const SimThread*) const override { return ended; }

    DWORD id = 0;
    std::u16string path;
    std::u16string cmdLine;
    std::u16string cmdLineBuffer;  // the writable copy the entry point receives
    const PROGRAM_IMAGE* image = nullptr;
    HINSTANCE instance = nullptr;
    bool system = false;  // the handset's own process: no start or exit events
    // The main thread first, then the others that have not been reaped yet.
    std::vector<std::shared_ptr<SimThread>> threads;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> handles;
    std::deque<ProcessLocalEntry> locals;  // a deque keeps slot addresses stable
    size_t unreaped = 0;  // its threads the scheduler still holds (Scheduler::Threads)
    bool mainReturned = false;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
};

}  // namespace handset
