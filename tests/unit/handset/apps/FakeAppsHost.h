// A stand-in for the rest of the handset, for the other applications' tests:
// it records every window asked to run, post, state value and event line,
// and plays the window system only when the test settles it from the
// controller: waiting windows are made, and posted messages reach them
// (WM_CLOSE destroys a window).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "apps/AppWindow.h"
#include "apps/AppsHost.h"

namespace handset::testing {

class FakeAppsHost : public AppsHost {
public:
    void RunWindow(AppWindow& window) override { waiting.push_back(&window); }
    BOOL PostToWindow(HWND hWnd, UINT msg, WPARAM, LPARAM) override {
        posts.push_back({hWnd, msg});
        return TRUE;
    }
    void SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) override {
        values[{root, subKey, name}] = value;
    }
    void Event(const std::string& what) override { events.push_back(what); }
    void SettleFromController() override {
        ++settles;
        if (inController) Settle();
    }

    // Makes the windows asked for, then hands each post to its window.
    void Settle() {
        for (AppWindow* window : std::exchange(waiting, {})) {
            const HWND hwnd = reinterpret_cast<HWND>(m_nextWindow);
            m_nextWindow += 0x10;
            m_windows[hwnd] = window;
            window->OnCreated(hwnd);
        }
        for (auto [hwnd, msg] : std::exchange(posts, {})) {
            auto it = m_windows.find(hwnd);
            if (it == m_windows.end()) continue;
            if (msg != WM_CLOSE) {
                it->second->OnReceived(msg);
                continue;
            }
            it->second->OnDestroyed();
            m_windows.erase(it);
        }
    }
    size_t WindowsMade() const { return (m_nextWindow - 0x00010010) / 0x10; }

    DWORD Value(HKEY root, const std::u16string& subKey, const std::u16string& name) const {
        auto it = values.find({root, subKey, name});
        return it == values.end() ? 0xFFFFFFFF : it->second;
    }

    bool inController = true;
    int settles = 0;
    std::vector<AppWindow*> waiting;
    std::vector<std::pair<HWND, UINT>> posts;
    std::map<std::tuple<HKEY, std::u16string, std::u16string>, DWORD> values;
    std::vector<std::string> events;

private:
    uintptr_t m_nextWindow = 0x00010010;
    std::map<HWND, AppWindow*> m_windows;  // made and not destroyed
};

}  // namespace handset::testing
