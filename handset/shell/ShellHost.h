// The shell's window on the rest of the handset: where event lines go, the
// soft-key menus programs have loaded, who made a sink window, and how a
// soft key or a dismissal reaches that window. The handset core implements it
// (HandsetShellHost); tests give the shell a fake one, so the bubbles are
// exercised on their own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

// What the shell needs from the rest of the handset.
class ShellHost {
public:
    virtual ~ShellHost() = default;
    virtual void Event(const std::string& what) = 0;  // prints "@ <time> what"
    // The items of a loaded menu, in menu order; nullptr for a menu the
    // handset does not know. Good until the menu changes.
    virtual const std::vector<RESOURCE_MENU_ITEM>* MenuItems(HMENU menu) = 0;
    // The process that made the window; none when there is no such window.
    virtual std::optional<DWORD> WindowProcessId(HWND hWnd) = 0;
    virtual BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // Sends from the thread running now; the window's answer.
    virtual LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // Runs body on a new thread of the handset's own process, when the
    // handset runs next.
    virtual void RunShellThread(std::function<void()> body) = 0;
};

}  // namespace handset
