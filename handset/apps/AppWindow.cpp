#include "apps/AppWindow.h"

#include <cstdio>

#include "Handset.h"
#include "kernel/Kernel.h"
#include "text/Utf.h"
#include "windows/WindowManager.h"

namespace handset {

namespace {

bool IsLifeCycleMessage(UINT message) {
    switch (message) {
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_CLOSE:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return true;
    default:
        return false;
    }
}

}  // namespace

AppWindow::AppWindow(Handset& handset, std::u16string className, std::u16string title)
    : m_handset(handset), m_className(std::move(className)), m_title(std::move(title)) {}

void AppWindow::Open() {
    if (m_hwnd != nullptr || m_starting) return;
    m_starting = true;
    Kernel& kernel = m_handset.kernel();
    kernel.StartThread(*kernel.SystemProcess(), [this] { return _Run(); });
}

void AppWindow::Close() {
    if (m_hwnd == nullptr) return;
    m_handset.windows().PostMessage(m_hwnd, WM_CLOSE, 0, 0);
}

void AppWindow::OnProcessEnd(Process& process) {
    if (!process.system) return;
    m_hwnd = nullptr;
    m_starting = false;
}

// The application's thread: the window and its message loop. The window
// manager is used directly, so faults armed for the service's platform calls
// never reach the other applications.
DWORD AppWindow::_Run() {
    WindowManager& windows = m_handset.windows();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &AppWindow::WindowProc;
    wc.lpszClassName = m_className.c_str();
    windows.RegisterClass(wc);  // after an earlier opening the class is there already
    HWND hwnd = windows.CreateWindow(0, m_className.c_str(), m_title.c_str(), 0, 0, 0, 240, 320, nullptr, nullptr,
                                     nullptr, nullptr);
    m_starting = false;
    if (hwnd == nullptr) return 1;
    windows.FindWindow(hwnd)->userData = reinterpret_cast<LONG_PTR>(this);
    m_hwnd = hwnd;
    MSG msg;
    while (windows.GetMessage(&msg, MessageFilter{nullptr, 0, 0}) > 0) windows.DispatchMessage(msg);
    return 0;
}

LRESULT CALLBACK AppWindow::WindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    WindowManager& windows = Current().windows();
    WindowEntry* window = windows.FindWindow(hwnd);
    AppWindow* app = window != nullptr ? reinterpret_cast<AppWindow*>(window->userData) : nullptr;
    switch (message) {
    case WM_CLOSE:
        windows.DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (app != nullptr) app->m_hwnd = nullptr;
        windows.PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    if (app != nullptr && !IsLifeCycleMessage(message)) return app->_OnMessage(message);
    return message == WM_NCCREATE ? TRUE : 0;
}

LRESULT AppWindow::_OnMessage(UINT message) {
    m_received.push_back(message);
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", message);
    m_handset.Event("post \"" + ToUtf8(m_className) + "\" " + text);
    return 0;
}

}  // namespace handset
