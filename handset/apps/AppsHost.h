// The other applications' window on the rest of the handset: a window of
// theirs run on a thread of the handset's own process, a post to it, the state
// values they write, where event lines go, and letting the handset run once
// the controller has played one of them. The handset core implements it
// (HandsetAppsHost); tests give OtherApps a fake one, so the applications are
// exercised on their own.
#pragma once

#include <string>

#include "app/platform/Types.h"

namespace handset {

class AppWindow;

// What the other applications need from the rest of the handset.
class AppsHost {
public:
    virtual ~AppsHost() = default;
    // Starts a thread of the handset's own process that makes the window
    // (window.OnCreated, with nullptr when it cannot be made), hands it every
    // message from outside (window.OnReceived) and ends once the window is
    // destroyed (window.OnDestroyed), which WM_CLOSE does.
    virtual void RunWindow(AppWindow& window) = 0;
    virtual BOOL PostToWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) = 0;
    virtual void Event(const std::string& what) = 0;  // prints "@ <time> what"
    // From the controller: runs the handset until every thread waits. From a
    // simulated thread: nothing.
    virtual void SettleFromController() = 0;
};

}  // namespace handset
