#include "HandsetPowerHost.h"

#include "Handset.h"
#include "kernel/Kernel.h"
#include "kernel/KernelObjects.h"
#include "power/PowerManager.h"

namespace handset {

namespace {

// What a notification request's handle stands for in the process's handle
// table; it is never signalled.
class PowerRequestObject : public KernelObject {
public:
    PowerRequestObject() : KernelObject(Kind::Other) {}
    bool IsSignalledFor(const SimThread*) const override { return false; }
};

}  // namespace

HandsetPowerHost::HandsetPowerHost(Handset& handset) : m_handset(handset) {
    m_handset.kernel().AddProcessEndListener(this);
}

HandsetPowerHost::~HandsetPowerHost() { m_handset.kernel().RemoveProcessEndListener(this); }

void HandsetPowerHost::OnProcessEnd(Process& process) { m_handset.power().OnProcessEnd(process.id); }

void HandsetPowerHost::Event(const std::string& what) { m_handset.Event(what); }

DWORD HandsetPowerHost::CurrentProcessId() { return m_handset.kernel().CurrentProcess()->id; }

void HandsetPowerHost::SetLastError(DWORD error) { m_handset.kernel().SetLastError(error); }

void HandsetPowerHost::Sleep(DWORD ms) {
    Kernel& kernel = m_handset.kernel();
    kernel.Block([] { return false; }, kernel.Tick() + ms);
}

DWORD HandsetPowerHost::FindMsgQueue(HANDLE hMsgQ, std::shared_ptr<MsgQueueBuffer>& queue) {
    std::shared_ptr<KernelObject> object = m_handset.kernel().Lookup(hMsgQ);
    if (!object) return ERROR_INVALID_HANDLE;
    if (object->kind() != KernelObject::Kind::MsgQueue) return ERROR_INVALID_PARAMETER;
    queue = static_cast<MsgQueueObject&>(*object).buffer;
    return ERROR_SUCCESS;
}

HANDLE HandsetPowerHost::NewRequestHandle() {
    Kernel& kernel = m_handset.kernel();
    return kernel.AddHandle(*kernel.CurrentProcess(), std::make_shared<PowerRequestObject>());
}

void HandsetPowerHost::CloseHandle(HANDLE handle) { m_handset.kernel().CloseHandle(handle); }

}  // namespace handset
