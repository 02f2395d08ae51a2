// The input manager's view of the rest of the handset, and its listener for a
// process's end (which takes the process's hooks away). It also makes the
// journal hook calls "coredll.dll" exports. The handset core makes one just
// before the input manager and drops it just after.
#pragma once

#include "input/InputHost.h"
#include "kernel/ProcessEndListener.h"

namespace handset {

class Handset;

class HandsetInputHost : public InputHost, public ProcessEndListener {
public:
    explicit HandsetInputHost(Handset& handset);
    ~HandsetInputHost() override;
    HandsetInputHost(const HandsetInputHost&) = delete;
    HandsetInputHost& operator=(const HandsetInputHost&) = delete;

    void OnProcessEnd(Process& process) override;

    uint64_t Tick() override;
    DWORD CurrentProcessId() override;
    void SetLastError(DWORD error) override;
    DWORD StartInputThread(std::function<bool()> ready, std::function<bool()> step) override;
    DWORD CurrentThreadId() override;

private:
    Handset& m_handset;
};

}  // namespace handset
