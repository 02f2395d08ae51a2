#include "kernel/Kernel.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "kernel/RaceAnnotations.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace handset {

namespace {

// A process's instance handle is made of its id.
constexpr uintptr_t kFirstInstance = 0x00400000u;
constexpr uintptr_t kInstanceStride = 0x10000u;

// The thread holding the run token; nullptr on the controller (and on any
// operating-system thread other than the controller's).
thread_local SimThread* tl_current = nullptr;

std::u16string FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (auto& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

std::string FormatExitCode(DWORD code) {
    return static_cast<int32_t>(code) < 0 ? HexId(code) : std::to_string(code);
}

// Set while a process ends: waits then fail at once instead of unwinding.
struct NoKillScope {
    bool& flag;
    bool saved;
    explicit NoKillScope(bool& noKill) : flag(noKill), saved(noKill) { flag = true; }
    ~NoKillScope() { flag = saved; }
};

}  // namespace

Kernel::Kernel(Hooks hooks) : m_hooks(std::move(hooks)) {
    m_system = std::make_shared<Process>();
    m_system->id = 1;
    m_system->system = true;
    m_system->path = u"\\Windows\\nk.exe";
    m_system->instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x00010000));
}

Kernel::~Kernel() { Shutdown(); }

// ---- scheduling ----------------------------------------------------------------

SimThread* Kernel::Current() { return tl_current; }

bool& Kernel::_NoKill() {
    SimThread* self = Current();
    return self != nullptr ? self->noKill : m_controllerNoKill;
}

bool Kernel::IsRunnable(SimThread& thread) {
    switch (thread.state) {
    case SimThread::State::Ready:
        return true;
    case SimThread::State::Blocked:
        return thread.killed || thread.deadline <= m_tick || (thread.ready != nullptr && (*thread.ready)());
    default:
        return false;
    }
}

SimThread* Kernel::PickRunnable(const SimThread* checked) {
    SimThread* best = nullptr;
    for (auto& thread : m_threads) {
        if (best != nullptr && thread->priority <= best->priority) continue;
        // A thread that has just found its wait unsatisfied needs no second look.
        const bool runnable = thread.get() == checked ? thread->killed || thread->deadline <= m_tick
                                                       : IsRunnable(*thread);
        if (!runnable) continue;
        // Without a schedule every priority is 0: the first runnable one runs.
        if (m_schedule == nullptr) return thread.get();
        best = thread.get();
    }
    return best;
}

void Kernel::SetSchedule(uint64_t seed) {
    m_schedule = std::make_unique<ThreadSchedule>(seed);
    for (auto& thread : m_threads) thread->priority = m_schedule->StartingPriority();
}

void Kernel::EnterPlatformCall() {
    SimThread* self = Current();
    if (self == nullptr) return;
    if (self->platformDepth == 0 && m_schedule != nullptr) _OfferHandOver(*self);
    ++self->platformDepth;
}

void Kernel::LeavePlatformCall() {
    SimThread* self = Current();
    if (self != nullptr && self->platformDepth > 0) --self->platformDepth;
}

void Kernel::_OfferHandOver(SimThread& self) {
    // A thread on its way out, or unwinding (whose exception state the
    // operating-system thread holds, not its fiber), keeps the run.
    if (self.killed || self.noKill || std::uncaught_exceptions() != 0) return;
    if (m_schedule->CountSwitchPoint()) self.priority = m_schedule->LoweredPriority();
    // self is Running, so it is not among the runnable ones.
    SimThread* next = PickRunnable(nullptr);
    if (next == nullptr || next->priority <= self.priority) return;
    m_schedule->CountHandOver();
    RaceRelease(self.process);  // as at a wait: should its process end meanwhile
    self.state = SimThread::State::Ready;
    next->state = SimThread::State::Running;
    _HandOver(&self, next, false);
    // Whoever picked self again has made it Running.
}

uint64_t Kernel::SourcesDueTick() {
    uint64_t due = UINT64_MAX;
    for (TimedSource* source : m_sources) due = std::min(due, source->NextDueTick());
    return due;
}

uint64_t Kernel::NextDueTick() { return std::min(m_deadlines.Earliest(), SourcesDueTick()); }

void Kernel::AdvanceTo(uint64_t tick) {
    if (tick > m_tick) m_tick = tick;
}

