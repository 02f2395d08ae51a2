// The small window framework: a window object with a message map, created
// from a class description. CWindowImpl<T> registers T's class on first use
// and routes every message of the window to T::ProcessWindowMessage, which the
// QV_ message-map macros write. Messages a map does not handle go to
// DefWindowProcW.
//
// Used by the scheduler and the notifier windows; one object per window,
// living on the thread that created the window.
#pragma once

#include "app/platform/Platform.h"

struct CWindowClassInfo {
    LPCWSTR pszClassName;
    UINT uStyle;
    int nBackgroundColor;  // a system colour index; the brush is that colour + 1
};

class CWindowBase {
public:
    CWindowBase() = default;
    virtual ~CWindowBase() = default;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    // Handles one message; true when handled, with its result in lResult.
    virtual bool ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) = 0;

    HWND m_hWnd = nullptr;

protected:
    // Registers the class if needed and creates the window; null on failure.
    HWND CreateFromClass(const CWindowClassInfo& info, LPCWSTR pszTitle, DWORD dwStyle, DWORD dwExStyle);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

template <class T>
class CWindowImpl : public CWindowBase {
public:
    HWND Create(LPCWSTR pszTitle, DWORD dwStyle, DWORD dwExStyle) {
        return CreateFromClass(T::GetWndClassInfo(), pszTitle, dwStyle, dwExStyle);
    }
};

// Message-map macros. A handler has the form
//   LRESULT OnX(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
// and may clear bHandled to let the default procedure see the message too. A
// command handler has the form
//   LRESULT OnX(WORD wNotifyCode, WORD wID, LPARAM lParam, bool& bHandled).
#define QV_BEGIN_MSG_MAP()                                                                              \
    bool ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) \
        override {                                                                                    \
        (void)hWnd;                                                                                   \
        bool bHandled = true;

#define QV_MESSAGE_HANDLER(msg, handler)                     \
    if (uMsg == (msg)) {                                     \
        bHandled = true;                                     \
        lResult = handler(uMsg, wParam, lParam, bHandled); \
        if (bHandled) return true;                           \
    }

#define QV_COMMAND_ID_HANDLER(id, handler)                                                     \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                        \
        bHandled = true;                                                                       \
        lResult = handler(HIWORD(wParam), LOWORD(wParam), lParam, bHandled);                   \
        if (bHandled) return true;                                                             \
    }

#define QV_END_MSG_MAP() \
    return false;        \
    }
