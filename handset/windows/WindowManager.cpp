/*
 * Keeps the window classes, windows, menus, icons and message queues of the simulated processes
 * and carries messages between their threads. A post or a send lands in the queue of the thread
 * that owns the window; that thread takes it out with GetMessage or PeekMessage, and CallWindow
 * runs the window's procedure. A send to another thread shares one SentMessage between the
 * receiver's queue and the sender, who blocks until it is marked done. Queues are made on first
 * need by EnsureQueue, so a thread that never needed one cannot be posted to. The end of a process
 * or thread drops its windows and queues and releases the senders still waiting there.
 */
#include "windows/WindowManager.h"

#include <algorithm>

#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"
#include "kernel/RaceAnnotations.h"
#include "kernel/Scheduler.h"
#include "text/AsciiCase.h"

namespace handset {

namespace {

HWND ToHwnd(uintptr_t value) { return reinterpret_cast<HWND>(value); }
uintptr_t FromHwnd(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

// As a filter's window this value selects only messages whose hwnd is null, those posted to the
// thread itself. It names no real window, so GetMessage leaves it out of its ownership check.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

}  // namespace

WindowManager::WindowManager(Scheduler& scheduler, ProcessTable& processes)
    : m_scheduler(scheduler), m_processes(processes) {
    // The process table keeps this pointer from here on, so the destructor has to take it back.
    m_processes.AddProcessEndListener(this);
}

WindowManager::~WindowManager() { m_processes.RemoveProcessEndListener(this); }

// The queue lives in m_queues under the thread's id and the thread holds a pointer to it. Whoever
// erases the queue must also clear that pointer, as OnProcessEnd and OnThreadEnd do.
ThreadQueue& WindowManager::EnsureQueue(SimThread& thread) {
    if (thread.queue == nullptr) {
        thread.queue = &m_queues[thread.id];
        // Recorded so that OnProcessEnd can pick out the queues of one process.
        thread.queue->processId = thread.process->id;
    }
    return *thread.queue;
}

// Null when the thread never needed a queue or its queue went with it; unlike EnsureQueue, this
// creates nothing.
ThreadQueue* WindowManager::FindQueue(DWORD threadId) {
    auto it = m_queues.find(threadId);
    return it == m_queues.end() ? nullptr : &it->second;
}

// A killed thread counts as dead even before its state reaches Finished, so senders stop waiting
// for it at once.
bool WindowManager::ThreadAlive(DWORD threadId) {
    SimThread* thread = m_processes.FindThread(threadId);
    return thread != nullptr && thread->state != SimThread::State::Finished && !thread->killed;
}

// Tells whether a wait with this QS_ mask should end. With onlyNew, sent and posted messages count
// only if something arrived since the queue was last looked at: with arrivals and arrivalsSeen
// both 5, a message still lying in posted does not count, but one more post makes it 6 against 5.
// The counter covers the whole queue, so that new arrival brings the older messages back into
// account too.
bool WindowManager::QueueHasInput(SimThread& thread, DWORD wakeMask, bool onlyNew) {
    ThreadQueue* queue = thread.queue;
    if (queue == nullptr) return false;
    const bool fresh = !onlyNew || queue->arrivals != queue->arrivalsSeen;
    if (fresh && (wakeMask & QS_SENDMESSAGE) && !queue->sent.empty()) return true;
    // A pending quit is a flag rather than an entry in posted, so it has to be tested beside it.
    if (fresh && (wakeMask & QS_POSTMESSAGE) && (!queue->posted.empty() || queue->quit)) return true;
    // Timers do not raise arrivals; their own reported flag tells old from new.
    if (wakeMask & QS_TIMER)
        for (auto& timer : queue->timers)
            if (timer.due <= m_scheduler.Tick() && (!onlyNew || !timer.reported)) return true;
    return false;
}

// Takes nothing out of the queue: it only makes a later QueueHasInput with onlyNew pass over what
// is there now. A timer not yet due stays unreported and will still count when it falls due.
void WindowManager::MarkInputSeen(SimThread& thread) {
    ThreadQueue* queue = thread.queue;
    if (queue == nullptr) return;
    queue->arrivalsSeen = queue->arrivals;
    for (auto& timer : queue->timers)
        if (timer.due <= m_scheduler.Tick()) timer.reported = true;
}

// UINT64_MAX means no timer, which a wait can take directly as having no deadline.
uint64_t WindowManager::EarliestTimerDue(const SimThread& thread, bool unreportedOnly) {
    const ThreadQueue* queue = thread.queue;
    uint64_t due = UINT64_MAX;
    if (queue != nullptr)
        for (auto& timer : queue->timers)
            if (!unreportedOnly || !timer.reported) due = std::min(due, timer.due);
    return due;
}

void WindowManager::OnProcessEnd(Process& process) {
    // The process's windows go without messages: none of its code runs any more.
    for (auto it = m_windows.begin(); it != m_windows.end();)
        it = it->second.processId == process.id ? m_windows.erase(it) : std::next(it);
    m_classes.erase(std::remove_if(m_classes.begin(), m_classes.end(),
                                   [&](const WindowClassEntry& c) { return c.processId == process.id; }),
                    m_classes.end());
    // The pointers are cleared before the queues they point to are erased. DeliverSentMessages and
    // GetMessage compare self->queue with the queue they were using to notice that it has gone.
    for (auto& thread : process.threads) thread->queue = nullptr;
    for (auto it = m_queues.begin(); it != m_queues.end();) {
        if (it->second.processId != process.id) {
            ++it;
            continue;
        }
        // Senders in other processes may be blocked on these. They hold the message through their
        // own shared pointer, so it outlives the queue, and done lets them return.
        for (auto& sent : it->second.sent) sent->done = true;
        it = m_queues.erase(it);
    }
    m_menus.EraseProcess(process.id);
    m_icons.EraseProcess(process.id);
}

void WindowManager::OnThreadEnd(SimThread& thread) {
    // The thread's windows go with it, without messages, as a process's do:
    // no code of that thread runs any more to answer them.
    for (auto it = m_windows.begin(); it != m_windows.end();)
        it = it->second.threadId == thread.id ? m_windows.erase(it) : std::next(it);
    if (thread.queue == nullptr) return;
    // Releases the senders blocked on this thread. Classes, menus and icons belong to the process
    // and stay.
    for (auto& sent : thread.queue->sent) sent->done = true;
    m_queues.erase(thread.id);
    thread.queue = nullptr;
}

// ---- classes and windows ---------------------------------------------------------

WindowClassEntry* WindowManager::FindClass(DWORD processId, const std::u16string& name) {
    // Class names are per process and ignore ASCII case, so "Main" and "MAIN" are one class within
    // a process, while two processes may both have it. The result points into m_classes: use it
    // before the list changes.
    for (auto& entry : m_classes)
        if (entry.processId == processId && EqualsAsciiNoCase(entry.name, name)) return &entry;
    return nullptr;
}

WORD WindowManager::RegisterClass(const WNDCLASSW& wc) {
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) {
        m_processes.SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AddClass(
        WindowClassEntry{m_processes.CurrentProcess()->id, wc.lpszClassName, wc.lpfnWndProc, wc.style, wc.hInstance, nullptr});
}

// A class answered by a handler object instead of a window procedure: proc stays null and
// CallWindow picks the handler. Windows share ownership of it, so it lives on after the class is
// unregistered.
WORD WindowManager::RegisterHandlerClass(const std::u16string& name, WindowHandler handler) {
    return AddClass(WindowClassEntry{m_processes.CurrentProcess()->id, name, nullptr, 0, nullptr,
                                     std::make_shared<const WindowHandler>(std::move(handler))});
}

// Returns 0 for a name the process already uses, and that failure consumes no atom. The atom is
// only handed back, not stored with the class; lookups go by name.
WORD WindowManager::AddClass(WindowClassEntry entry) {
    if (FindClass(entry.processId, entry.name) != nullptr) {
        m_processes.SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    m_classes.push_back(std::move(entry));
    return m_nextAtom++;
}

BOOL WindowManager::UnregisterClass(LPCWSTR name) {
    if (name == nullptr) return FALSE;
    DWORD pid = m_processes.CurrentProcess()->id;
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it)
        if (it->processId == pid && EqualsAsciiNoCase(it->name, name)) {
            // Windows already created keep working, because CreateWindow gave them their own proc
            // and handler.
            m_classes.erase(it);
            return TRUE;
        }
    m_processes.SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

HWND WindowManager::CreateWindow(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                                 int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    SimThread* self = Scheduler::Current();
    if (self == nullptr || className == nullptr) {
        m_processes.SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowClassEntry* cls = FindClass(self->process->id, className);
    if (cls == nullptr) {
        m_processes.SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    // Made before the creation messages go out, so that the procedure can already post to its new
    // window.
    EnsureQueue(*self);
    // Handles only count upwards, 0x10 a window, so the handle of a destroyed window is not given
    // to a later one here.
    uintptr_t value = m_nextWindow;
    m_nextWindow += 0x10;
    WindowEntry& window = m_windows[value];
    window.hwnd = ToHwnd(value);
    window.className = cls->name;
    window.title = title != nullptr ? title : u"";
    window.proc = cls->proc;
    window.handler = cls->handler;
    window.style = style;
    window.exStyle = exStyle;
    window.threadId = self->id;
    window.processId = self->process->id;
    // Taken out of the entry now: the procedure may destroy the window during the calls below,
    // which would leave the reference dangling.
    HWND hwnd = window.hwnd;

    // Lives on this stack frame, so the pointer passed in lParam is good only while the two
    // creation messages are being handled.
    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    LPARAM lParam = reinterpret_cast<LPARAM>(&cs);
    // Either message can refuse the window: WM_NCCREATE by returning 0, in which case WM_CREATE is
    // not sent, and WM_CREATE by returning -1. A refused window that still exists goes through
    // DestroyWindow and so gets its destroy messages.
    if (CallWindow(hwnd, WM_NCCREATE, 0, lParam) == 0 || CallWindow(hwnd, WM_CREATE, 0, lParam) == -1) {
        if (FindWindow(hwnd) != nullptr) DestroyWindow(hwnd);
        // Set after DestroyWindow, whose procedure calls could leave another error behind.
        m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The procedure may have destroyed the window and still reported success; the caller then gets
    // null rather than a dead handle.
    return FindWindow(hwnd) != nullptr ? hwnd : nullptr;
}

// Only the thread that created the window may destroy it. The entry stays in m_windows until both
// destroy messages are handled, since CallWindow finds the procedure through it.
BOOL WindowManager::DestroyWindow(HWND hwnd) {
    WindowEntry* window = FindWindow(hwnd);
    SimThread* self = Scheduler::Current();
    if (window == nullptr) {
        m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (self == nullptr || window->threadId != self->id) {
        m_processes.SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A procedure that calls DestroyWindow again from WM_DESTROY ends here, without a second round
    // of messages.
    if (window->destroying) return TRUE;
    // From now on PostMessage refuses the window and searches by name pass over it, while
    // FindWindow still finds it.
    window->destroying = true;
    ThreadQueue& queue = EnsureQueue(*self);
    queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                      [&](const ThreadTimer& t) { return t.hwnd == hwnd; }),
                       queue.timers.end());
    CallWindow(hwnd, WM_DESTROY, 0, 0);
    CallWindow(hwnd, WM_NCDESTROY, 0, 0);
    // Erased by handle, not through the pointer found above, because the calls may have changed
    // m_windows.
    m_windows.erase(FromHwnd(hwnd));
    queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(),
                                      [&](const MSG& m) { return m.hwnd == hwnd; }),
                       queue.posted.end());
    // Wakes the senders. The entries stay in the queue; when they are delivered later, CallWindow
    // finds no window and returns 0.
    for (auto& sent : queue.sent)
        if (sent->hwnd == hwnd) sent->done = true;
    return TRUE;
}

WindowEntry* WindowManager::FindWindow(HWND hwnd) {
    auto it = m_windows.find(FromHwnd(hwnd));
    return it == m_windows.end() ? nullptr : &it->second;
}

// A null class name or title matches anything; given both, a window must match both. Case is
// ignored for ASCII letters.
HWND WindowManager::FindWindowByName(const char16_t* className, const char16_t* title) {
    for (auto& [value, window] : m_windows) {
        if (window.destroying) continue;
        if (className != nullptr && !EqualsAsciiNoCase(window.className, className)) continue;
        if (title != nullptr && !EqualsAsciiNoCase(window.title, title)) continue;
        return window.hwnd;
    }
    return nullptr;
}

// Runs the procedure on the calling thread, so callers see to it that this is the window's own
// thread. A window that no longer exists answers 0.
LRESULT WindowManager::CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEntry* window = FindWindow(hwnd);
    if (window == nullptr) return 0;
    // The call may destroy the window: what it calls is taken first.
    WNDPROC proc = window->proc;
    // This copy keeps the handler alive even if the call destroys the window and unregisters its
    // class.
    std::shared_ptr<const WindowHandler> handler = window->handler;
    const ProgramCallout callout;
    return handler != nullptr ? (*handler)(hwnd, message, wParam, lParam) : proc(hwnd, message, wParam, lParam);
}

// ---- messages ----------------------------------------------------------------------

bool WindowManager::Matches(const MSG& msg, const MessageFilter& filter) const {
    // A null filter window takes any message, with or without a window; any other value must equal
    // the message's own.
    if (filter.hwnd == kThreadMessagesOnly) {
        if (msg.hwnd != nullptr) return false;
    } else if (filter.hwnd != nullptr && msg.hwnd != filter.hwnd) {
        return false;
    }
    // Two zeros mean no range. Otherwise both ends are included: 0x100 to 0x108 takes 0x102 but
    // leaves WM_TIMER, 0x113.
    if (filter.min == 0 && filter.max == 0) return true;
    return msg.message >= filter.min && msg.message <= filter.max;
}

bool WindowManager::HasMatchingPosted(const ThreadQueue& queue, const MessageFilter& filter) const {
    if (queue.posted.empty()) return false;
    return std::any_of(queue.posted.begin(), queue.posted.end(), [&](const MSG& m) { return Matches(m, filter); });
}

// Takes the oldest match; messages passed over keep their place and order. Without remove the
// message stays and the next look finds it again.
bool WindowManager::TakePosted(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg) {
    if (queue.posted.empty()) return false;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, filter)) continue;
        *msg = *it;
        RaceAcquire(&queue);  // what the poster did before posting
        if (remove) queue.posted.erase(it);
        return true;
    }
    return false;
}

