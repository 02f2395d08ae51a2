// A program for the handset whose two threads both touch one variable, each
// case with one way of ordering the two, or none; the --tsan build's race
// tests run it (tests/race/CMakeLists.txt). The race detector must report
// the unordered case and none of the others: that shows it sees the handset's
// threads as threads, and that each platform call below orders what it
// promises to.
//
//   qv_race_probe CASE    runs CASE on a fresh handset; 0 when it ran to its end
#include <cstdio>
#include <cstring>
#include <string>

#include "Handset.h"
#include "app/platform/Platform.h"

namespace {

// What both threads touch, and what they need to reach each other.
struct Shared {
    int value = 0;
    DWORD mainThreadId = 0;
    HWND hWnd = nullptr;
    HANDLE hEvent = nullptr;
    CRITICAL_SECTION cs;
};

void Touch(Shared& shared) { shared.value = shared.value + 1; }

// Lets the other thread run first; orders nothing.
void LetOthersRun() { Sleep(10); }

DWORD WINAPI TouchAlone(LPVOID p) {
    Touch(*static_cast<Shared*>(p));
    return 0;
}

DWORD WINAPI TouchInCriticalSection(LPVOID p) {
    auto& shared = *static_cast<Shared*>(p);
    EnterCriticalSection(&shared.cs);
    Touch(shared);
    LeaveCriticalSection(&shared.cs);
    return 0;
}

DWORD WINAPI TouchThenPost(LPVOID p) {
    auto& shared = *static_cast<Shared*>(p);
    Touch(shared);
    PostThreadMessageW(shared.mainThreadId, WM_APP, 0, 0);
    return 0;
}

DWORD WINAPI TouchThenSend(LPVOID p) {
    auto& shared = *static_cast<Shared*>(p);
    Touch(shared);
    SendMessageW(shared.hWnd, WM_APP, 0, reinterpret_cast<LPARAM>(&shared));
    Touch(shared);  // after the window procedure's touch: ordered by the answer
    PostThreadMessageW(shared.mainThreadId, WM_QUIT, 0, 0);
    return 0;
}

DWORD WINAPI TouchThenSetEvent(LPVOID p) {
    auto& shared = *static_cast<Shared*>(p);
    Touch(shared);
    EventModify(shared.hEvent, EVENT_SET);
    return 0;
}

LRESULT CALLBACK TouchingProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_APP) {
        Touch(*reinterpret_cast<Shared*>(lParam));
        return 1;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

HANDLE Start(LPTHREAD_START_ROUTINE routine, Shared& shared) {
    return CreateThread(nullptr, 0, routine, &shared, 0, nullptr);
}

void Join(HANDLE hThread) {
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
}

// The main thread of each case; false when a platform call failed.
bool RunCase(const std::u16string& name, Shared& shared) {
    MSG msg;
    if (name == u"unordered") {
        HANDLE h = Start(TouchAlone, shared);
        LetOthersRun();
        Touch(shared);
        Join(h);
        return true;
    }
    if (name == u"critical-section") {
        InitializeCriticalSection(&shared.cs);
        HANDLE h = Start(TouchInCriticalSection, shared);
        LetOthersRun();
        EnterCriticalSection(&shared.cs);
        Touch(shared);
        LeaveCriticalSection(&shared.cs);
        Join(h);
        DeleteCriticalSection(&shared.cs);
        return true;
    }
    if (name == u"posted-message") {
        PeekMessageW(&msg, nullptr, 0, 0, 0);  // leaves the message: the queue exists before the post
        shared.mainThreadId = GetCurrentThreadId();
        HANDLE h = Start(TouchThenPost, shared);
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0 || msg.message != WM_APP) return false;
        Touch(shared);
        Join(h);
        return true;
    }
    if (name == u"sent-message") {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TouchingProc;
        wc.lpszClassName = u"RaceProbe";
        RegisterClassW(&wc);
        shared.hWnd = CreateWindowExW(0, u"RaceProbe", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        shared.mainThreadId = GetCurrentThreadId();
        if (shared.hWnd == nullptr) return false;
        HANDLE h = Start(TouchThenSend, shared);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        Join(h);
        DestroyWindow(shared.hWnd);
        return true;
    }
    if (name == u"start-and-join") {
        Touch(shared);
        HANDLE h = Start(TouchAlone, shared);
        Join(h);
        Touch(shared);
        return true;
    }
    if (name == u"event") {
        shared.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE h = Start(TouchThenSetEvent, shared);
        if (WaitForSingleObject(shared.hEvent, INFINITE) != WAIT_OBJECT_0) return false;
        Touch(shared);
        Join(h);
        CloseHandle(shared.hEvent);
        return true;
    }
    return false;
}

int WINAPI ProbeMain(HINSTANCE, HINSTANCE, LPWSTR cmdLine, int) {
    auto* shared = new Shared();
    const bool ran = RunCase(cmdLine, *shared);
    delete shared;
    return ran ? 0 : 1;
}

const PROGRAM_IMAGE kProbeImage = {&ProbeMain, nullptr};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_race_probe CASE\n");
        return 2;
    }
    std::u16string name;
    for (const char* c = argv[1]; *c != 0; ++c) name.push_back(static_cast<char16_t>(*c));
    const std::u16string path = u"\\Windows\\raceprobe.exe";
    handset::Handset hs;
    hs.RegisterProgram(path, &kProbeImage);
    const DWORD pid = hs.StartProgram(path, name);
    hs.RunFor(1000);  // every case ends well within it
    const DWORD exitCode = hs.ProcessExitCode(pid);
    if (exitCode != 0) std::fprintf(stderr, "qv_race_probe: %s ended with %u\n", argv[1], exitCode);
    return exitCode == 0 ? 0 : 1;
}
