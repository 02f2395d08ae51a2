// The handset's kernel: processes, simulated threads, handles, the virtual
// clock and the scheduler.
//
// Every simulated thread is a fiber of its own (FiberSwitch.h), and only one
// runs at a time: the one holding the run token (m_running). A thread gives
// the token away only inside a platform call that waits (Block), by switching
// straight to the next runnable thread. Runnable threads are chosen lowest
// serial first, so one script always gives one trace; with a schedule
// (SetSchedule) the highest-priority one runs instead, and a thread may also
// hand the run over as it enters a platform call (PlatformCall.h), as a
// preemptive phone may switch threads anywhere in a program's own code. When every thread
// waits, the kernel moves the clock straight to the next deadline; when
// nothing is due before the controller's limit, the token goes back to the
// controller (qvsim or a test), whose context is the operating-system thread
// that created the kernel.
//
// Must never be used from any other operating-system thread: work that comes
// from one (the page server of `qvsim --serve`) is handed to the controller's
// thread and done there between runs (tools/qvsim/serve/CommandInbox.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/Calendar.h"
#include "kernel/DeadlineHeap.h"
#include "kernel/FiberSwitch.h"
#include "kernel/KernelObjects.h"
#include "kernel/ProcessEndListener.h"
#include "kernel/ThreadSchedule.h"
#include "kernel/WaitCondition.h"

namespace handset {

class Kernel;
class Process;
struct ThreadQueue;

// Thrown inside a thread whose process has ended or that was terminated, at
// its next wait, to unwind it.
struct ThreadKilled {};

// Something that becomes due at a tick without a thread waiting for it (user
// notifications, scripted device events).
class TimedSource {
public:
    virtual ~TimedSource() = default;
    virtual uint64_t NextDueTick() = 0;  // UINT64_MAX when nothing is due
    virtual void FireDue(uint64_t tick) = 0;
};

// One simulated thread: a fiber that runs only while it holds the run token.
// Waitable: signalled once it has finished.
class SimThread : public KernelObject {
public:
    enum class State { Ready, Running, Blocked, Finished };

    SimThread() : KernelObject(Kind::Thread) {}
    bool IsSignalledFor(const SimThread*) const override { return state == State::Finished; }

    DWORD id = 0;
    uint64_t serial = 0;
    Process* process = nullptr;
    std::function<DWORD()> body;
    State state = State::Ready;
    const WaitCondition* ready = nullptr;  // while Blocked: the condition that ends the wait
    uint64_t deadline = UINT64_MAX;
    size_t heapIndex = DeadlineHeap::kNotQueued;  // its place among the kernel's deadlines
    ThreadQueue* queue = nullptr;  // its message queue, once it has one (WindowManager)
    bool killed = false;
    bool terminated = false;  // by TerminateThread: its exit code is already fixed
    DWORD exitCode = STILL_ACTIVE;
    DWORD lastError = 0;
    bool noKill = false;  // while its process is torn down: waits fail at once instead of unwinding
    uint64_t priority = 0;       // with a schedule: the ready thread of highest priority runs
    unsigned platformDepth = 0;  // platform calls it is inside, counted since it last entered program code
    Fiber fiber;                 // its stack and where to resume it
};

// One process-local slot (see ProcessLocal.h).
struct ProcessLocalEntry {
    const void* key;
    void* object;
    PFN_PROCESS_LOCAL_FREE free;
};

// One process: its program, command line, threads, handle table and
// process-local slots. Waitable: signalled once it has ended.
class Process : public KernelObject {
public:
    Process() : KernelObject(Kind::Process) {}
    bool IsSignalledFor(const SimThread*) const override { return ended; }

    DWORD id = 0;
    std::u16string path;
    std::u16string cmdLine;
    std::u16string cmdLineBuffer;  // the writable copy the entry point receives
    const PROGRAM_IMAGE* image = nullptr;
    HINSTANCE instance = nullptr;
    bool system = false;  // the handset's own process: no start or exit events
    // The main thread first, then the others that have not been reaped yet.
    std::vector<std::shared_ptr<SimThread>> threads;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> handles;
    std::deque<ProcessLocalEntry> locals;  // a deque keeps slot addresses stable
    size_t unreaped = 0;  // its threads the kernel still holds (Kernel::m_threads)
    bool mainReturned = false;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
};

// A loadable module: a name and its exported entry points.
struct ModuleImage {
    std::u16string name;
    std::map<std::string, FARPROC> exports;
};

class Kernel {
public:
    // Hooks the rest of the handset gives the kernel.
    struct Hooks {
        std::function<void(SimThread&)> onThreadEnd;         // once it has finished
        std::function<void(const std::string&)> event;       // "@ time what" lines
    };

