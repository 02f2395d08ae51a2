// Power management in one process: the power state, its transitions sent as
// POWER_BROADCAST records to the queues that asked for them, and the "wake"
// event when the service forces the device on. The device starts on.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "MsgQueues.h"
#include "PhoneOutput.h"

namespace {

struct PowerStateName {
    DWORD flags;
    const char16_t* name;
};
constexpr PowerStateName kStates[] = {{POWER_STATE_ON, u"on"},
                                      {POWER_STATE_IDLE, u"useridle"},
                                      {POWER_STATE_UNATTENDED, u"unattended"},
                                      {POWER_STATE_SUSPEND, u"suspend"},
                                      {POWER_STATE_OFF, u"off"},
                                      {POWER_STATE_RESET, u"reboot"}};

std::mutex g_powerMutex;
DWORD g_stateFlags = POWER_STATE_ON;
int g_requestTag = 0;
std::map<HANDLE, HANDLE>& Requests() {  // request handle -> its queue
    static std::map<HANDLE, HANDLE> requests;
    return requests;
}

std::vector<BYTE> TransitionRecord(DWORD flags, const std::u16string& name) {
    const DWORD cbName = static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR));
    std::vector<BYTE> record(offsetof(POWER_BROADCAST, SystemPowerState) + cbName, 0);
    const DWORD message = PBT_TRANSITION;
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Message), &message, sizeof message);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Flags), &flags, sizeof flags);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, Length), &cbName, sizeof cbName);
    std::memcpy(record.data() + offsetof(POWER_BROADCAST, SystemPowerState), name.c_str(), cbName);
    return record;
}

}  // namespace

DWORD WINAPI SetSystemPowerState(LPCWSTR pwsSystemState, DWORD StateFlags, DWORD Options) {
    const PowerStateName* state = nullptr;
    for (const PowerStateName& candidate : kStates) {
        const bool matches = pwsSystemState != nullptr ? std::u16string_view(pwsSystemState) == candidate.name
                                                       : (StateFlags & candidate.flags) != 0;
        if (matches) {
            state = &candidate;
            break;
        }
    }
    if (state == nullptr) return pwsSystemState != nullptr ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
    if (state->flags == POWER_STATE_ON && (Options & POWER_FORCE) != 0) bridge::PrintEvent("wake");
    std::lock_guard<std::mutex> hold(g_powerMutex);
    if (state->flags != g_stateFlags) {
        g_stateFlags = state->flags;
        for (const auto& [request, queue] : Requests())
            bridge::PostToMsgQueue(queue, TransitionRecord(state->flags, state->name));
    }
    return ERROR_SUCCESS;
}

void WINAPI SystemIdleTimerReset() {}

HANDLE WINAPI RequestPowerNotifications(HANDLE hMsgQ, DWORD Flags) {
    if (hMsgQ == nullptr || Flags == 0) {
        Win32_SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(g_powerMutex);
    HANDLE request = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7E000000u + 4u * ++g_requestTag));
    Requests()[request] = hMsgQ;
    return request;
}

DWORD WINAPI StopPowerNotifications(HANDLE h) {
    std::lock_guard<std::mutex> hold(g_powerMutex);
    return Requests().erase(h) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
