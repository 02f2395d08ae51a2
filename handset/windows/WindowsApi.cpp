// The seam's window, message, timer and resource calls, as the handset implements them.
#include <algorithm>

#include "Handset.h"
#include "faults/CallFaults.h"
#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"
#include "windows/MenuItems.h"
#include "windows/WindowManager.h"

using handset::CallFails;
using handset::Current;

namespace {

// Looked up again on each call, so the wrappers below keep no state of their own between calls.
handset::WindowManager& W() { return Current().windows(); }
handset::ProcessTable& Processes() { return Current().processes(); }

// The screen of the documented handset: 240 x 320 pixels, a 26-pixel caption
// and a 26-pixel menu (soft-key) bar.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
// A program that takes both bars off the screen height is left with 320 - 26 - 26 = 268 rows.
constexpr int kCaptionHeight = 26;
constexpr int kMenuHeight = 26;

}  // namespace

WORD WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
    const handset::PlatformCall call;
    // CallFails comes first, so it is consulted even for a null class. Both cases look the same to
    // the caller: 0 with ERROR_INVALID_PARAMETER.
    if (CallFails("RegisterClassW") || lpWndClass == nullptr) {
        Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return W().RegisterClass(*lpWndClass);
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    const handset::PlatformCall call;
    return W().UnregisterClass(lpClassName);
}

