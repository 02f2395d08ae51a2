#include "input/InputManager.h"

#include <algorithm>

#include "kernel/RaceAnnotations.h"

namespace handset {

// One installed hook: its procedure, the process it runs in, and the events
// waiting for its input thread.
struct InputManager::Hook {
    HHOOK handle = nullptr;
    DWORD pid = 0;
    int filterType = WH_JOURNALRECORD;
    HOOKPROC proc = nullptr;
    DWORD threadId = 0;
    std::deque<EVENTMSG> inbox;
    bool removed = false;
};

InputManager::InputManager(InputHost& host) : m_host(host) {}

void InputManager::OnProcessEnd(DWORD pid) {
    std::vector<std::shared_ptr<Hook>> ending;
    for (auto& hook : m_chain)
        if (hook->pid == pid) ending.push_back(hook);
    for (auto& hook : ending) _Remove(hook);
}

// ---- the controller ----------------------------------------------------------------

void InputManager::Key(UINT virtualKey, bool systemKey) {
    SendEvent(systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, virtualKey);
    SendEvent(systemKey ? WM_SYSKEYUP : WM_KEYUP, virtualKey, virtualKey);
}

void InputManager::Tap(int x, int y) {
    const UINT point = (static_cast<UINT>(y) & 0xFFFFu) << 16 | (static_cast<UINT>(x) & 0xFFFFu);
    SendEvent(WM_LBUTTONDOWN, point, 0);
    SendEvent(WM_MOUSEMOVE, point, 0);
    SendEvent(WM_LBUTTONUP, point, 0);
}

void InputManager::SendEvent(UINT message, UINT paramL, UINT paramH) {
    _Deliver(EVENTMSG{message, paramL, paramH, static_cast<DWORD>(m_host.Tick()), nullptr});
}

// ---- the journal hook calls ----------------------------------------------------

HHOOK InputManager::SetJournalHook(int filterType, HOOKPROC proc, const EVENTMSG* /*record*/) {
    if (filterType != WH_JOURNALRECORD || proc == nullptr) {
        m_host.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD pid = m_host.CurrentProcessId();
    for (auto& hook : m_chain)
        if (hook->pid == pid && hook->filterType == filterType) {
            m_host.SetLastError(ERROR_ALREADY_EXISTS);
            return nullptr;
        }
    auto hook = std::make_shared<Hook>();
    hook->handle = reinterpret_cast<HHOOK>(m_nextHook);
    m_nextHook += 0x10;
    hook->pid = pid;
    hook->filterType = filterType;
    hook->proc = proc;
    hook->threadId = m_host.StartInputThread([hook] { return hook->removed || !hook->inbox.empty(); },
                                             [this, hook] { return _RunHookOnce(hook); });
    m_chain.insert(m_chain.begin(), hook);
    m_host.SetLastError(ERROR_SUCCESS);
    return hook->handle;
}

BOOL InputManager::UnhookJournalHook(int filterType) {
    const DWORD pid = m_host.CurrentProcessId();
    for (auto& hook : m_chain)
        if (hook->pid == pid && hook->filterType == filterType) {
            _Remove(std::shared_ptr<Hook>(hook));
            return TRUE;
        }
    m_host.SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The calling hook is the one whose input thread is running, whatever handle
// it passes: the next hook is found from the chain as it stands now.
LRESULT InputManager::CallNextHook(HHOOK /*hook*/, int code, WPARAM /*wParam*/, LPARAM lParam) {
    if (code != HC_ACTION || lParam == 0) return 0;
    const DWORD self = m_host.CurrentThreadId();
    const EVENTMSG& event = *reinterpret_cast<const EVENTMSG*>(lParam);
    for (auto& hook : m_chain)
        if (hook->threadId == self) {
            _PassOn(*hook, event);
            return 0;
        }
    return 0;
}

// ---- delivery ----------------------------------------------------------------------

bool InputManager::_RunHookOnce(const std::shared_ptr<Hook>& hook) {
    if (hook->removed) return false;
    // The procedure reads its own copy, valid for the length of the call.
    EVENTMSG event = hook->inbox.front();
    hook->inbox.pop_front();
    RaceAcquire(hook.get());
    RaceProgramCall program;
    hook->proc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&event));
    return true;
}

void InputManager::_Post(Hook& hook, const EVENTMSG& event) {
    RaceRelease(&hook);  // what the input's source did comes before the hook procedure sees it
    hook.inbox.push_back(event);
}

void InputManager::_Deliver(const EVENTMSG& event) {
    if (m_chain.empty())
        ++m_eventsPassedOn;
    else
        _Post(*m_chain.front(), event);
}

void InputManager::_PassOn(const Hook& after, const EVENTMSG& event) {
    auto it = std::find_if(m_chain.begin(), m_chain.end(), [&](auto& hook) { return hook.get() == &after; });
    if (it != m_chain.end() && std::next(it) != m_chain.end())
        _Post(**std::next(it), event);
    else
        ++m_eventsPassedOn;
}

void InputManager::_Remove(const std::shared_ptr<Hook>& hook) {
    auto it = std::find(m_chain.begin(), m_chain.end(), hook);
    if (it == m_chain.end()) return;
    hook->removed = true;
    // Events the procedure has not seen yet still reach the hooks after it.
    while (!hook->inbox.empty()) {
        _PassOn(*hook, hook->inbox.front());
        hook->inbox.pop_front();
    }
    m_chain.erase(it);
}

}  // namespace handset
