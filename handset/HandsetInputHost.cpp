#include "HandsetInputHost.h"

#include "Handset.h"
#include "input/InputManager.h"
#include "input/JournalHookApi.h"
#include "kernel/Kernel.h"

namespace handset {

HandsetInputHost::HandsetInputHost(Handset& handset) : m_handset(handset) {
    m_handset.kernel().AddProcessEndListener(this);
    m_handset.kernel().RegisterModule(u"coredll.dll", JournalHookExports());
}

HandsetInputHost::~HandsetInputHost() { m_handset.kernel().RemoveProcessEndListener(this); }

void HandsetInputHost::OnProcessEnd(Process& process) { m_handset.input().OnProcessEnd(process.id); }

uint64_t HandsetInputHost::Tick() { return m_handset.kernel().Tick(); }

DWORD HandsetInputHost::CurrentProcessId() { return m_handset.kernel().CurrentProcess()->id; }

void HandsetInputHost::SetLastError(DWORD error) { m_handset.kernel().SetLastError(error); }

DWORD HandsetInputHost::StartInputThread(std::function<bool()> ready, std::function<bool()> step) {
    Kernel& kernel = m_handset.kernel();
    return kernel
        .StartThread(*kernel.CurrentProcess(),
                     [&kernel, ready = std::move(ready), step = std::move(step)] {
                         do kernel.Block(ready, UINT64_MAX);
                         while (step());
                         return DWORD{0};
                     })
        ->id;
}

DWORD HandsetInputHost::CurrentThreadId() {
    const SimThread* self = Kernel::Current();
    return self != nullptr ? self->id : 0;
}

}  // namespace handset
