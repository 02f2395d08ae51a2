/*
 * Tracks the device's power state and tells the programs that asked about its changes.
 * RequestNotifications ties a process, a handle and a message queue into a request, which lasts
 * until StopNotifications or OnProcessEnd removes it. SetSystemPowerState looks the state up and
 * goes through Transition only when it differs from the current one; Transition itself broadcasts
 * without comparing.
 */
#include "power/PowerManager.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kernel/KernelObjects.h"
#include "power/PowerHost.h"
#include "power/PowerStates.h"

namespace handset {

PowerManager::PowerManager(PowerHost& host) : m_host(host) {}

// Removing a request also gives up its share of the queue buffer. The request handles are not
// closed here.
void PowerManager::OnProcessEnd(DWORD pid) {
    m_requests.erase(std::remove_if(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.pid == pid; }),
                     m_requests.end());
}

// ---- the power calls ---------------------------------------------------------------

DWORD PowerManager::SetSystemPowerState(LPCWSTR stateName, DWORD stateFlags, DWORD options) {
    const PowerStateName* state = FindPowerState(stateName, stateFlags);
    // An unknown name and a call without a name whose bits match no state get different errors.
    if (state == nullptr) return stateName != nullptr ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
    // The wake line is printed even when the device is already on; in that case no broadcast
    // follows.
    if (state->flags == POWER_STATE_ON && (options & POWER_FORCE) != 0) m_host.Event("wake");
    if (state->flags != m_stateFlags) Transition(state->flags, state->name);
    return ERROR_SUCCESS;
}

HANDLE PowerManager::RequestNotifications(HANDLE hMsgQ, DWORD flags) {
    // The wait comes before the queue lookup, so the handle is judged as it stands after the
    // delay.
    if (m_requestDelayMs != 0) m_host.Sleep(m_requestDelayMs);
    std::shared_ptr<MsgQueueBuffer> queue;
    DWORD error = m_host.FindMsgQueue(hMsgQ, queue);
    // Flags of 0 would match no message. A bad queue handle is reported ahead of them.
    if (error == ERROR_SUCCESS && flags == 0) error = ERROR_INVALID_PARAMETER;
    if (error != ERROR_SUCCESS) {
        m_host.SetLastError(error);
        return nullptr;
    }
    HANDLE handle = m_host.NewRequestHandle();
    m_requests.push_back(Request{m_host.CurrentProcessId(), handle, flags, std::move(queue)});
    ++m_requestsGranted;
    m_host.SetLastError(ERROR_SUCCESS);
    return handle;
}

DWORD PowerManager::StopNotifications(HANDLE hNotifications) {
    const DWORD pid = m_host.CurrentProcessId();
    // The process must match as well as the handle, so a program cannot stop another one's
    // request.
    auto it = std::find_if(m_requests.begin(), m_requests.end(), [&](const Request& r) {
        return r.pid == pid && r.handle == hNotifications;
    });
    if (it == m_requests.end()) return ERROR_INVALID_HANDLE;
    m_requests.erase(it);
    m_host.CloseHandle(hNotifications);
    return ERROR_SUCCESS;
}

// ---- the controller --------------------------------------------------------------

void PowerManager::Transition(DWORD stateFlags, const std::u16string& stateName) {
    m_stateFlags = stateFlags;
    _Broadcast(PBT_TRANSITION, stateFlags, stateName);
}

void PowerManager::_Broadcast(DWORD message, DWORD stateFlags, const std::u16string& stateName) {
    const std::vector<BYTE> record = PowerBroadcastRecord(message, stateFlags, stateName);
    for (Request& request : m_requests) {
        MsgQueueBuffer& queue = *request.queue;
        // A queue without readers counts as closed.
        if ((request.flags & message) == 0 || queue.readers == 0) continue;
        if (queue.maxMessageSize < record.size()) continue;
        // A maxMessages of 0 means no limit. At a limit of 2, a third unread record is dropped and
        // the older two stay.
        if (queue.maxMessages != 0 && queue.records.size() >= queue.maxMessages) continue;
        queue.records.push_back(record);
    }
}

}  // namespace handset
