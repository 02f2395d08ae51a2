/*
 * Gives the shell access to windows, menus and threads. Lookups return an empty result for an
 * unknown handle, messages go through the window manager, and the end of a process is passed on by
 * id.
 */
#include "HandsetShellHost.h"

#include "Handset.h"
#include "kernel/ProcessTable.h"
#include "shell/ShellManager.h"
#include "windows/WindowManager.h"

namespace handset {

HandsetShellHost::HandsetShellHost(Handset& handset) : m_handset(handset) {
    m_handset.processes().AddProcessEndListener(this);
}

HandsetShellHost::~HandsetShellHost() { m_handset.processes().RemoveProcessEndListener(this); }

void HandsetShellHost::OnProcessEnd(Process& process) { m_handset.shell().OnProcessEnd(process.id); }

void HandsetShellHost::Event(const std::string& what) { m_handset.Event(what); }

const std::vector<RESOURCE_MENU_ITEM>* HandsetShellHost::MenuItems(HMENU menu) {
    const MenuEntry* entry = m_handset.windows().FindMenu(menu);
    // Points into the menu's own entry, not to a copy, so it must not be kept beyond the life of
    // that menu.
    return entry != nullptr ? &entry->items : nullptr;
}

std::optional<DWORD> HandsetShellHost::WindowProcessId(HWND hWnd) {
    const WindowEntry* window = m_handset.windows().FindWindow(hWnd);
    // An empty optional means there is no such window, which no process id could be mistaken for.
    if (window == nullptr) return std::nullopt;
    return window->processId;
}

BOOL HandsetShellHost::PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return m_handset.windows().PostMessage(hWnd, msg, wParam, lParam);
}

LRESULT HandsetShellHost::SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return m_handset.windows().SendMessage(hWnd, msg, wParam, lParam);
}

void HandsetShellHost::RunShellThread(std::function<void()> body) {
    ProcessTable& processes = m_handset.processes();
    // The body runs on a thread of the system process, whichever process asked for it, and may
    // outlive this call.
    processes.StartThread(*processes.SystemProcess(), [body = std::move(body)] {
        body();
        return DWORD{0};
    });
}

}  // namespace handset