bool WindowManager::TimerMatches(const ThreadTimer& timer, const MessageFilter& filter) const {
    // Testing the WM_TIMER message the timer would produce applies the same window and range rules
    // as for posted messages, so a range without WM_TIMER shuts timers out.
    return Matches(MSG{timer.hwnd, WM_TIMER, timer.id, 0, 0, {0, 0}}, filter);
}

uint64_t WindowManager::EarliestMatchingTimerDue(const ThreadQueue& queue, const MessageFilter& filter) const {
    uint64_t due = UINT64_MAX;
    for (auto& timer : queue.timers)
        if (timer.due < due && TimerMatches(timer, filter)) due = timer.due;
    return due;
}

bool WindowManager::TimerDue(const ThreadQueue& queue, const MessageFilter& filter) const {
    const uint64_t now = m_scheduler.Tick();
    for (auto& timer : queue.timers)
        if (timer.due <= now && TimerMatches(timer, filter)) return true;
    return false;
}

bool WindowManager::TakeTimer(ThreadQueue& queue, const MessageFilter& filter, bool remove, MSG* msg) {
    // The timer that fell due first is reported first.
    const uint64_t now = m_scheduler.Tick();
    // The strict comparison below leaves a tie to the timer that stands first in the list.
    ThreadTimer* best = nullptr;
    for (auto& timer : queue.timers)
        if (timer.due <= now && (best == nullptr || timer.due < best->due) && TimerMatches(timer, filter))
            best = &timer;
    if (best == nullptr) return false;
    *msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now), {0, 0}};
    if (remove) {
        // Counted from now, not from the old due time, so missed periods are dropped: a timer of
        // 100 due at 1000 but taken at 1350 is next due at 1450, and gives one message instead of
        // four.
        best->due = now + best->elapse;
        // The next time it falls due must count as new input again.
        best->reported = false;
    }
    return true;
}