void Kernel::FireDueAt(uint64_t tick) {
    // What comes due is done by the phone itself, not by the thread that
    // happens to hold the run token: it is ordered after nothing that thread did.
    FiberSwitch::WorldScope world(m_fibers);
    // A source may add or remove sources while it fires; take a copy.
    m_firing.assign(m_sources.begin(), m_sources.end());
    for (TimedSource* source : m_firing)
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end() &&
            source->NextDueTick() <= tick)
            source->FireDue(tick);
}

void Kernel::_HandOver(SimThread* self, SimThread* next, bool finishing) {
    m_running = next;
    tl_current = next;
    Fiber& to = next != nullptr ? next->fiber : m_controllerFiber;
    if (finishing) {
        m_finishingTo = &to;  // the thread's fiber goes there as it exits
        return;
    }
    m_fibers.Switch(self != nullptr ? self->fiber : m_controllerFiber, to);
    // Whoever switched back here handed the token to self.
}

void Kernel::SwitchAway(SimThread* self, bool finishing, const SimThread* checked) {
    for (;;) {
        SimThread* next = PickRunnable(checked);
        checked = nullptr;
        if (next != nullptr) {
            next->state = SimThread::State::Running;
            if (next == self) return;
            _HandOver(self, next, finishing);
            return;
        }
        const uint64_t sourcesDue = SourcesDueTick();
        const uint64_t due = std::min(m_deadlines.Earliest(), sourcesDue);
        if (due != UINT64_MAX && due <= m_limit) {
            AdvanceTo(due);
            // Only a source can fire here; none is due before sourcesDue.
            if (sourcesDue <= m_tick) FireDueAt(m_tick);
            continue;
        }
        if (self == nullptr) return;
        _HandOver(self, nullptr, finishing);
        return;
    }
}

bool Kernel::_FailOrUnwind(const SimThread& self) {
    // A killed thread unwinds at its wait, unless it is unwinding already or its
    // process is being torn down: then every wait fails at once. What it runs
    // from here on stands for the process's end, which the phone does once
    // every thread of it has stopped: it comes after what they did before
    // their waits.
    RaceAcquire(self.process);
    if (!self.noKill && std::uncaught_exceptions() == 0) throw ThreadKilled{};
    return false;
}

bool Kernel::_WakeAtOwnDeadline(SimThread& self) {
    const uint64_t deadline = self.deadline;
    // Another thread's deadline at the same tick or before, or the limit, comes first.
    if (deadline == UINT64_MAX || deadline > m_limit || deadline >= m_deadlines.Earliest()) return false;
    // No other thread can run now. Nothing but the clock changes until the
    // deadline, and a wait whose condition turns true with the clock (a timer
    // falling due) has its deadline at that tick, which comes later than
    // self's: so none can run then either, and self is the one that runs.
    for (const auto& thread : m_threads)
        if (thread.get() != &self && IsRunnable(*thread)) return false;
    // A source due by then fires first.
    if (SourcesDueTick() <= deadline) return false;
    AdvanceTo(deadline);
    return true;
}

bool Kernel::_Wait(SimThread& self, const WaitCondition& ready, uint64_t deadline) {
    if (deadline <= m_tick) return false;
    self.state = SimThread::State::Blocked;
    self.ready = &ready;
    self.deadline = deadline;
    if (!_WakeAtOwnDeadline(self)) {
        // Should its process end meanwhile, what self did so far comes before the end.
        RaceRelease(self.process);
        if (m_controllerObserves) RaceRelease(&m_raceIdle);
        if (deadline != UINT64_MAX) m_deadlines.Add(self);
        SwitchAway(&self, false, &self);
        if (m_controllerObserves) RaceAcquire(&m_raceControl);
        m_deadlines.Remove(self);
    }
    self.ready = nullptr;
    self.deadline = UINT64_MAX;
    self.state = SimThread::State::Running;
    if (self.killed) return _FailOrUnwind(self);
    return true;
}

bool Kernel::Block(WaitCondition ready, uint64_t deadline) {
    SimThread* self = Current();
    if (self == nullptr) return ready();  // the controller never waits
    if (self->killed) return _FailOrUnwind(*self);
    if (ready()) return true;
    if (!_Wait(*self, ready, deadline)) return false;
    return ready();
}

bool Kernel::Await(WaitCondition ready, uint64_t deadline) {
    SimThread* self = Current();
    if (self == nullptr) return false;  // the controller never waits
    if (self->killed) return _FailOrUnwind(*self);
    return _Wait(*self, ready, deadline);
}

