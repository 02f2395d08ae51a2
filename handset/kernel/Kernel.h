// The handset's kernel: it owns the scheduler (clock, run token, fibers,
// waits, deadlines), the process table (processes, threads, handles, named
// objects, last error, process locals, exit codes) and the module list, wires
// the first two together, and ends them in order. The handset gives each part
// out on its own (Handset::scheduler(), processes(), modules()); callers use
// the part they need.
#pragma once

#include "kernel/ModuleList.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"

namespace handset {

class Kernel {
public:
    using Hooks = ProcessTable::Hooks;

    explicit Kernel(Hooks hooks);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    Scheduler& scheduler() { return m_scheduler; }
    ProcessTable& processes() { return m_processes; }
    ModuleList& modules() { return m_modules; }

    // Ends every process and joins every thread; the controller calls it once.
    void Shutdown() { m_processes.Shutdown(); }

private:
    // Declared first, so it goes last: the process table's records hold the
    // threads' fibers, which must be gone before the fiber switch.
    Scheduler m_scheduler;
    ProcessTable m_processes;
    ModuleList m_modules;
};

}  // namespace handset
