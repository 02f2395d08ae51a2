#include "framework/Window.h"

namespace {

// Each window keeps its object in its own user-data slot, which only the
// window's thread reads or writes (a window procedure runs on the thread that
// created the window): windows of different threads share nothing here.
CWindowBase* WindowObject(HWND hWnd, UINT uMsg, LPARAM lParam) {
    auto* window = reinterpret_cast<CWindowBase*>(GetWindowLongPtrW(hWnd, GWL_USERDATA));
    // The object comes with the creation messages, before any other message.
    if (window == nullptr && (uMsg == WM_NCCREATE || uMsg == WM_CREATE) && lParam != 0) {
        window = static_cast<CWindowBase*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (window == nullptr) return nullptr;
        window->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    return window;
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

    return CreateWindowExW(dwExStyle, info.pszClassName, pszTitle, dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, this);
}

LRESULT CALLBACK CWindowBase::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CWindowBase* window = WindowObject(hWnd, uMsg, lParam);
    LRESULT lResult = 0;
    bool handled = window != nullptr && window->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
    if (!handled) lResult = DefWindowProcW(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY && window != nullptr) {
        SetWindowLongPtrW(hWnd, GWL_USERDATA, 0);
        window->m_hWnd = nullptr;
    }
    return lResult;
}