void Kernel::RunUntil(uint64_t limitTick) {
    if (!InController()) return;
    m_limit = std::max(limitTick, m_tick);
    if (m_controllerObserves) RaceRelease(&m_raceControl);
    SwitchAway(nullptr, false);
    if (m_controllerObserves) RaceAcquire(&m_raceIdle);
    AdvanceTo(m_limit);
    ReapFinishedThreads();
}

void Kernel::RemoveProcessEndListener(ProcessEndListener* listener) {
    std::erase(m_processEndListeners, listener);
}

void Kernel::RemoveTimedSource(TimedSource* source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

// ---- threads and processes -------------------------------------------------------

void Kernel::RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image) {
    m_programs[FoldCase(path)] = image;
}

const PROGRAM_IMAGE* Kernel::FindProgram(const std::u16string& path) const {
    auto it = m_programs.find(FoldCase(path));
    return it == m_programs.end() ? nullptr : it->second;
}

Process* Kernel::StartProcess(const std::u16string& path, const std::u16string& cmdLine) {
    const PROGRAM_IMAGE* image = FindProgram(path);
    if (image == nullptr || image->pfnWinMain == nullptr || m_shuttingDown) return nullptr;
    auto process = std::make_shared<Process>();
    process->id = m_nextProcessId++;
    process->path = path;
    process->cmdLine = cmdLine;
    process->cmdLineBuffer = cmdLine;
    process->image = image;
    process->instance = reinterpret_cast<HINSTANCE>(
        static_cast<uintptr_t>(static_cast<uint32_t>(kFirstInstance + process->id * kInstanceStride)));
    m_processes.push_back(process);
    Process* raw = process.get();
    if (m_hooks.event) m_hooks.event("start " + std::to_string(raw->id) + " \"" + ToUtf8(cmdLine) + "\"");
    StartThread(*raw, [raw] {
        RaceProgramCall program;
        int code = raw->image->pfnWinMain(raw->instance, nullptr, raw->cmdLineBuffer.data(), 5 /*SW_SHOW*/);
        return static_cast<DWORD>(code);
    });
    return raw;
}

std::shared_ptr<SimThread> Kernel::StartThread(Process& process, std::function<DWORD()> body) {
    // Threads that finished have let go of the token and only return; joining
    // them here keeps a long run that starts many threads (callbacks,
    // processes) from piling them up before the controller gets the token back.
    ReapFinishedThreads();
    auto thread = std::make_shared<SimThread>();
    thread->id = m_nextThreadId++;
    thread->serial = m_nextSerial++;
    thread->process = &process;
    thread->body = std::move(body);
    thread->state = SimThread::State::Ready;
    if (m_schedule != nullptr) thread->priority = m_schedule->StartingPriority();
    if (process.ended || m_shuttingDown) thread->killed = true;
    process.threads.push_back(thread);
    m_threads.push_back(thread);
    ++process.unreaped;
    SimThread* raw = thread.get();
    RaceRelease(raw);  // the creator's work before the start is seen by the thread
    m_fibers.Prepare(thread->fiber, [this, raw] {
        RaceAcquire(raw);
        if (m_controllerObserves) RaceAcquire(&m_raceControl);
        ThreadMain(raw);
        return m_finishingTo;
    });
    return thread;
}

void Kernel::ThreadMain(SimThread* thread) {
    DWORD code = 0;
    if (!thread->killed) {
        try {
            code = thread->body();
        } catch (const ThreadKilled&) {
            code = 0;
        }
    }
    if (!thread->terminated) thread->exitCode = code;
    thread->body = nullptr;
    // To whoever waits on its handle or reads its exit code, and to its process's end.
    RaceRelease(thread);
    RaceRelease(thread->process);
    OnThreadFinished(*thread);
    if (m_controllerObserves) RaceRelease(&m_raceIdle);  // its process's end too, if it was the last
    SwitchAway(thread, true);
}

