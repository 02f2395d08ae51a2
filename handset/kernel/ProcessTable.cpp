#include "kernel/ProcessTable.h"

#include <algorithm>
#include <exception>

#include "kernel/RaceAnnotations.h"
#include "kernel/Scheduler.h"
#include "text/AsciiCase.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace handset {

namespace {

// A process's instance handle is made of its id.
constexpr uintptr_t kFirstInstance = 0x00400000u;
constexpr uintptr_t kInstanceStride = 0x10000u;

std::string FormatExitCode(DWORD code) {
    return static_cast<int32_t>(code) < 0 ? HexId(code) : std::to_string(code);
}

}  // namespace

ProcessTable::ProcessTable(Scheduler& scheduler, Hooks hooks) : m_scheduler(scheduler), m_hooks(std::move(hooks)) {
    m_system = std::make_shared<Process>();
    m_system->id = 1;
    m_system->system = true;
    m_system->path = u"\\Windows\\nk.exe";
    m_system->instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x00010000));
    m_scheduler.SetHost(this);
}

ProcessTable::~ProcessTable() { m_scheduler.SetHost(nullptr); }

void ProcessTable::RemoveProcessEndListener(ProcessEndListener* listener) {
    std::erase(m_processEndListeners, listener);
}

// ---- threads and processes -------------------------------------------------------

void ProcessTable::RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image) {
    m_programs[FoldAsciiCase(path)] = image;
}

const PROGRAM_IMAGE* ProcessTable::FindProgram(const std::u16string& path) const {
    auto it = m_programs.find(FoldAsciiCase(path));
    return it == m_programs.end() ? nullptr : it->second;
}