    explicit Kernel(Hooks hooks);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // Ends every process and joins every thread; the controller calls it once.
    void Shutdown();

    // ---- clock ---------------------------------------------------------------
    uint64_t Tick() const { return m_tick; }
    WallMs LocalNow() const { return m_localAtTickZero + static_cast<WallMs>(m_tick); }
    void SetLocalNow(WallMs local) { m_localAtTickZero = local - static_cast<WallMs>(m_tick); }
    int zoneOffsetMinutes = 0;

    // ---- controller ------------------------------------------------------------
    // Runs until every thread waits and nothing is due up to limitTick; then the
    // clock stands at limitTick (or later, if it was already later).
    void RunUntil(uint64_t limitTick);
    uint64_t NextDueTick();
    // For a controller that shares variables with the simulated threads (a
    // unit test's own): the race detector orders what the controller did
    // before handing the run over before what the threads do with it, and
    // what a thread did before it waited before the controller getting the
    // run back. qvsim shares nothing with them and leaves it off, so no thread
    // is ordered after another through it.
    void ObserveFromController() { m_controllerObserves = true; }
    void AddTimedSource(TimedSource* source) { m_sources.push_back(source); }
    // Told newest first when a process ends, before its handles close.
    void AddProcessEndListener(ProcessEndListener* listener) { m_processEndListeners.push_back(listener); }
    void RemoveProcessEndListener(ProcessEndListener* listener);
    void RemoveTimedSource(TimedSource* source);

    // ---- scheduling (run token held) -------------------------------------
    static SimThread* Current();
    // Blocks the calling thread until ready() holds (true) or the deadline tick
    // passes (false). Throws ThreadKilled when the thread's process ended or it
    // was terminated, unless it is already unwinding (then returns false).
    bool Block(WaitCondition ready, uint64_t deadline);
    // Block for a caller that has just found ready() false and looks again
    // itself once the wait ends (a message wait): ready() is not asked before
    // or after. False when the thread was killed and is already unwinding, or
    // the deadline has passed; true otherwise. When no other thread can run
    // before the deadline, the clock moves straight to it and the thread goes
    // on without leaving its fiber.
    bool Await(WaitCondition ready, uint64_t deadline);
    bool InController() const { return Current() == nullptr; }

    // ---- schedules ---------------------------------------------------------
    // From now on threads run in the order the seed gives (ThreadSchedule.h):
    // the controller sets it once, before the first thread starts.
    void SetSchedule(uint64_t seed);
    const ThreadSchedule* Schedule() const { return m_schedule.get(); }
    // The calling thread enters or leaves a platform call (PlatformCall.h).
    // Entering one from program code is a switch point: with a schedule, the
    // run may go to a ready thread of higher priority there.
    void EnterPlatformCall();
    void LeavePlatformCall();

    // ---- processes and threads -------------------------------------------
    void RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image);
    const PROGRAM_IMAGE* FindProgram(const std::u16string& path) const;
    // Starts a registered program (its main thread is ready); nullptr when
    // there is no such program. With handles, the caller's process receives
    // handles to the new process and its main thread.
    Process* StartProcess(const std::u16string& path, const std::u16string& cmdLine);
    std::shared_ptr<Process> FindProcessShared(DWORD pid);
    Process* SystemProcess() { return m_system.get(); }
    std::shared_ptr<SimThread> StartThread(Process& process, std::function<DWORD()> body);
    void TerminateThread(SimThread& thread, DWORD exitCode);
    Process* CurrentProcess();  // the controller counts as the system process
    Process* FindProcess(DWORD pid);
    Process* FindProcessByInstance(HINSTANCE instance);
    // How many of the processes that ended last keep their exit code to be
    // asked by id once their record has gone.
    static constexpr size_t kRecentExitCodes = 1024;
    // The exit code of one of the last kRecentExitCodes processes to end, by
    // id; false for any other id.
    bool EndedExitCode(DWORD pid, DWORD* exitCode) const;
    SimThread* FindThread(DWORD tid);
    const std::vector<std::shared_ptr<SimThread>>& AllThreads() const { return m_threads; }