void WindowManager::DeliverSentMessages(ThreadQueue& queue) {
    SimThread* self = Scheduler::Current();
    while (!queue.sent.empty()) {
        std::shared_ptr<SentMessage> sent = queue.sent.front();
        // Taken off before the call, because the procedure may itself fetch messages and would
        // otherwise deliver this one a second time. From here the end of the thread no longer
        // marks it done; its sender then notices through ThreadAlive.
        queue.sent.pop_front();
        RaceAcquire(sent.get());  // the sender's work before the call ...
        sent->result = CallWindow(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        RaceRelease(sent.get());  // ... and the procedure's, before the sender goes on
        // Set only once the result is stored, since a sender that sees done reads the result.
        sent->done = true;
        // The call may have ended the queue (process end); look it up again.
        if (self == nullptr || self->queue != &queue) return;
    }
}

// Returns TRUE with a message, FALSE with WM_QUIT, and -1 on an error or when the thread is killed
// or loses its queue. A caller that tests only for non-zero would take -1 for a message.
BOOL WindowManager::GetMessage(MSG* msg, const MessageFilter& filter) {
    SimThread* self = Scheduler::Current();
    if (self == nullptr || msg == nullptr) {
        m_processes.SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // A thread can wait only for windows of its own.
    if (filter.hwnd != nullptr && filter.hwnd != kThreadMessagesOnly) {
        WindowEntry* window = FindWindow(filter.hwnd);
        if (window == nullptr || window->threadId != self->id) {
            m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
    }
    EnsureQueue(*self);
    // What ends the wait early. A lost queue counts as ready too, so that the loop gets to see it
    // and return -1.
    auto ready = [this, self, &filter] {
        ThreadQueue* q = self->queue;
        return q == nullptr || !q->sent.empty() || q->quit || HasMatchingPosted(*q, filter) || TimerDue(*q, filter);
    };
    // One look at the queue a pass, in the order messages are taken: sent,
    // posted, WM_QUIT, timers; the wait then knows nothing is there.
    for (;;) {
        ThreadQueue* queue = self->queue;
        if (queue == nullptr) return -1;
        // Noted before looking, so that whatever arrives while the sent messages run still differs
        // from arrivalsSeen and causes another pass.
        queue->arrivalsSeen = queue->arrivals;
        if (!queue->sent.empty()) {
            DeliverSentMessages(*queue);
            // The calls may have ended the queue (process end); look again.
            if (self->queue != queue) continue;
        }
        if (!queue->posted.empty() && TakePosted(*queue, filter, true, msg))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Comes after the matching posted messages, so those are handed out before the quit. The
        // filter is not applied, and clearing the flag makes this quit show up once.
        if (queue->quit) {
            queue->quit = false;
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0,
                       static_cast<DWORD>(m_scheduler.Tick()), {0, 0}};
            return FALSE;
        }
        // Until something arrives, only a timer can come: the rest of the
        // queue stays as it was just found.
        // A filter that leaves some timers out waits only for the ones it
        // takes: a due timer it cannot take would end every wait at once.
        const bool everyTimer = filter.hwnd == nullptr && filter.min == 0 && filter.max == 0;
        // Repeats only the timer check and the wait. An arrival, or the loss of the queue, leads
        // back to the full look above.
        do {
            const uint64_t timerDue = everyTimer ? EarliestTimerDue(*self) : EarliestMatchingTimerDue(*queue, filter);
            if (timerDue <= m_scheduler.Tick() && TakeTimer(*queue, filter, true, msg)) return TRUE;
            // A wait that ends without ready is normally a timer falling due, which the next round
            // takes; only a killed thread gives up here.
            if (!m_scheduler.Await(ready, timerDue) && self->killed) return -1;
        } while (self->queue == queue && queue->arrivals == queue->arrivalsSeen);
    }
}

// Never waits for a message. Unlike GetMessage it returns TRUE for WM_QUIT as well, so the caller
// has to look at the message itself.
BOOL WindowManager::PeekMessage(MSG* msg, const MessageFilter& filter, bool remove) {
    SimThread* self = Scheduler::Current();
    if (self == nullptr || msg == nullptr) return FALSE;
    ThreadQueue& queue = EnsureQueue(*self);
    queue.arrivalsSeen = queue.arrivals;
    // Sent messages are answered even when nothing is to be removed or the filter matches nothing.
    DeliverSentMessages(queue);
    // Read again from the thread, because the calls may have ended the queue that the reference
    // names.
    ThreadQueue* current = self->queue;
    if (current == nullptr) return FALSE;
    if (TakePosted(*current, filter, remove, msg)) return TRUE;
    if (current->quit) {
        if (remove) current->quit = false;
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(current->quitCode), 0, static_cast<DWORD>(m_scheduler.Tick()),
                   {0, 0}};
        return TRUE;
    }
    return TakeTimer(*current, filter, remove, msg) ? TRUE : FALSE;
}

LRESULT WindowManager::DispatchMessage(const MSG& msg) {
    // TakeTimer put the callback given to SetTimer into lParam; it runs in place of the window
    // procedure and gets the present tick, not the message's time.
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        const ProgramCallout callout;
        proc(msg.hwnd, WM_TIMER, msg.wParam, static_cast<DWORD>(m_scheduler.Tick()));
        return 0;
    }
    WindowEntry* window = FindWindow(msg.hwnd);
    SimThread* self = Scheduler::Current();
    // A message for the thread itself has no window and ends here, as does one whose window has
    // gone since it was fetched.
    if (window == nullptr || self == nullptr || window->threadId != self->id) return 0;
    return CallWindow(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

BOOL WindowManager::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr) {
        SimThread* self = Scheduler::Current();
        if (self == nullptr) {
            m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A null window means the calling thread itself, which must already have a queue:
        // PostThreadMessage does not make one.
        return PostThreadMessage(self->id, message, wParam, lParam);
    }
    WindowEntry* window = FindWindow(hwnd);
    ThreadQueue* queue = window != nullptr ? FindQueue(window->threadId) : nullptr;
    if (window == nullptr || window->destroying || queue == nullptr) {
        m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Pairs with the RaceAcquire in TakePosted, and comes before the message can be seen in the
    // queue.
    RaceRelease(queue);
    queue->posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(m_scheduler.Tick()), {0, 0}});
    // A waiting GetMessage goes by this counter; without it, it would keep checking timers only.
    ++queue->arrivals;
    return TRUE;
}