Process* ProcessTable::StartProcess(const std::u16string& path, const std::u16string& cmdLine) {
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

std::shared_ptr<SimThread> ProcessTable::StartThread(Process& process, std::function<DWORD()> body) {
    // Threads that finished have let go of the token and only return; joining
    // them here keeps a long run that starts many threads (callbacks,
    // processes) from piling them up before the controller gets the token back.
    m_scheduler.ReapFinishedThreads();
    auto thread = std::make_shared<SimThread>();
    thread->id = m_nextThreadId++;
    thread->process = &process;
    thread->body = std::move(body);
    if (process.ended || m_shuttingDown) thread->killed = true;
    process.threads.push_back(thread);
    ++process.unreaped;
    m_scheduler.Start(thread);
    return thread;
}

void ProcessTable::OnThreadFinished(SimThread& thread) {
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
    if (!othersAlive && (process.mainReturned || m_shuttingDown) && !process.ended) _EndProcess(process);
    // Before anyone who waits for the thread runs: what it leaves is gone by then.
    if (m_hooks.onThreadEnd) m_hooks.onThreadEnd(thread);
}

void ProcessTable::OnThreadReaped(SimThread& thread) {
    Process* process = thread.process;
    auto& threads = process->threads;
    --process->unreaped;
    if (process->ended) {
        bool allDone = std::all_of(threads.begin(), threads.end(),
                                   [](auto& t) { return t->state == SimThread::State::Finished; });
        if (allDone) threads.clear();
        // Its record goes with its last thread; an open handle keeps its own.
        if (process->unreaped == 0) m_endedProcesses.erase(process->id);
    } else if (!threads.empty() && threads.front().get() != &thread) {
        // The main thread stays: it stands for the process until it ends.
        threads.erase(std::remove_if(threads.begin() + 1, threads.end(),
                                     [&](const auto& t) { return t.get() == &thread; }),
                      threads.end());
    }
}

void ProcessTable::_EndProcess(Process& process) {
    Scheduler::NoKillScope noKill;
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

void ProcessTable::TerminateThread(SimThread& thread, DWORD exitCode) {
    if (thread.state == SimThread::State::Finished) return;
    thread.exitCode = exitCode;
    thread.terminated = true;
    thread.killed = true;
    if (&thread == Scheduler::Current() && !thread.noKill && std::uncaught_exceptions() == 0) throw ThreadKilled{};
}

void ProcessTable::Shutdown() {
    if (!m_scheduler.InController() || m_shuttingDown) return;
    m_shuttingDown = true;
    m_scheduler.KillAll();
    m_scheduler.RunUntil(m_scheduler.Tick());
    // Every thread has unwound; a process whose threads never ran still ends here.
    while (!m_processes.empty()) _EndProcess(*m_processes.front());
    _EndProcess(*m_system);
    // The controller has joined every thread: what follows (the program's own
    // exit) comes after all they did.
    RaceAcquire(&m_raceEnded);
    m_scheduler.ForgetThreads();
}

Process* ProcessTable::CurrentProcess() {
    SimThread* self = Scheduler::Current();
    return self != nullptr ? self->process : m_system.get();
}

Process* ProcessTable::FindProcess(DWORD pid) { return FindProcessShared(pid).get(); }

Process* ProcessTable::FindProcessByInstance(HINSTANCE instance) {
    if (instance == m_system->instance) return m_system.get();
    for (auto& process : m_processes)
        if (process->instance == instance) return process.get();
    // An ended process is found from the id its instance is made of.
    const uintptr_t value = reinterpret_cast<uintptr_t>(instance);
    if (value < kFirstInstance || (value - kFirstInstance) % kInstanceStride != 0) return nullptr;
    auto ended = m_endedProcesses.find(static_cast<DWORD>((value - kFirstInstance) / kInstanceStride));
    return ended != m_endedProcesses.end() && ended->second->instance == instance ? ended->second.get() : nullptr;
}

std::shared_ptr<Process> ProcessTable::FindProcessShared(DWORD pid) {
    if (pid == m_system->id) return m_system;
    for (auto& process : m_processes)
        if (process->id == pid) return process;
    auto ended = m_endedProcesses.find(pid);
    return ended != m_endedProcesses.end() ? ended->second : nullptr;
}

bool ProcessTable::EndedExitCode(DWORD pid, DWORD* exitCode) const {
    // Asked only by the controller (tests, fuzzers), so a look at each will do.
    for (const auto& [id, code] : m_exitCodes)
        if (id == pid) {
            *exitCode = code;
            return true;
        }
    return false;
}

SimThread* ProcessTable::FindThread(DWORD tid) {
    for (auto& thread : m_scheduler.Threads())
        if (thread->id == tid) return thread.get();
    return nullptr;
}

// ---- handles ---------------------------------------------------------------------

HANDLE ProcessTable::AddHandle(Process& process, std::shared_ptr<KernelObject> object) {
    uintptr_t value = m_nextHandle;
    m_nextHandle += 4;
    process.handles[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ProcessTable::Lookup(HANDLE h) {
    Process* process = CurrentProcess();
    auto it = process->handles.find(reinterpret_cast<uintptr_t>(h));
    return it == process->handles.end() ? nullptr : it->second;
}

bool ProcessTable::CloseHandle(HANDLE h) {
    Process* process = CurrentProcess();
    auto it = process->handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == process->handles.end()) return false;
    // Destroy the object (possibly the last reference) after the table entry is gone.
    std::shared_ptr<KernelObject> object = std::move(it->second);
    process->handles.erase(it);
    return true;
}

std::shared_ptr<KernelObject> ProcessTable::FindNamed(const std::u16string& name) {
    auto it = m_named.find(name);
    if (it == m_named.end()) return nullptr;
    auto object = it->second.lock();
    if (!object) m_named.erase(it);
    return object;
}

void ProcessTable::AddNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object) {
    m_named[name] = object;
}

// ---- errors and process-local storage -------------------------------------------

void ProcessTable::SetLastError(DWORD error) {
    if (SimThread* self = Scheduler::Current())
        self->lastError = error;
    else
        m_controllerLastError = error;
}

DWORD ProcessTable::GetLastError() const {
    if (SimThread* self = Scheduler::Current()) return self->lastError;
    return m_controllerLastError;
}

void** ProcessTable::ProcessLocalSlot(const void* key, PFN_PROCESS_LOCAL_FREE free) {
    Process* process = CurrentProcess();
    for (auto& entry : process->locals)
        if (entry.key == key) return &entry.object;
    process->locals.push_back(ProcessLocalEntry{key, nullptr, free});
    return &process->locals.back().object;
}

}  // namespace handset
