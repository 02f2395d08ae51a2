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
#include "power/PowerStates.h"

namespace {

std::mutex g_powerMutex;
DWORD g_stateFlags = POWER_STATE_ON;
int g_requestTag = 0;
std::map<HANDLE, HANDLE>& Requests() {  // request handle -> its queue
    static std::map<HANDLE, HANDLE> requests;
    return requests;
}

}  // namespace

DWORD WINAPI SetSystemPowerState(LPCWSTR pwsSystemState, DWORD StateFlags, DWORD Options) {
    const handset::PowerStateName* state = handset::FindPowerState(pwsSystemState, StateFlags);
    if (state == nullptr) return pwsSystemState != nullptr ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
    if (state->flags == POWER_STATE_ON && (Options & POWER_FORCE) != 0) bridge::PrintEvent("wake");
    std::lock_guard<std::mutex> hold(g_powerMutex);
    if (state->flags != g_stateFlags) {
        g_stateFlags = state->flags;
        for (const auto& [request, queue] : Requests())
            bridge::PostToMsgQueue(queue, handset::PowerBroadcastRecord(PBT_TRANSITION, state->flags, state->name));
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
