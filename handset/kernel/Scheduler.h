// The handset's scheduler: the virtual clock, the run token, the fibers of
// the simulated threads, their waits and deadlines, and the timed sources.
//
// Every simulated thread is a fiber of its own (FiberSwitch.h), and only one
// runs at a time: the one holding the run token. A thread gives the token
// away only inside a platform call that waits (Block), by switching straight
// to the next runnable thread. Runnable threads are chosen lowest serial
// first, so one script always gives one trace; with a schedule (SetSchedule)
// the highest-priority one runs instead, and a thread may also hand the run
// over as it enters a platform call (PlatformCall.h), as a preemptive phone
// may switch threads anywhere in a program's own code. When every thread
// waits, the scheduler moves the clock straight to the next deadline; when
// nothing is due before the controller's limit, the token goes back to the
// controller (qvsim or a test), whose context is the operating-system thread
// that created the scheduler.
//
// The process table (ProcessTable.h) makes the threads and hands them over
// (Start); the scheduler tells it when one finishes (SchedulerHost.h).
//
// Must never be used from any other operating-system thread: work that comes
// from one (the page server of `qvsim --serve`) is handed to the controller's
// thread and done there between runs (tools/qvsim/serve/CommandInbox.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/Calendar.h"
#include "kernel/DeadlineHeap.h"
#include "kernel/FiberSwitch.h"
#include "kernel/SchedulerHost.h"
#include "kernel/SimThread.h"
#include "kernel/ThreadSchedule.h"
#include "kernel/TimedSource.h"
#include "kernel/WaitCondition.h"

namespace handset {

class Scheduler {
public:
    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Who hears of threads finishing; set once, before the first thread starts.
    void SetHost(SchedulerHost* host) { m_host = host; }

    // ---- clock ---------------------------------------------------------------
    uint64_t Tick() const { return m_tick; }
    WallMs LocalNow() const { return m_localAtTickZero + static_cast<WallMs>(m_tick); }
    void SetLocalNow(WallMs local) { m_localAtTickZero = local - static_cast<WallMs>(m_tick); }
    int ZoneOffsetMinutes() const { return m_zoneOffsetMinutes; }
    void SetZoneOffsetMinutes(int minutes) { m_zoneOffsetMinutes = minutes; }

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

    // While one lives, the calling thread's waits fail at once instead of
    // unwinding it: what a process's end runs must finish. The controller is
    // never unwound, so there it changes nothing.
    class NoKillScope {
    public:
        NoKillScope();
        ~NoKillScope();
        NoKillScope(const NoKillScope&) = delete;
        NoKillScope& operator=(const NoKillScope&) = delete;

    private:
        SimThread* m_thread;  // nullptr: the controller
        bool m_saved;
    };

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

    // ---- threads ----------------------------------------------------------------
    // Takes a thread whose record is filled in (its id, process and body) and
    // makes it ready; it first runs once the token comes to it.
    void Start(const std::shared_ptr<SimThread>& thread);
    // The threads it holds, in serial order; finished ones leave once reaped.
    const std::vector<std::shared_ptr<SimThread>>& Threads() const { return m_threads; }
    // Drops the finished threads whose fibers have left their stacks for good.
    void ReapFinishedThreads();
    // Marks every thread it holds killed (each unwinds at its next wait).
    void KillAll();
    // Lets go of every thread, once all of them have finished (the end of the run).
    void ForgetThreads() { m_threads.clear(); }

private:
    // The runnable thread of lowest serial (with a schedule: of highest
    // priority); `checked` has just found its own wait condition false.
    SimThread* _PickRunnable(const SimThread* checked);
    // At a switch point of the running thread: hands the run to a ready
    // thread of higher priority, if there is one.
    void _OfferHandOver(SimThread& self);
    uint64_t _SourcesDueTick();
    bool _IsRunnable(SimThread& thread);
    // The wait itself, once the caller has found ready() false.
    bool _Wait(SimThread& self, const WaitCondition& ready, uint64_t deadline);
    // Moves the clock to self's deadline when that is the next thing to
    // happen and self is then the thread that runs; false (clock unmoved)
    // when anything else could come first.
    bool _WakeAtOwnDeadline(SimThread& self);
    bool _FailOrUnwind(const SimThread& self);
    // Gives the token away until it comes back to `self` (nullptr: the
    // controller). With `finishing`, self never gets it back.
    void _SwitchAway(SimThread* self, bool finishing, const SimThread* checked = nullptr);
    void _HandOver(SimThread* self, SimThread* next, bool finishing);
    void _FireDueAt(uint64_t tick);
    void _AdvanceTo(uint64_t tick);
    void _ThreadMain(SimThread* thread);

    SchedulerHost* m_host = nullptr;
    FiberSwitch m_fibers;
    Fiber m_controllerFiber;
    Fiber* m_finishingTo = nullptr;  // where a finishing thread goes on
    uint64_t m_tick = 0;
    uint64_t m_limit = 0;
    WallMs m_localAtTickZero = 0;
    int m_zoneOffsetMinutes = 0;

    std::vector<std::shared_ptr<SimThread>> m_threads;  // in serial order; finished ones leave
    DeadlineHeap m_deadlines;
    std::unique_ptr<ThreadSchedule> m_schedule;  // none: lowest serial first, no switch points
    std::vector<TimedSource*> m_sources;
    std::vector<TimedSource*> m_firing;  // reused by _FireDueAt
    uint64_t m_nextSerial = 1;
    bool m_controllerObserves = false;
    char m_raceIdle = 0;     // stands for "every thread waits" (ObserveFromController)
    char m_raceControl = 0;  // stands for "the controller hands the run over"
};

}  // namespace handset
