// Windows and messages on the handset: window classes (per process), windows
// owned by threads, one message queue per thread with posted messages, sent
// messages, WM_QUIT and timers, and the menu and icon objects loaded from a
// program's resources. The seam's window calls are thin wrappers over it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/ProcessEndListener.h"
#include "windows/LoadedResourceTable.h"

namespace handset {

class ProcessTable;
class Scheduler;
class Process;
class SimThread;

// A message sent to a window of another thread, waiting for its answer.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD receiverThreadId;
    LRESULT result = 0;
    bool done = false;
};

struct ThreadTimer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
    bool reported = false;  // a message wait has seen it due
};

// One thread's message queue: posted and sent messages, WM_QUIT and timers.
struct ThreadQueue {
    DWORD processId = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    std::vector<ThreadTimer> timers;
    // Counts what arrived; a message wait wakes only for what arrived since
    // the thread last looked at its queue.
    uint64_t arrivals = 0;
    uint64_t arrivalsSeen = 0;
};

// The window procedure of a window the handset runs itself (another
// application's): a callable, so it reaches its owner without a global.
typedef std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> WindowHandler;

struct WindowClassEntry {
    DWORD processId;
    std::u16string name;
    WNDPROC proc;
    UINT style;
    HINSTANCE instance;
    std::shared_ptr<const WindowHandler> handler;  // in place of proc when set
};

struct WindowEntry {
    HWND hwnd;
    std::u16string className;
    std::u16string title;
    WNDPROC proc;
    std::shared_ptr<const WindowHandler> handler;  // in place of proc when set
    DWORD style;
    DWORD exStyle;
    DWORD threadId;
    DWORD processId;
    LONG_PTR userData = 0;
    bool destroying = false;
};

struct MenuEntry {
    DWORD processId;
    UINT resourceId;
    std::vector<RESOURCE_MENU_ITEM> items;
};

struct IconEntry {
    DWORD processId;
    UINT resourceId;
    std::u16string name;
};

// A message filter: which window (nullptr: any of the thread's, including
// thread messages) and which range (0, 0: all).
struct MessageFilter {
    HWND hwnd;
    UINT min;
    UINT max;
};

class WindowManager : public ProcessEndListener {
public:
    WindowManager(Scheduler& scheduler, ProcessTable& processes);
    ~WindowManager() override;

    ThreadQueue& EnsureQueue(SimThread& thread);
    ThreadQueue* FindQueue(DWORD threadId);
    // Whether a message wait with this wake mask ends now: for input that
    // arrived since the thread last looked (or any input, with onlyNew false).
    bool QueueHasInput(SimThread& thread, DWORD wakeMask, bool onlyNew);
    // A message wait returned for queue input: what is there now counts as seen.
    void MarkInputSeen(SimThread& thread);
    uint64_t EarliestTimerDue(const SimThread& thread, bool unreportedOnly = false);
    void OnProcessEnd(Process& process) override;
    // A finished thread leaves neither windows nor a queue behind: nothing
    // can answer them any more.
    void OnThreadEnd(SimThread& thread);

    // ---- classes and windows -------------------------------------------
    WORD RegisterClass(const WNDCLASSW& wc);
    // A class of the calling process whose windows' messages go to handler.
    WORD RegisterHandlerClass(const std::u16string& name, WindowHandler handler);
    BOOL UnregisterClass(LPCWSTR name);
    HWND CreateWindow(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy,
                      HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
    BOOL DestroyWindow(HWND hwnd);
    WindowEntry* FindWindow(HWND hwnd);
    HWND FindWindowByName(const char16_t* className, const char16_t* title);
    // Every window that is not being destroyed, in the order created
    // (WindowList.cpp); for messages that name what exists.
    std::vector<const WindowEntry*> LiveWindows() const;

    // ---- messages --------------------------------------------------------
    BOOL GetMessage(MSG* msg, const MessageFilter& filter);
    BOOL PeekMessage(MSG* msg, const MessageFilter& filter, bool remove);
    LRESULT DispatchMessage(const MSG& msg);
    BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PostQuitMessage(int code);

    // ---- timers ------------------------------------------------------------
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(HWND hwnd, UINT_PTR id);

    // ---- resources -----------------------------------------------------------
    const PROGRAM_RESOURCES* ResourcesOf(HINSTANCE instance);
    HMENU LoadMenu(HINSTANCE instance, UINT id);
    MenuEntry* FindMenu(HMENU menu);
    BOOL DestroyMenu(HMENU menu);
    HICON LoadIcon(HINSTANCE instance, UINT id);
    IconEntry* FindIcon(HICON icon);
    BOOL DestroyIcon(HICON icon);
    // How many menus and icons each process holds loaded, by process id
    // (WindowObjectCounts.cpp); for qvsim's `resources`, the leak check.
    std::map<DWORD, size_t> MenuCounts() const;
    std::map<DWORD, size_t> IconCounts() const;

private:
    WindowClassEntry* FindClass(DWORD processId, const std::u16string& name);
    // Adds the class unless the process has one of that name; its atom or 0.
    WORD AddClass(WindowClassEntry entry);
    bool Matches(const MSG& msg, const MessageFilter& filter) const;
    bool HasMatchingPosted(const ThreadQueue& queue, const MessageFilter& filter) const;
    bool TakePosted(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg);
    bool TakeTimer(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg);
    bool TimerDue(const ThreadQueue& queue, const MessageFilter& filter) const;
    bool TimerMatches(const ThreadTimer& timer, const MessageFilter& filter) const;
    // The earliest due time of a timer the filter lets through; what a
    // filtered GetMessage can wait for (UINT64_MAX: none).
    uint64_t EarliestMatchingTimerDue(const ThreadQueue& queue, const MessageFilter& filter) const;
    void DeliverSentMessages(ThreadQueue& queue);
    LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool ThreadAlive(DWORD threadId);

    Scheduler& m_scheduler;
    ProcessTable& m_processes;
    std::map<DWORD, ThreadQueue> m_queues;
    std::vector<WindowClassEntry> m_classes;
    std::map<uintptr_t, WindowEntry> m_windows;  // by handle, which is creation order
    LoadedResourceTable<MenuEntry> m_menus;
    LoadedResourceTable<IconEntry> m_icons;
    uintptr_t m_nextWindow = 0x00010010;
    uintptr_t m_nextResourceHandle = 0x00300000;
    UINT_PTR m_nextTimerId = 1;
    WORD m_nextAtom = 0xC000;
};

}  // namespace handset
