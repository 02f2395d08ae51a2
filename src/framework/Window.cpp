#include "framework/Window.h"

#include <map>

namespace {

// The window objects of this process by handle, and the object each thread is
// creating (its handle is not known before the first message arrives).
struct WindowRegistry {
    std::map<HWND, CWindowBase*> windows;
    std::map<DWORD, CWindowBase*> creating;
};

WindowRegistry& Registry() {
    WindowRegistry*& registry = ProcessLocal<WindowRegistry>::Ref();
    if (registry == nullptr) registry = new WindowRegistry();
    return *registry;
}

}  // namespace

HWND CWindowBase::CreateFromClass(const CWindowClassInfo& info, LPCWSTR pszTitle, DWORD dwStyle, DWORD dwExStyle) {
    WNDCLASSW wc{};
    wc.style = info.uStyle;
    wc.lpfnWndProc = &CWindowBase::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(info.nBackgroundColor + 1));
    wc.lpszClassName = info.pszClassName;
    RegisterClassW(&wc);  // fails harmlessly when the class is registered already

    WindowRegistry& registry = Registry();
    registry.creating[GetCurrentThreadId()] = this;
    HWND hWnd = CreateWindowExW(dwExStyle, info.pszClassName, pszTitle, dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
    Registry().creating.erase(GetCurrentThreadId());
    return hWnd;
}

LRESULT CALLBACK CWindowBase::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    WindowRegistry& registry = Registry();
    CWindowBase* window = nullptr;
    auto it = registry.windows.find(hWnd);
    if (it != registry.windows.end()) {
        window = it->second;
    } else {
        auto creating = registry.creating.find(GetCurrentThreadId());
        if (creating != registry.creating.end()) {
            window = creating->second;
            window->m_hWnd = hWnd;
            registry.windows[hWnd] = window;
            registry.creating.erase(creating);
        }
    }
    LRESULT lResult = 0;
    bool handled = window != nullptr && window->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
    if (!handled) lResult = DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
        Registry().windows.erase(hWnd);
        if (window != nullptr) window->m_hWnd = nullptr;
    }
    return lResult;
}