// The target must have a queue already, from an earlier call such as PeekMessage or CreateWindow;
// otherwise the post fails.
BOOL WindowManager::PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    ThreadQueue* queue = FindQueue(threadId);
    if (queue == nullptr || !ThreadAlive(threadId)) {
        m_processes.SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    RaceRelease(queue);
    queue->posted.push_back(MSG{nullptr, message, wParam, lParam, static_cast<DWORD>(m_scheduler.Tick()), {0, 0}});
    ++queue->arrivals;
    return TRUE;
}

LRESULT WindowManager::SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEntry* window = FindWindow(hwnd);
    SimThread* self = Scheduler::Current();
    if (window == nullptr) {
        m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Within one thread this is a plain call that passes by the queue, so it overtakes messages
    // already posted.
    if (self != nullptr && window->threadId == self->id) return CallWindow(hwnd, message, wParam, lParam);
    ThreadQueue* target = FindQueue(window->threadId);
    if (self == nullptr || target == nullptr) return 0;
    // Shared by the queue and this sender, so that either may let go of it first.
    auto sent = std::make_shared<SentMessage>(SentMessage{hwnd, message, wParam, lParam, window->threadId});
    RaceRelease(sent.get());
    target->sent.push_back(sent);
    ++target->arrivals;
    // Gives others somewhere to send to while this thread waits.
    EnsureQueue(*self);
    // While it waits for the answer, the sender answers messages sent to it.
    for (;;) {
        auto ready = [&] {
            ThreadQueue* mine = self->queue;
            return sent->done || !ThreadAlive(sent->receiverThreadId) || (mine != nullptr && !mine->sent.empty());
        };
        if (!m_scheduler.Block(ready, UINT64_MAX)) return 0;
        // Tested before ThreadAlive, so that an answer given by a thread that has since ended is
        // still returned.
        if (sent->done) {
            RaceAcquire(sent.get());
            return sent->result;
        }
        if (!ThreadAlive(sent->receiverThreadId)) return 0;
        // If A sends to B and B's procedure sends back to A, A answers here and B can finish;
        // otherwise both would wait for each other.
        if (ThreadQueue* mine = self->queue) DeliverSentMessages(*mine);
    }
}

