/*
 * Serves the power manager from the kernel: waits, message queues and handles for notification
 * requests. A request is represented by a placeholder object in the calling process's handle
 * table, so it gets an ordinary handle that CloseHandle can release.
 */
#include "HandsetPowerHost.h"

#include "Handset.h"
#include "kernel/KernelObjects.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "power/PowerManager.h"

namespace handset {

namespace {

// What a notification request's handle stands for in the process's handle
// table; it is never signalled.
class PowerRequestObject : public KernelObject {
public:
    // Kind::Other keeps it apart from message queues, so FindMsgQueue refuses a request handle
    // with ERROR_INVALID_PARAMETER.
    PowerRequestObject() : KernelObject(Kind::Other) {}
    bool IsSignalledFor(const SimThread*) const override { return false; }
};

}  // namespace

HandsetPowerHost::HandsetPowerHost(Handset& handset) : m_handset(handset) {
    m_handset.processes().AddProcessEndListener(this);
}

HandsetPowerHost::~HandsetPowerHost() { m_handset.processes().RemoveProcessEndListener(this); }

void HandsetPowerHost::OnProcessEnd(Process& process) { m_handset.power().OnProcessEnd(process.id); }

void HandsetPowerHost::Event(const std::string& what) { m_handset.Event(what); }

DWORD HandsetPowerHost::CurrentProcessId() { return m_handset.processes().CurrentProcess()->id; }

void HandsetPowerHost::SetLastError(DWORD error) { m_handset.processes().SetLastError(error); }

void HandsetPowerHost::Sleep(DWORD ms) {
    Scheduler& scheduler = m_handset.scheduler();
    // The condition never holds, so only the deadline ends the wait: at tick 5000, Sleep(200)
    // waits for tick 5200. The sum is 64 bits wide, so INFINITE is just a long wait of about 49.7
    // days.
    scheduler.Block([] { return false; }, scheduler.Tick() + ms);
}

DWORD HandsetPowerHost::FindMsgQueue(HANDLE hMsgQ, std::shared_ptr<MsgQueueBuffer>& queue) {
    std::shared_ptr<KernelObject> object = m_handset.processes().Lookup(hMsgQ);
    if (!object) return ERROR_INVALID_HANDLE;
    if (object->kind() != KernelObject::Kind::MsgQueue) return ERROR_INVALID_PARAMETER;
    // The caller shares ownership of the buffer, which therefore stays alive if the program closes
    // its handle. On either error above, queue is left as it was.
    queue = static_cast<MsgQueueObject&>(*object).buffer;
    return ERROR_SUCCESS;
}

HANDLE HandsetPowerHost::NewRequestHandle() {
    ProcessTable& processes = m_handset.processes();
    return processes.AddHandle(*processes.CurrentProcess(), std::make_shared<PowerRequestObject>());
}

void HandsetPowerHost::CloseHandle(HANDLE handle) { m_handset.processes().CloseHandle(handle); }

}  // namespace handset
