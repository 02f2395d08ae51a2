#include "power/PowerManager.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Handset.h"
#include "kernel/Kernel.h"
#include "kernel/KernelObjects.h"

namespace handset {

namespace {

// What a notification request's handle stands for in the process's handle
// table; it is never signalled.
class PowerRequestObject : public KernelObject {
public:
    PowerRequestObject() : KernelObject(Kind::Other) {}
    bool IsSignalledFor(const SimThread*) const override { return false; }
};

struct PowerStateName {
    const char16_t* name;
    DWORD flags;
};

constexpr PowerStateName kStates[] = {
    {u"on", POWER_STATE_ON},
    {u"useridle", POWER_STATE_IDLE},
    {u"unattended", POWER_STATE_UNATTENDED},
};

// A POWER_BROADCAST record: Message, Flags, Length (bytes of the name with its
// terminating NUL) and the name.
std::vector<BYTE> BroadcastRecord(DWORD message, DWORD stateFlags, const std::u16string& stateName) {
    const DWORD cbName = static_cast<DWORD>((stateName.size() + 1) * sizeof(WCHAR));
    const size_t cbHeader = offsetof(POWER_BROADCAST, SystemPowerState);
    std::vector<BYTE> record(cbHeader + cbName, 0);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Message), &message, sizeof message);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Flags), &stateFlags, sizeof stateFlags);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Length), &cbName, sizeof cbName);
    std::memcpy(record.data() + cbHeader, stateName.data(), stateName.size() * sizeof(WCHAR));
    return record;
}

}  // namespace

PowerManager::PowerManager(Handset& handset) : m_handset(handset) { m_handset.kernel().AddProcessEndListener(this); }

PowerManager::~PowerManager() { m_handset.kernel().RemoveProcessEndListener(this); }

void PowerManager::OnProcessEnd(Process& process) {
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(),
                                    [&](const Request& r) { return r.pid == process.id; }),
                     m_requests.end());
}

// ---- the power calls ---------------------------------------------------------------

DWORD PowerManager::SetSystemPowerState(LPCWSTR stateName, DWORD stateFlags, DWORD options) {
    const PowerStateName* state = nullptr;
    for (const PowerStateName& candidate : kStates) {
        const bool matches = stateName != nullptr ? std::u16string_view(stateName) == candidate.name
                                                  : (stateFlags & candidate.flags) != 0;
        if (matches) {
            state = &candidate;
            break;
        }
    }
    if (state == nullptr) return stateName != nullptr ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
    if (state->flags == POWER_STATE_ON && (options & POWER_FORCE) != 0) m_handset.Event("wake");
    if (state->flags != m_stateFlags) Transition(state->flags, state->name);
    return ERROR_SUCCESS;
}

HANDLE PowerManager::RequestNotifications(HANDLE hMsgQ, DWORD flags) {
    Kernel& kernel = m_handset.kernel();
    if (m_requestDelayMs != 0) kernel.Block([] { return false; }, kernel.Tick() + m_requestDelayMs);
    std::shared_ptr<KernelObject> object = kernel.Lookup(hMsgQ);
    if (!object || object->kind() != KernelObject::Kind::MsgQueue || flags == 0) {
        kernel.SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Process& process = *kernel.CurrentProcess();
    HANDLE handle = kernel.AddHandle(process, std::make_shared<PowerRequestObject>());
    m_requests.push_back(Request{process.id, handle, flags, static_cast<MsgQueueObject&>(*object).buffer});
    ++m_requestsGranted;
    kernel.SetLastError(ERROR_SUCCESS);
    return handle;
}

DWORD PowerManager::StopNotifications(HANDLE hNotifications) {
    Kernel& kernel = m_handset.kernel();
    const DWORD pid = kernel.CurrentProcess()->id;
    auto it = std::find_if(m_requests.begin(), m_requests.end(), [&](const Request& r) {
        return r.pid == pid && r.handle == hNotifications;
    });
    if (it == m_requests.end()) return ERROR_INVALID_HANDLE;
    m_requests.erase(it);
    kernel.CloseHandle(hNotifications);
    return ERROR_SUCCESS;
}

// ---- the controller --------------------------------------------------------------

void PowerManager::Transition(DWORD stateFlags, const std::u16string& stateName) {
    m_stateFlags = stateFlags;
    _Broadcast(PBT_TRANSITION, stateFlags, stateName);
}

void PowerManager::_Broadcast(DWORD message, DWORD stateFlags, const std::u16string& stateName) {
    const std::vector<BYTE> record = BroadcastRecord(message, stateFlags, stateName);
    for (Request& request : m_requests) {
        MsgQueueBuffer& queue = *request.queue;
        if ((request.flags & message) == 0 || queue.readers == 0) continue;
        if (queue.maxMessageSize < record.size()) continue;
        if (queue.maxMessages != 0 && queue.records.size() >= queue.maxMessages) continue;
        queue.records.push_back(record);
    }
}

}  // namespace handset
