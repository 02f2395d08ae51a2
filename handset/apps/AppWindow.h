// The main window of another application of the phone (the FM radio
// application, the media player, the camera), run on a thread of the
// handset's own process so that FindWindowW finds it from any process. It
// records every message it receives from outside and prints
// `post "CLASS" 0xMSG` (four or more lower-case hex digits) for each; the
// window's own life-cycle messages (creation, WM_CLOSE, destruction) are not
// recorded. OtherApps owns one per application; only the controller opens
// and closes them.
#pragma once

#include <string>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

class Handset;
class Process;

class AppWindow {
public:
    AppWindow(Handset& handset, std::u16string className, std::u16string title);
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Starts the application's thread, which creates the window; nothing when it is open.
    void Open();
    // Posts WM_CLOSE to the window, which destroys it and ends the thread; nothing when it is closed.
    void Close();
    bool IsOpen() const { return m_hwnd != nullptr; }
    HWND hwnd() const { return m_hwnd; }
    const std::u16string& className() const { return m_className; }
    // Every message received from outside, in order.
    const std::vector<UINT>& Received() const { return m_received; }
    // The handset's own process has ended: the window is gone.
    void OnProcessEnd(Process& process);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    DWORD _Run();
    LRESULT _OnMessage(UINT message);

    Handset& m_handset;
    std::u16string m_className;
    std::u16string m_title;
    HWND m_hwnd = nullptr;
    bool m_starting = false;  // the thread is started but has not created the window yet
    std::vector<UINT> m_received;
};

}  // namespace handset
