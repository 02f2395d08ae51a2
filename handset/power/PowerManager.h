// The power manager: the device's power state, the idle timer, and the
// transition notifications it writes as POWER_BROADCAST records into the
// message queues of the programs that asked for them.
//
// Callers: the seam's power calls (PowerApi.cpp) from simulated threads, and
// the controller (qvsim's `power`, tests), which plays the transitions the
// device makes by itself. Under the run token, like the rest of the handset.
// What it needs of the rest of the handset it asks of its PowerHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

class PowerHost;
struct MsgQueueBuffer;

class PowerManager {
public:
    explicit PowerManager(PowerHost& host);
    PowerManager(const PowerManager&) = delete;
    PowerManager& operator=(const PowerManager&) = delete;

    // The process has ended: its notification requests go.
    void OnProcessEnd(DWORD pid);

    // ---- the power calls ---------------------------------------------------------
    // A state by name ("on", "useridle", "unattended") or, with no name, by the
    // state bits. POWER_STATE_ON with POWER_FORCE is the service waking the
    // device: printed as the `wake` event. A change of state is broadcast.
    DWORD SetSystemPowerState(LPCWSTR stateName, DWORD stateFlags, DWORD options);
    void SystemIdleTimerReset() { ++m_idleTimerResets; }
    // hMsgQ must be a message queue handle of the calling process; records go
    // into its buffer. The result is a handle of the calling process.
    HANDLE RequestNotifications(HANDLE hMsgQ, DWORD flags);
    DWORD StopNotifications(HANDLE hNotifications);

    // ---- the controller ------------------------------------------------------------
    // The device moves into a state: one PBT_TRANSITION record for every
    // request that takes transitions. A queue that is full, closed or too small
    // for the record misses it, as it would on the phone.
    void Transition(DWORD stateFlags, const std::u16string& stateName);
    DWORD StateFlags() const { return m_stateFlags; }
    uint64_t IdleTimerResets() const { return m_idleTimerResets; }
    // Requests in force now, and requests granted since the device started.
    size_t RequestCount() const { return m_requests.size(); }
    uint64_t RequestsGranted() const { return m_requestsGranted; }
    // RequestPowerNotifications answers only after ms of handset time: a slow
    // power manager, so a caller's own time-outs can be reached.
    void SetRequestDelay(DWORD ms) { m_requestDelayMs = ms; }

private:
    struct Request {
        DWORD pid;
        HANDLE handle;
        DWORD flags;
        std::shared_ptr<MsgQueueBuffer> queue;
    };

    void _Broadcast(DWORD message, DWORD stateFlags, const std::u16string& stateName);

    PowerHost& m_host;
    DWORD m_stateFlags = POWER_STATE_ON;
    uint64_t m_idleTimerResets = 0;
    DWORD m_requestDelayMs = 0;
    uint64_t m_requestsGranted = 0;
    std::vector<Request> m_requests;  // in the order they were made
};

}  // namespace handset