BOOL WINAPI GetClassInfoW(HINSTANCE, LPCWSTR, WNDCLASSW*) {
    const handset::PlatformCall call;
    // The answer does not depend on the name asked for, and the caller's WNDCLASSW is left
    // unwritten.
    Processes().SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int x, int y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    const handset::PlatformCall call;
    // A simulated failure returns before the window manager is reached, so no window procedure
    // sees a creation message.
    if (CallFails("CreateWindowExW")) {
        Processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return W().CreateWindow(dwExStyle, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu,
                            hInstance, lpParam);
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    const handset::PlatformCall call;
    return W().DestroyWindow(hWnd);
}

BOOL WINAPI IsWindow(HWND hWnd) {
    const handset::PlatformCall call;
    handset::WindowEntry* window = W().FindWindow(hWnd);
    // An entry can still be found while its destruction is under way, so the flag is tested too.
    // RunMainWindow relies on this answer to decide whether the window still has to be destroyed.
    return window != nullptr && !window->destroying;
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    const handset::PlatformCall call;
    if (CallFails("FindWindowW")) return nullptr;
    return W().FindWindowByName(lpClassName, lpWindowName);
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
    const handset::PlatformCall call;
    switch (Msg) {
    case WM_NCCREATE:
        // Nonzero lets creation go on; by the Windows convention a zero answer to WM_NCCREATE
        // refuses the window.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    default:
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    const handset::PlatformCall call;
    handset::WindowEntry* window = W().FindWindow(hWnd);
    // GWL_USERDATA is the one slot kept. The window test must stay first, because the error chosen
    // below depends on it: an unknown handle is reported ahead of an unsupported index.
    if (window == nullptr || nIndex != GWL_USERDATA) {
        Processes().SetLastError(window == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The previous value is the result, so the first store on a window returns the initial 0. That
    // equals the failure result, and success does not reset the last error; a caller that must
    // tell them apart clears the last error beforehand.
    LONG_PTR old = window->userData;
    window->userData = dwNewLong;
    return old;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
    const handset::PlatformCall call;
    handset::WindowEntry* window = W().FindWindow(hWnd);
    if (window == nullptr || nIndex != GWL_USERDATA) {
        Processes().SetLastError(window == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    return window->userData;
}

// Shares the slot with the LONG_PTR form. A negative value is widened with its sign, so -1 is
// stored as -1, while a returned value wider than LONG loses its upper bits. The inner call makes
// its own PlatformCall while this one is still held, so the two must be able to nest.
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    const handset::PlatformCall call;
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
    const handset::PlatformCall call;
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    const handset::PlatformCall call;
    handset::WindowEntry* window = W().FindWindow(hWnd);
    // The caller's process id variable is left unchanged for an unknown handle, so it must not be
    // read after a 0 result.
    if (window == nullptr) return 0;
    if (lpdwProcessId != nullptr) *lpdwProcessId = window->processId;
    return window->threadId;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR) {
    const handset::PlatformCall call;
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x7F00));
}

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    const handset::PlatformCall call;
    // The base keeps the handle non-null even for index 0; index 5 gives 0x1005.
    return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(0x1000 + static_cast<unsigned>(nIndex)));
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    const handset::PlatformCall call;
    // The result has three meanings despite its type: -1 is an error, and a loop that tests only
    // for nonzero would go on with a MSG that was never filled in.
    if (CallFails("GetMessageW")) return -1;
    return W().GetMessage(lpMsg, handset::MessageFilter{hWnd, wMsgFilterMin, wMsgFilterMax});
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    const handset::PlatformCall call;
    if (CallFails("PeekMessageW")) return FALSE;
    // Only the PM_REMOVE bit is passed on; without it the call asks for a look that leaves the
    // message queued.
    return W().PeekMessage(lpMsg, handset::MessageFilter{hWnd, wMsgFilterMin, wMsgFilterMax},
                           (wRemoveMsg & PM_REMOVE) != 0);
}

BOOL WINAPI TranslateMessage(const MSG*) {
    const handset::PlatformCall call;
    return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    const handset::PlatformCall call;
    return lpMsg != nullptr ? W().DispatchMessage(*lpMsg) : 0;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const handset::PlatformCall call;
    if (CallFails("PostMessageW")) {
        // PostToInstance reads the last error straight after a refused post and traces it before
        // retrying, so a refusal has to set one.
        Processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return W().PostMessage(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const handset::PlatformCall call;
    if (CallFails("PostThreadMessageW")) {
        Processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return W().PostThreadMessage(idThread, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const handset::PlatformCall call;
    // A window procedure may also answer 0, and no last error is set here, so the result alone
    // does not show that the message went undelivered.
    if (CallFails("SendMessageW")) return 0;
    return W().SendMessage(hWnd, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
    const handset::PlatformCall call;
    W().PostQuitMessage(nExitCode);
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    const handset::PlatformCall call;
    if (CallFails("SetTimer")) return 0;
    return W().SetTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    const handset::PlatformCall call;
    return W().KillTimer(hWnd, uIDEvent);
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    const handset::PlatformCall call;
    const PROGRAM_RESOURCES* resources = W().ResourcesOf(hInstance);
    const RESOURCE_STRING* found = nullptr;
    // Without resources CallFails is not consulted at all. A simulated failure leaves found null
    // and so takes the same path as a missing id. If an id occurs twice, the first entry wins.
    if (resources != nullptr && !CallFails("LoadStringW"))
        for (UINT i = 0; i < resources->cStrings && found == nullptr; ++i)
            if (resources->pStrings[i].uID == uID) found = &resources->pStrings[i];
    // Tested before anything is written; this path returns 0 without touching the last error.
    if (lpBuffer == nullptr || cchBufferMax < 0) return 0;
    if (found == nullptr || found->pszText == nullptr) {
        // The buffer becomes an empty string, so a caller that ignores the result does not read
        // stale text. With size 0 there is no room even for the terminator.
        if (cchBufferMax > 0) lpBuffer[0] = 0;
        Processes().SetLastError(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */);
        return 0;
    }
    std::u16string_view text(found->pszText);
    // Here lpBuffer is really the address of a pointer variable and must have room for one. The
    // length returned is that of the whole text, without its terminator.
    if (cchBufferMax == 0) {
        // As on the phone: the buffer receives a read-only pointer to the resource text.
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = found->pszText;
        return static_cast<int>(text.size());
    }
    // The size is at least 1 by now, so the subtraction cannot wrap. Ten characters into a buffer
    // of 4 copy min(10, 3) = 3, put the terminator at index 3 and return 3; truncation is not
    // reported.
    size_t copied = std::min<size_t>(text.size(), static_cast<size_t>(cchBufferMax) - 1);
    std::copy_n(text.data(), copied, lpBuffer);
    lpBuffer[copied] = 0;
    return static_cast<int>(copied);
}

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    const handset::PlatformCall call;
    // Resources are found by number only: a real string pointer is refused, while an id packed
    // into the pointer, as MAKEINTRESOURCE does, is cast back to that number.
    if (CallFails("LoadIconW") || !IS_INTRESOURCE(lpIconName)) return nullptr;
    return W().LoadIcon(hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(lpIconName)));
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    const handset::PlatformCall call;
    return W().DestroyIcon(hIcon);
}

HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    const handset::PlatformCall call;
    if (CallFails("LoadMenuW") || !IS_INTRESOURCE(lpMenuName)) return nullptr;
    return W().LoadMenu(hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(lpMenuName)));
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    const handset::PlatformCall call;
    return W().DestroyMenu(hMenu);
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    const handset::PlatformCall call;
    handset::MenuEntry* menu = W().FindMenu(hMenu);
    if (menu == nullptr) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Works on the stored items in place, so later counts and positions for this handle reflect
    // the removal.
    return handset::RemoveMenuItem(&menu->items, uPosition, uFlags);
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    const handset::PlatformCall call;
    handset::MenuEntry* menu = W().FindMenu(hMenu);
    // -1 sets an unknown handle apart from a valid menu with no items, which gives 0.
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
    const handset::PlatformCall call;
    handset::MenuEntry* menu = W().FindMenu(hMenu);
    return menu != nullptr ? handset::MenuItemIdAt(menu->items, nPos) : 0xFFFFFFFFu;
}

int WINAPI GetSystemMetrics(int nIndex) {
    const handset::PlatformCall call;
    switch (nIndex) {
    case SM_CXSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CYMENU:
        return kMenuHeight;
    // An index not listed above gives 0, with no last error to mark it as unsupported.
    default:
        return 0;
    }
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* lpInitCtrls) {
    const handset::PlatformCall call;
    if (CallFails("InitCommonControlsEx")) return FALSE;
    // Only the pointer is tested; the size and class flags inside the structure are not read.
    return lpInitCtrls != nullptr;
}