void Kernel::OnThreadFinished(SimThread& thread) {
    Process& process = *thread.process;
    // Mutexes the thread still owns are abandoned to the next waiter.
    for (auto& p : m_processes)
        for (auto& [h, object] : p->handles)
            if (object->kind() == KernelObject::Kind::Mutex) {
                auto* mutex = static_cast<MutexObject*>(object.get());
                if (mutex->ownerThreadId == thread.id) {
                    RaceRelease(mutex);
                    mutex->ownerThreadId = 0;
                    mutex->recursion = 0;
                    mutex->abandoned = true;
                }
            }
    if (!process.threads.empty() && process.threads.front().get() == &thread && !process.system) {
        process.mainReturned = true;
        process.exitCode = thread.exitCode;
        for (auto& other : process.threads)
            if (other.get() != &thread) other->killed = true;
    }
    bool othersAlive = false;
    for (auto& other : process.threads)
        if (other.get() != &thread && other->state != SimThread::State::Finished) othersAlive = true;
    if (!othersAlive && (process.mainReturned || m_shuttingDown) && !process.ended) EndProcess(process);
    // Before anyone who waits for the thread runs: what it leaves is gone by then.
    if (m_hooks.onThreadEnd) m_hooks.onThreadEnd(thread);
    thread.state = SimThread::State::Finished;
}

void Kernel::EndProcess(Process& process) {
    NoKillScope noKill(_NoKill());
    // What its threads did comes before what its end frees and whoever waits for it.
    RaceAcquire(&process);
    for (auto it = m_processEndListeners.rbegin(); it != m_processEndListeners.rend(); ++it)
        (*it)->OnProcessEnd(process);
    // Newest slot first; a destructor may create further slots, so look again each time.
    for (;;) {
        auto it = std::find_if(process.locals.rbegin(), process.locals.rend(),
                               [](const ProcessLocalEntry& e) { return e.object != nullptr; });
        if (it == process.locals.rend()) break;
        void* object = it->object;
        it->object = nullptr;
        RaceProgramCall program;
        it->free(object);
    }
    process.locals.clear();
    process.handles.clear();
    RaceRelease(&process);
    RaceRelease(&m_raceEnded);
    process.ended = true;
    if (!process.system) {
        // From now on it is found by id only.
        auto it = std::find_if(m_processes.begin(), m_processes.end(), [&](auto& p) { return p.get() == &process; });
        if (it != m_processes.end()) {
            m_endedProcesses[process.id] = std::move(*it);
            m_processes.erase(it);
        }
        if (m_exitCodes.size() < kRecentExitCodes) {
            m_exitCodes.emplace_back(process.id, process.exitCode);
        } else {
            m_exitCodes[m_nextExitCode] = {process.id, process.exitCode};
            m_nextExitCode = (m_nextExitCode + 1) % kRecentExitCodes;
        }
    }
    if (!process.system && !m_shuttingDown && m_hooks.event)
        m_hooks.event("exit " + std::to_string(process.id) + " " + FormatExitCode(process.exitCode));
}

void Kernel::TerminateThread(SimThread& thread, DWORD exitCode) {
    if (thread.state == SimThread::State::Finished) return;
    thread.exitCode = exitCode;
    thread.terminated = true;
    thread.killed = true;
    if (&thread == Current() && !thread.noKill && std::uncaught_exceptions() == 0) throw ThreadKilled{};
}

void Kernel::ReapFinishedThreads() {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        SimThread& thread = **it;
        // A finished thread is reaped once its fiber has left its stack for good.
        if (thread.state == SimThread::State::Finished && thread.fiber.exited) {
            Process* process = thread.process;
            std::shared_ptr<SimThread> keep = std::move(*it);
            it = m_threads.erase(it);
            auto& threads = process->threads;
            --process->unreaped;
            if (process->ended) {
                bool allDone = std::all_of(threads.begin(), threads.end(),
                                           [](auto& t) { return t->state == SimThread::State::Finished; });
                if (allDone) threads.clear();
                // Its record goes with its last thread; an open handle keeps its own.
                if (process->unreaped == 0) m_endedProcesses.erase(process->id);
            } else if (!threads.empty() && threads.front() != keep) {
                // The main thread stays: it stands for the process until it ends.
                threads.erase(std::remove(threads.begin() + 1, threads.end(), keep), threads.end());
            }
        } else {
            ++it;
        }
    }
}

void Kernel::Shutdown() {
    if (!InController() || m_shuttingDown) return;
    m_shuttingDown = true;
    for (auto& thread : m_threads) thread->killed = true;
    RunUntil(m_tick);
    // Every thread has unwound; a process whose threads never ran still ends here.
    while (!m_processes.empty()) EndProcess(*m_processes.front());
    EndProcess(*m_system);
    // The controller has joined every thread: what follows (the program's own
    // exit) comes after all they did.
    RaceAcquire(&m_raceEnded);
    m_threads.clear();
}

Process* Kernel::CurrentProcess() {
    SimThread* self = Current();
    return self != nullptr ? self->process : m_system.get();
}

