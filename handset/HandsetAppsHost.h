// The other applications' view of the rest of the handset, and their listener
// for a process's end (the end of the handset's own process takes their
// windows). Their windows run here, on the window manager directly, so faults
// armed for the service's platform calls never reach them. The handset core
// makes one just before OtherApps and drops it just after.
#pragma once

#include "apps/AppsHost.h"
#include "kernel/ProcessEndListener.h"

namespace handset {

class Handset;

class HandsetAppsHost : public AppsHost, public ProcessEndListener {
public:
    explicit HandsetAppsHost(Handset& handset);
    ~HandsetAppsHost() override;
    HandsetAppsHost(const HandsetAppsHost&) = delete;
    HandsetAppsHost& operator=(const HandsetAppsHost&) = delete;

    void OnProcessEnd(Process& process) override;

    void RunWindow(AppWindow& window) override;
    BOOL PostToWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) override;
    void Event(const std::string& what) override;
    void SettleFromController() override;

private:
    Handset& m_handset;
};

}  // namespace handset
