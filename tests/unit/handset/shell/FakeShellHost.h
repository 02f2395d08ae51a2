// A stand-in for the rest of the handset, for the shell's tests: a test
// loads menus and says who made which window; it reads back the event lines,
// the messages posted and sent (a WM_NOTIFY with its record copied), and runs
// the shell's threads only when it says so.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/ShellHost.h"

namespace handset::testing {

struct ShellMessage {
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    NMSHN record;  // a sent WM_NOTIFY's record, as the window saw it
};

class FakeShellHost : public ShellHost {
public:
    void Event(const std::string& what) override { events.push_back(what); }
    const std::vector<RESOURCE_MENU_ITEM>* MenuItems(HMENU menu) override {
        auto it = menus.find(menu);
        return it != menus.end() ? &it->second : nullptr;
    }
    std::optional<DWORD> WindowProcessId(HWND hWnd) override {
        auto it = windowMakers.find(hWnd);
        if (it == windowMakers.end()) return std::nullopt;
        return it->second;
    }
    BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        posted.push_back(ShellMessage{hWnd, msg, wParam, lParam, {}});
        return TRUE;
    }
    LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        NMSHN record{};
        if (msg == WM_NOTIFY) record = *reinterpret_cast<const NMSHN*>(lParam);
        sent.push_back(ShellMessage{hWnd, msg, wParam, lParam, record});
        return 0;
    }
    void RunShellThread(std::function<void()> body) override { threads.push_back(std::move(body)); }

    // Runs the shell's threads asked for so far, in order.
    void RunShellThreads() {
        auto bodies = std::move(threads);
        threads.clear();
        for (auto& body : bodies) body();
    }

    std::map<HMENU, std::vector<RESOURCE_MENU_ITEM>> menus;
    std::map<HWND, DWORD> windowMakers;  // the windows that exist, and the process that made each

    std::vector<std::string> events;
    std::vector<ShellMessage> posted;
    std::vector<ShellMessage> sent;
    std::vector<std::function<void()>> threads;
};

}  // namespace handset::testing