    // ---- handles ----------------------------------------------------------------
    HANDLE AddHandle(Process& process, std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> Lookup(HANDLE h);  // in the current process
    bool CloseHandle(HANDLE h);
    std::shared_ptr<KernelObject> FindNamed(const std::u16string& name);
    void AddNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object);

    // ---- per-thread error ----------------------------------------------------
    void SetLastError(DWORD error);
    DWORD GetLastError() const;

    // ---- process-local storage ------------------------------------------------
    void** ProcessLocalSlot(const void* key, PFN_PROCESS_LOCAL_FREE free);

    // ---- modules -------------------------------------------------------------------
    void RegisterModule(const std::u16string& name, std::map<std::string, FARPROC> exports);
    HMODULE LoadModule(const std::u16string& name);
    const ModuleImage* FindModule(HMODULE module) const;

    const Hooks& hooks() const { return m_hooks; }

private:
    // The runnable thread of lowest serial (with a schedule: of highest
    // priority); `checked` has just found its own wait condition false.
    SimThread* PickRunnable(const SimThread* checked);
    // At a switch point of the running thread: hands the run to a ready
    // thread of higher priority, if there is one.
    void _OfferHandOver(SimThread& self);
    uint64_t SourcesDueTick();
    bool IsRunnable(SimThread& thread);
    // The wait itself, once the caller has found ready() false.
    bool _Wait(SimThread& self, const WaitCondition& ready, uint64_t deadline);
    // Moves the clock to self's deadline when that is the next thing to
    // happen and self is then the thread that runs; false (clock unmoved)
    // when anything else could come first.
    bool _WakeAtOwnDeadline(SimThread& self);
    bool _FailOrUnwind(const SimThread& self);
    // Gives the token away until it comes back to `self` (nullptr: the
    // controller). With `finishing`, self never gets it back.
    void SwitchAway(SimThread* self, bool finishing, const SimThread* checked = nullptr);
    void _HandOver(SimThread* self, SimThread* next, bool finishing);
    bool& _NoKill();
    void FireDueAt(uint64_t tick);
    void AdvanceTo(uint64_t tick);
    void ThreadMain(SimThread* thread);
    void OnThreadFinished(SimThread& thread);
    void EndProcess(Process& process);
    void ReapFinishedThreads();

    Hooks m_hooks;
    FiberSwitch m_fibers;
    Fiber m_controllerFiber;
    Fiber* m_finishingTo = nullptr;  // where a finishing thread goes on
    bool m_controllerNoKill = false;
    SimThread* m_running = nullptr;  // nullptr: the controller holds the token
    uint64_t m_tick = 0;
    uint64_t m_limit = 0;
    WallMs m_localAtTickZero = 0;
    DWORD m_controllerLastError = 0;

    std::vector<std::shared_ptr<SimThread>> m_threads;  // in serial order; finished ones leave
    std::vector<std::shared_ptr<Process>> m_processes;  // the running ones
    // Ended processes whose threads have not all been reaped yet; the record
    // leaves once they have (an open handle may still hold it).
    std::map<DWORD, std::shared_ptr<Process>> m_endedProcesses;
    // The exit codes (by id) of the last kRecentExitCodes processes to end, in
    // a ring: what can still be asked of a process once its record has gone,
    // without growing with the processes that have ended.
    std::vector<std::pair<DWORD, DWORD>> m_exitCodes;
    size_t m_nextExitCode = 0;  // the ring's oldest entry once it is full
    DeadlineHeap m_deadlines;
    std::unique_ptr<ThreadSchedule> m_schedule;  // none: lowest serial first, no switch points
    std::shared_ptr<Process> m_system;
    std::map<std::u16string, const PROGRAM_IMAGE*> m_programs;
    std::map<std::u16string, std::weak_ptr<KernelObject>> m_named;
    std::vector<ModuleImage> m_modules;
    std::vector<TimedSource*> m_sources;
    std::vector<ProcessEndListener*> m_processEndListeners;
    std::vector<TimedSource*> m_firing;  // reused by FireDueAt
    uint64_t m_nextSerial = 1;
    DWORD m_nextThreadId = 1000;
    DWORD m_nextProcessId = 100;
    uintptr_t m_nextHandle = 0x100;
    bool m_shuttingDown = false;
    bool m_controllerObserves = false;
    char m_raceIdle = 0;     // stands for "every thread waits" (ObserveFromController)
    char m_raceControl = 0;  // stands for "the controller hands the run over"
    char m_raceEnded = 0;    // stands for "a process has ended" (Shutdown joins them all)
};

}  // namespace handset
