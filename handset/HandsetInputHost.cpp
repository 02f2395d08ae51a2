/*
 * Connects the input manager to the kernel: the clock, process and thread ids, last errors and
 * input threads. It also passes on the end of each process, by id.
 */
#include "HandsetInputHost.h"

#include "Handset.h"
#include "input/InputManager.h"
#include "input/JournalHookApi.h"
#include "kernel/ModuleList.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"

namespace handset {

HandsetInputHost::HandsetInputHost(Handset& handset) : m_handset(handset) {
    m_handset.processes().AddProcessEndListener(this);
    m_handset.modules().RegisterModule(u"coredll.dll", JournalHookExports());
}

HandsetInputHost::~HandsetInputHost() { m_handset.processes().RemoveProcessEndListener(this); }

void HandsetInputHost::OnProcessEnd(Process& process) { m_handset.input().OnProcessEnd(process.id); }

uint64_t HandsetInputHost::Tick() { return m_handset.scheduler().Tick(); }

DWORD HandsetInputHost::CurrentProcessId() { return m_handset.processes().CurrentProcess()->id; }

void HandsetInputHost::SetLastError(DWORD error) { m_handset.processes().SetLastError(error); }

// The thread belongs to the calling process, and the returned id is the thread's, not the
// process's.
DWORD HandsetInputHost::StartInputThread(std::function<bool()> ready, std::function<bool()> step) {
    Scheduler& scheduler = m_handset.scheduler();
    ProcessTable& processes = m_handset.processes();
    return processes
        .StartThread(*processes.CurrentProcess(),
                     [&scheduler, ready = std::move(ready), step = std::move(step)] {
                         // Each round waits, with no deadline, until ready holds and then calls
                         // step once. Step is never called before the first wait, and its first
                         // false ends the thread.
                         do scheduler.Block(ready, UINT64_MAX);
                         while (step());
                         return DWORD{0};
                     })
        ->id;
}

DWORD HandsetInputHost::CurrentThreadId() {
    const SimThread* self = Scheduler::Current();
    // 0 stands for a caller that is not a simulated thread, such as the controller.
    return self != nullptr ? self->id : 0;
}

}  // namespace handset
