// The main window of another application of the phone (the FM radio
// application, the media player, the camera), run on a thread of the
// handset's own process (AppsHost::RunWindow) so that FindWindowW finds it
// from any process. It records every message it receives from outside and
// prints `post "CLASS" 0xMSG` (four or more lower-case hex digits) for each;
// the window's own life-cycle messages (creation, WM_CLOSE, destruction) are
// not handed to it. OtherApps owns one per application; only the controller
// opens and closes them.
#pragma once

#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "apps/AppsHost.h"

namespace handset {

class AppWindow {
public:
    AppWindow(AppsHost& host, std::u16string className, std::u16string title);
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Starts the application's thread, which creates the window; nothing when it is open.
    void Open();
    // Posts WM_CLOSE to the window, which destroys it and ends the thread; nothing when it is closed.
    void Close();
    bool IsOpen() const { return m_hwnd != nullptr; }
    HWND hwnd() const { return m_hwnd; }
    const std::u16string& className() const { return m_className; }
    const std::u16string& title() const { return m_title; }
    // Every message received from outside, in order.
    const std::vector<UINT>& Received() const { return m_received; }
    // The handset's own process has ended: the window is gone.
    void OnOwnProcessEnd();

    // ---- the window's thread (AppsHost::RunWindow) ------------------------------
    void OnCreated(HWND hwnd);  // nullptr: the window could not be made
    void OnReceived(UINT message);
    void OnDestroyed();

private:
    AppsHost& m_host;
    std::u16string m_className;
    std::u16string m_title;
    HWND m_hwnd = nullptr;
    bool m_starting = false;  // the thread is started but has not created the window yet
    std::vector<UINT> m_received;
};

}  // namespace handset