Process* Kernel::FindProcess(DWORD pid) { return FindProcessShared(pid).get(); }

Process* Kernel::FindProcessByInstance(HINSTANCE instance) {
    if (instance == m_system->instance) return m_system.get();
    for (auto& process : m_processes)
        if (process->instance == instance) return process.get();
    // An ended process is found from the id its instance is made of.
    const uintptr_t value = reinterpret_cast<uintptr_t>(instance);
    if (value < kFirstInstance || (value - kFirstInstance) % kInstanceStride != 0) return nullptr;
    auto ended = m_endedProcesses.find(static_cast<DWORD>((value - kFirstInstance) / kInstanceStride));
    return ended != m_endedProcesses.end() && ended->second->instance == instance ? ended->second.get() : nullptr;
}

std::shared_ptr<Process> Kernel::FindProcessShared(DWORD pid) {
    if (pid == m_system->id) return m_system;
    for (auto& process : m_processes)
        if (process->id == pid) return process;
    auto ended = m_endedProcesses.find(pid);
    return ended != m_endedProcesses.end() ? ended->second : nullptr;
}

bool Kernel::EndedExitCode(DWORD pid, DWORD* exitCode) const {
    // Asked only by the controller (tests, fuzzers), so a look at each will do.
    for (const auto& [id, code] : m_exitCodes)
        if (id == pid) {
            *exitCode = code;
            return true;
        }
    return false;
}

SimThread* Kernel::FindThread(DWORD tid) {
    for (auto& thread : m_threads)
        if (thread->id == tid) return thread.get();
    return nullptr;
}

// ---- handles ---------------------------------------------------------------------

HANDLE Kernel::AddHandle(Process& process, std::shared_ptr<KernelObject> object) {
    uintptr_t value = m_nextHandle;
    m_nextHandle += 4;
    process.handles[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> Kernel::Lookup(HANDLE h) {
    Process* process = CurrentProcess();
    auto it = process->handles.find(reinterpret_cast<uintptr_t>(h));
    return it == process->handles.end() ? nullptr : it->second;
}

bool Kernel::CloseHandle(HANDLE h) {
    Process* process = CurrentProcess();
    auto it = process->handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == process->handles.end()) return false;
    // Destroy the object (possibly the last reference) after the table entry is gone.
    std::shared_ptr<KernelObject> object = std::move(it->second);
    process->handles.erase(it);
    return true;
}

std::shared_ptr<KernelObject> Kernel::FindNamed(const std::u16string& name) {
    auto it = m_named.find(name);
    if (it == m_named.end()) return nullptr;
    auto object = it->second.lock();
    if (!object) m_named.erase(it);
    return object;
}

void Kernel::AddNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object) {
    m_named[name] = object;
}

// ---- errors and process-local storage -------------------------------------------

void Kernel::SetLastError(DWORD error) {
    if (SimThread* self = Current())
        self->lastError = error;
    else
        m_controllerLastError = error;
}

DWORD Kernel::GetLastError() const {
    if (SimThread* self = Current()) return self->lastError;
    return m_controllerLastError;
}

void** Kernel::ProcessLocalSlot(const void* key, PFN_PROCESS_LOCAL_FREE free) {
    Process* process = CurrentProcess();
    for (auto& entry : process->locals)
        if (entry.key == key) return &entry.object;
    process->locals.push_back(ProcessLocalEntry{key, nullptr, free});
    return &process->locals.back().object;
}

// ---- modules -------------------------------------------------------------------------

void Kernel::RegisterModule(const std::u16string& name, std::map<std::string, FARPROC> exports) {
    for (auto& module : m_modules)
        if (FoldCase(module.name) == FoldCase(name)) {
            module.exports = std::move(exports);
            return;
        }
    m_modules.push_back(ModuleImage{name, std::move(exports)});
}

HMODULE Kernel::LoadModule(const std::u16string& name) {
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (FoldCase(m_modules[i].name) == FoldCase(name))
            return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x10000000u + i * 0x10000u));
    return nullptr;
}

const ModuleImage* Kernel::FindModule(HMODULE module) const {
    uintptr_t value = reinterpret_cast<uintptr_t>(module);
    if (value < 0x10000000u || (value & 0xFFFF) != 0) return nullptr;
    size_t index = (value - 0x10000000u) / 0x10000u;
    return index < m_modules.size() ? &m_modules[index] : nullptr;
}

}  // namespace handset
