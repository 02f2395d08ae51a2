// Input: keys and taps from the script, and the journal hooks that see them.
//
// A program installs a journal record hook through "coredll.dll"
// (QASetWindowsJournalHook, found with GetProcAddressW; the handset core
// registers the module). Every key and tap then reaches the hooks as EVENTMSG records,
// newest hook first: a key gives key down and key up, a tap gives stylus down,
// one move at the same point and stylus up. A hook hands an event on with
// CallNextHookEx; an event that leaves the last hook (or meets none) goes on
// into the device and is counted.
//
// Each hook procedure runs on an input thread of its own, a simulated thread
// of the process that installed the hook (InputHost::StartInputThread),
// started with the hook and ended by
// QAUnhookWindowsJournalHook or the end of that process. A procedure thus runs
// in its own process's context (process-local objects, handles, trace) as it
// would on the phone, and a procedure that waits holds up only its own hook.
// One long-lived thread per hook rather than one thread per event: an event
// costs one switch to that thread instead of a thread's start and end.
//
// Callers: the controller (qvsim's `key` and `tap`, tests) and the journal
// hook calls of "coredll.dll" (JournalHookApi.cpp), under the run token. It
// reaches the rest of the handset only through the InputHost it is given.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/platform/Platform.h"
#include "input/InputHost.h"

namespace handset {

class InputManager {
public:
    explicit InputManager(InputHost& host);
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // The process has ended: its hooks go, and events waiting for them move on
    // to the next hook.
    void OnProcessEnd(DWORD pid);

    // ---- the controller ----------------------------------------------------------
    // A key is pressed and released: WM_KEYDOWN and WM_KEYUP, or WM_SYSKEYDOWN
    // and WM_SYSKEYUP for a system key; paramL and paramH carry the key.
    void Key(UINT virtualKey, bool systemKey);
    // The stylus goes down at x, y, moves there once and goes up; paramL holds
    // x in its low and y in its high 16 bits.
    void Tap(int x, int y);
    // One event as given (time is set to the current tick).
    void SendEvent(UINT message, UINT paramL, UINT paramH);
    // Events that went through every installed hook (or met none).
    uint64_t EventsPassedOn() const { return m_eventsPassedOn; }
    size_t HookCount() const { return m_chain.size(); }

    // ---- the journal hook calls ------------------------------------------------
    // The calling process's journal record hook. The record is only read during
    // the call. One hook a process: a second one fails with ERROR_ALREADY_EXISTS.
    HHOOK SetJournalHook(int filterType, HOOKPROC proc, const EVENTMSG* record);
    // Removes the calling process's hook of that type.
    BOOL UnhookJournalHook(int filterType);
    // Hands the event at lParam on to the hook after hook; returns 0.
    LRESULT CallNextHook(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

private:
    struct Hook;

    // One turn of the hook's input thread: the procedure for the next event;
    // false once the hook is gone.
    bool _RunHookOnce(const std::shared_ptr<Hook>& hook);
    // Queues the event for the first hook of the chain, or counts it as gone on.
    void _Deliver(const EVENTMSG& event);
    // Queues an input for one hook's procedure.
    void _Post(Hook& hook, const EVENTMSG& event);
    // Queues the event for the hook after `after` in the chain (newest first).
    void _PassOn(const Hook& after, const EVENTMSG& event);
    void _Remove(const std::shared_ptr<Hook>& hook);

    InputHost& m_host;
    // Newest first, the order in which events visit them.
    std::vector<std::shared_ptr<Hook>> m_chain;
    uintptr_t m_nextHook = 0x00A00010;
    uint64_t m_eventsPassedOn = 0;
};

}  // namespace handset