void WindowManager::PostQuitMessage(int code) {
    SimThread* self = Scheduler::Current();
    if (self == nullptr) return;
    ThreadQueue& queue = EnsureQueue(*self);
    // A flag and not a message: two calls before the quit is taken give one WM_QUIT, with the
    // later code.
    queue.quit = true;
    queue.quitCode = code;
    ++queue.arrivals;
}

// ---- timers --------------------------------------------------------------------------

UINT_PTR WindowManager::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    SimThread* self = Scheduler::Current();
    if (self == nullptr) return 0;
    if (hwnd != nullptr) {
        WindowEntry* window = FindWindow(hwnd);
        if (window == nullptr || window->threadId != self->id) {
            m_processes.SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    ThreadQueue& queue = EnsureQueue(*self);
    // Shorter intervals are raised to 10, so an elapse of 0 cannot make a timer that is due again
    // the moment it is taken.
    const UINT interval = std::max<UINT>(elapse, 10);
    // Setting a timer with the same window and id again restarts it in place. Without a window, id
    // 0 names no existing timer and makes a new one.
    for (auto& timer : queue.timers)
        if (timer.hwnd == hwnd && timer.id == id && (hwnd != nullptr || id != 0)) {
            timer.elapse = interval;
            timer.proc = proc;
            timer.due = m_scheduler.Tick() + interval;
            return hwnd != nullptr ? (id != 0 ? id : 1) : id;
        }
    // A window-less timer gets an id of the system's choosing.
    UINT_PTR assigned = hwnd != nullptr ? id : m_nextTimerId++;
    queue.timers.push_back(ThreadTimer{hwnd, assigned, interval, proc, m_scheduler.Tick() + interval});
    // 0 would mean failure, so a window's timer with id 0 reports 1; the stored id, which WM_TIMER
    // carries, stays 0.
    return hwnd != nullptr ? (id != 0 ? id : 1) : assigned;
}

// Looks only at the calling thread's timers. WM_TIMER messages are made when they are fetched, so
// once the timer is removed none is left waiting in the queue.
BOOL WindowManager::KillTimer(HWND hwnd, UINT_PTR id) {
    SimThread* self = Scheduler::Current();
    ThreadQueue* queue = self != nullptr ? self->queue : nullptr;
    if (queue == nullptr) return FALSE;
    for (auto it = queue->timers.begin(); it != queue->timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            queue->timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

// ---- resources -----------------------------------------------------------------------

const PROGRAM_RESOURCES* WindowManager::ResourcesOf(HINSTANCE instance) {
    // A null instance, or the caller's own, means the current process; any other is looked up
    // among the processes.
    Process* process = m_processes.CurrentProcess();
    if (instance != nullptr && instance != process->instance) process = m_processes.FindProcessByInstance(instance);
    if (process == nullptr || process->image == nullptr) return nullptr;
    return process->image->pResources;
}

// Each successful call makes a new handle with its own copy of the items, so changing one loaded
// menu leaves the program's table and other handles alone.
HMENU WindowManager::LoadMenu(HINSTANCE instance, UINT id) {
    const PROGRAM_RESOURCES* resources = ResourcesOf(instance);
    if (resources != nullptr)
        for (UINT i = 0; i < resources->cMenus; ++i) {
            const RESOURCE_MENU& menu = resources->pMenus[i];
            if (menu.uID != id) continue;
            // Menus and icons draw on one counter, so a menu and an icon do not get the same
            // number.
            uintptr_t value = m_nextResourceHandle;
            m_nextResourceHandle += 4;
            // Booked to the calling process, even if the instance is another's, and freed when the
            // caller ends.
            m_menus.Add(value, MenuEntry{m_processes.CurrentProcess()->id, id,
                                         std::vector<RESOURCE_MENU_ITEM>(menu.pItems, menu.pItems + menu.cItems)});
            return reinterpret_cast<HMENU>(value);
        }
    m_processes.SetLastError(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */);
    return nullptr;
}

MenuEntry* WindowManager::FindMenu(HMENU menu) { return m_menus.Find(reinterpret_cast<uintptr_t>(menu)); }

BOOL WindowManager::DestroyMenu(HMENU menu) { return m_menus.Erase(reinterpret_cast<uintptr_t>(menu)) ? TRUE : FALSE; }

HICON WindowManager::LoadIcon(HINSTANCE instance, UINT id) {
    const PROGRAM_RESOURCES* resources = ResourcesOf(instance);
    if (resources != nullptr)
        for (UINT i = 0; i < resources->cIcons; ++i) {
            const RESOURCE_ICON& icon = resources->pIcons[i];
            if (icon.uID != id) continue;
            uintptr_t value = m_nextResourceHandle;
            m_nextResourceHandle += 4;
            // An icon without a name is kept with an empty one, so its readers need no null check.
            m_icons.Add(value, IconEntry{m_processes.CurrentProcess()->id, id, icon.pszName ? icon.pszName : u""});
            return reinterpret_cast<HICON>(value);
        }
    m_processes.SetLastError(1814 /* ERROR_RESOURCE_NAME_NOT_FOUND */);
    return nullptr;
}

IconEntry* WindowManager::FindIcon(HICON icon) { return m_icons.Find(reinterpret_cast<uintptr_t>(icon)); }

BOOL WindowManager::DestroyIcon(HICON icon) { return m_icons.Erase(reinterpret_cast<uintptr_t>(icon)) ? TRUE : FALSE; }

}  // namespace handset
