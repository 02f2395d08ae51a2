// A stand-in for the rest of the handset, for the registry's tests: it records
// every event line, post, program start and callback thread the registry asks
// for, lets a test say which windows exist, and runs the callback threads only
// when the test says so.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "registry/RegistryHost.h"

namespace handset::testing {

struct PostedMessage {
    std::u16string windowClass;   // empty for a post to a window handle
    std::u16string windowTitle;
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct StartedProgram {
    std::u16string path;
    std::u16string cmdLine;
};

class FakeRegistryHost : public RegistryHost {
public:
    DWORD CurrentProcessId() override { return currentPid; }
    void Event(const std::string& what) override { events.push_back(what); }
    bool PostToWindowByName(const std::u16string& cls, const std::u16string& title, UINT msg, WPARAM wParam,
                            LPARAM lParam) override {
        if (windows.count({cls, title}) == 0) return false;
        posts.push_back(PostedMessage{cls, title, nullptr, msg, wParam, lParam});
        return true;
    }
    BOOL PostToWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        posts.push_back(PostedMessage{u"", u"", hWnd, msg, wParam, lParam});
        return TRUE;
    }
    void StartProgram(const std::u16string& path, const std::u16string& cmdLine) override {
        started.push_back(StartedProgram{path, cmdLine});
    }
    void RunCallbackThread(DWORD pid, std::function<void()> fn) override {
        callbackThreads.emplace_back(pid, std::move(fn));
    }

    // Runs the callback threads asked for so far, in order; the pids they ran for.
    std::vector<DWORD> RunCallbackThreads() {
        std::vector<DWORD> pids;
        auto threads = std::move(callbackThreads);
        callbackThreads.clear();
        for (auto& [pid, fn] : threads) {
            pids.push_back(pid);
            fn();
        }
        return pids;
    }

    DWORD currentPid = 0;
    std::set<std::pair<std::u16string, std::u16string>> windows;   // class, title

    std::vector<std::string> events;
    std::vector<PostedMessage> posts;
    std::vector<StartedProgram> started;
    std::vector<std::pair<DWORD, std::function<void()>>> callbackThreads;
};

}  // namespace handset::testing
