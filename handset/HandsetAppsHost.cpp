/*
 * Gives the other applications their windows and passes their requests on to the handset. Each
 * RunWindow call starts a thread of the system process, which registers the class, creates the
 * window and pumps its messages until it is destroyed. The AppWindow hears of creation,
 * destruction and other messages through its On... methods, called on that thread.
 */
#include "HandsetAppsHost.h"

#include "Handset.h"
#include "apps/AppWindow.h"
#include "apps/OtherApps.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "registry/ControllerRegistry.h"
#include "windows/WindowManager.h"

namespace handset {

HandsetAppsHost::HandsetAppsHost(Handset& handset) : m_handset(handset) {
    m_handset.processes().AddProcessEndListener(this);
}

HandsetAppsHost::~HandsetAppsHost() { m_handset.processes().RemoveProcessEndListener(this); }

void HandsetAppsHost::OnProcessEnd(Process& process) {
    // The windows' threads belong to the system process, so the end of any other process does not
    // concern the applications.
    if (process.system) m_handset.apps().OnOwnProcessEnd();
}

// The application's thread: the window and its message loop.
void HandsetAppsHost::RunWindow(AppWindow& window) {
    // The thread and the window procedure capture references, so the AppWindow and the window
    // manager must outlive both.
    ProcessTable& processes = m_handset.processes();
    WindowManager& windows = m_handset.windows();
    processes.StartThread(*processes.SystemProcess(), [&windows, &window] {
        // After an earlier opening the class is there already.
        windows.RegisterHandlerClass(window.className(), [&windows, &window](HWND hwnd, UINT message, WPARAM,
                                                                             LPARAM) -> LRESULT {
            switch (message) {
            case WM_NCCREATE:
                // Zero here would make window creation fail.
                return TRUE;
            case WM_CREATE:
            case WM_NCDESTROY:
                return 0;
            case WM_CLOSE:
                windows.DestroyWindow(hwnd);
                return 0;
            case WM_DESTROY:
                // The AppWindow is told before the quit message is posted, while the loop is still
                // running.
                window.OnDestroyed();
                windows.PostQuitMessage(0);
                return 0;
            default:
                window.OnReceived(message);
                return 0;
            }
        });
        HWND hwnd = windows.CreateWindow(0, window.className().c_str(), window.title().c_str(), 0, 0, 0, 240, 320,
                                         nullptr, nullptr, nullptr, nullptr);
        // Called even when creation failed, with a null handle, so the AppWindow learns of that
        // too.
        window.OnCreated(hwnd);
        if (hwnd == nullptr) return DWORD{1};
        MSG msg;
        while (windows.GetMessage(&msg, MessageFilter{nullptr, 0, 0}) > 0) windows.DispatchMessage(msg);
        return DWORD{0};
    });
}

BOOL HandsetAppsHost::PostToWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return m_handset.windows().PostMessage(hWnd, msg, wParam, lParam);
}

void HandsetAppsHost::SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) {
    m_handset.registry().SetDword(root, subKey, name, value);
}

void HandsetAppsHost::Event(const std::string& what) { m_handset.Event(what); }

void HandsetAppsHost::SettleFromController() {
    // Only the controller may start a run; on a simulated thread this does nothing.
    if (m_handset.scheduler().InController()) m_handset.RunUntilIdle();
}

}  // namespace handset
