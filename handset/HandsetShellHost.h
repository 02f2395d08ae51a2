// The shell's view of the rest of the handset, and its listener for a
// process's end (which forgets the process's sink windows). The handset core
// makes one just before the shell and drops it just after.
#pragma once

#include "kernel/ProcessEndListener.h"
#include "shell/ShellHost.h"

namespace handset {

class Handset;

class HandsetShellHost : public ShellHost, public ProcessEndListener {
public:
    explicit HandsetShellHost(Handset& handset);
    ~HandsetShellHost() override;
    HandsetShellHost(const HandsetShellHost&) = delete;
    HandsetShellHost& operator=(const HandsetShellHost&) = delete;

    void OnProcessEnd(Process& process) override;

    void Event(const std::string& what) override;
    const std::vector<RESOURCE_MENU_ITEM>* MenuItems(HMENU menu) override;
    std::optional<DWORD> WindowProcessId(HWND hWnd) override;
    BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void RunShellThread(std::function<void()> body) override;

private:
    Handset& m_handset;
};

}  // namespace handset
