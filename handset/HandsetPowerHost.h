// The power manager's view of the rest of the handset, and its listener for a
// process's end (which takes the process's notification requests away). The
// handset core makes one just before the power manager and drops it just
// after.
#pragma once

#include "kernel/ProcessEndListener.h"
#include "power/PowerHost.h"

namespace handset {

class Handset;

class HandsetPowerHost : public PowerHost, public ProcessEndListener {
public:
    explicit HandsetPowerHost(Handset& handset);
    ~HandsetPowerHost() override;
    HandsetPowerHost(const HandsetPowerHost&) = delete;
    HandsetPowerHost& operator=(const HandsetPowerHost&) = delete;

    void OnProcessEnd(Process& process) override;

    void Event(const std::string& what) override;
    DWORD CurrentProcessId() override;
    void SetLastError(DWORD error) override;
    void Sleep(DWORD ms) override;
    DWORD FindMsgQueue(HANDLE hMsgQ, std::shared_ptr<MsgQueueBuffer>& queue) override;
    HANDLE NewRequestHandle() override;
    void CloseHandle(HANDLE handle) override;

private:
    Handset& m_handset;
};

}  // namespace handset
