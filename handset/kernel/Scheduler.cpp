#include "kernel/Scheduler.h"

#include <algorithm>
#include <exception>

#include "kernel/RaceAnnotations.h"

namespace handset {

namespace {

// The thread holding the run token; nullptr on the controller (and on any
// operating-system thread other than the controller's).
thread_local SimThread* tl_current = nullptr;

}  // namespace

Scheduler::Scheduler() = default;

SimThread* Scheduler::Current() { return tl_current; }

Scheduler::NoKillScope::NoKillScope() : m_thread(Current()), m_saved(m_thread != nullptr && m_thread->noKill) {
    if (m_thread != nullptr) m_thread->noKill = true;
}

Scheduler::NoKillScope::~NoKillScope() {
    if (m_thread != nullptr) m_thread->noKill = m_saved;
}

bool Scheduler::_IsRunnable(SimThread& thread) {
    switch (thread.state) {
    case SimThread::State::Ready:
        return true;
    case SimThread::State::Blocked:
        return thread.killed || thread.deadline <= m_tick || (thread.ready != nullptr && (*thread.ready)());
    default:
        return false;
    }
}

SimThread* Scheduler::_PickRunnable(const SimThread* checked) {
    SimThread* best = nullptr;
    for (auto& thread : m_threads) {
        if (best != nullptr && thread->priority <= best->priority) continue;
        // A thread that has just found its wait unsatisfied needs no second look.
        const bool runnable = thread.get() == checked ? thread->killed || thread->deadline <= m_tick
                                                       : _IsRunnable(*thread);
        if (!runnable) continue;
        // Without a schedule every priority is 0: the first runnable one runs.
        if (m_schedule == nullptr) return thread.get();
        best = thread.get();
    }
    return best;
}

void Scheduler::SetSchedule(uint64_t seed) {
    m_schedule = std::make_unique<ThreadSchedule>(seed);
    for (auto& thread : m_threads) thread->priority = m_schedule->StartingPriority();
}

void Scheduler::EnterPlatformCall() {
    SimThread* self = Current();
    if (self == nullptr) return;
    if (self->platformDepth == 0 && m_schedule != nullptr) _OfferHandOver(*self);
    ++self->platformDepth;
}

void Scheduler::LeavePlatformCall() {
    SimThread* self = Current();
    if (self != nullptr && self->platformDepth > 0) --self->platformDepth;
}

void Scheduler::_OfferHandOver(SimThread& self) {
    // A thread on its way out, or unwinding (whose exception state the
    // operating-system thread holds, not its fiber), keeps the run.
    if (self.killed || self.noKill || std::uncaught_exceptions() != 0) return;
    if (m_schedule->CountSwitchPoint()) self.priority = m_schedule->LoweredPriority();
    // self is Running, so it is not among the runnable ones.
    SimThread* next = _PickRunnable(nullptr);
    if (next == nullptr || next->priority <= self.priority) return;
    m_schedule->CountHandOver();
    RaceRelease(self.process);  // as at a wait: should its process end meanwhile
    self.state = SimThread::State::Ready;
    next->state = SimThread::State::Running;
    _HandOver(&self, next, false);
    // Whoever picked self again has made it Running.
}

uint64_t Scheduler::_SourcesDueTick() {
    uint64_t due = UINT64_MAX;
    for (TimedSource* source : m_sources) due = std::min(due, source->NextDueTick());
    return due;
}

uint64_t Scheduler::NextDueTick() { return std::min(m_deadlines.Earliest(), _SourcesDueTick()); }

void Scheduler::_AdvanceTo(uint64_t tick) {
    if (tick > m_tick) m_tick = tick;
}

void Scheduler::_FireDueAt(uint64_t tick) {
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

void Scheduler::_HandOver(SimThread* self, SimThread* next, bool finishing) {
    tl_current = next;
    Fiber& to = next != nullptr ? next->fiber : m_controllerFiber;
    if (finishing) {
        m_finishingTo = &to;  // the thread's fiber goes there as it exits
        return;
    }
    m_fibers.Switch(self != nullptr ? self->fiber : m_controllerFiber, to);
    // Whoever switched back here handed the token to self.
}

void Scheduler::_SwitchAway(SimThread* self, bool finishing, const SimThread* checked) {
    for (;;) {
        SimThread* next = _PickRunnable(checked);
        checked = nullptr;
        if (next != nullptr) {
            next->state = SimThread::State::Running;
            if (next == self) return;
            _HandOver(self, next, finishing);
            return;
        }
        const uint64_t sourcesDue = _SourcesDueTick();
        const uint64_t due = std::min(m_deadlines.Earliest(), sourcesDue);
        if (due != UINT64_MAX && due <= m_limit) {
            _AdvanceTo(due);
            // Only a source can fire here; none is due before sourcesDue.
            if (sourcesDue <= m_tick) _FireDueAt(m_tick);
            continue;
        }
        if (self == nullptr) return;
        _HandOver(self, nullptr, finishing);
        return;
    }
}

bool Scheduler::_FailOrUnwind(const SimThread& self) {
    // A killed thread unwinds at its wait, unless it is unwinding already or its
    // process is being torn down: then every wait fails at once. What it runs
    // from here on stands for the process's end, which the phone does once
    // every thread of it has stopped: it comes after what they did before
    // their waits.
    RaceAcquire(self.process);
    if (!self.noKill && std::uncaught_exceptions() == 0) throw ThreadKilled{};
    return false;
}

bool Scheduler::_WakeAtOwnDeadline(SimThread& self) {
    const uint64_t deadline = self.deadline;
    // Another thread's deadline at the same tick or before, or the limit, comes first.
    if (deadline == UINT64_MAX || deadline > m_limit || deadline >= m_deadlines.Earliest()) return false;
    // No other thread can run now. Nothing but the clock changes until the
    // deadline, and a wait whose condition turns true with the clock (a timer
    // falling due) has its deadline at that tick, which comes later than
    // self's: so none can run then either, and self is the one that runs.
    for (const auto& thread : m_threads)
        if (thread.get() != &self && _IsRunnable(*thread)) return false;
    // A source due by then fires first.
    if (_SourcesDueTick() <= deadline) return false;
    _AdvanceTo(deadline);
    return true;
}

bool Scheduler::_Wait(SimThread& self, const WaitCondition& ready, uint64_t deadline) {
    if (deadline <= m_tick) return false;
    self.state = SimThread::State::Blocked;
    self.ready = &ready;
    self.deadline = deadline;
    if (!_WakeAtOwnDeadline(self)) {
        // Should its process end meanwhile, what self did so far comes before the end.
        RaceRelease(self.process);
        if (m_controllerObserves) RaceRelease(&m_raceIdle);
        if (deadline != UINT64_MAX) m_deadlines.Add(self);
        _SwitchAway(&self, false, &self);
        if (m_controllerObserves) RaceAcquire(&m_raceControl);
        m_deadlines.Remove(self);
    }
    self.ready = nullptr;
    self.deadline = UINT64_MAX;
    self.state = SimThread::State::Running;
    if (self.killed) return _FailOrUnwind(self);
    return true;
}

bool Scheduler::Block(WaitCondition ready, uint64_t deadline) {
    SimThread* self = Current();
    if (self == nullptr) return ready();  // the controller never waits
    if (self->killed) return _FailOrUnwind(*self);
    if (ready()) return true;
    if (!_Wait(*self, ready, deadline)) return false;
    return ready();
}

bool Scheduler::Await(WaitCondition ready, uint64_t deadline) {
    SimThread* self = Current();
    if (self == nullptr) return false;  // the controller never waits
    if (self->killed) return _FailOrUnwind(*self);
    return _Wait(*self, ready, deadline);
}

void Scheduler::RunUntil(uint64_t limitTick) {
    if (!InController()) return;
    m_limit = std::max(limitTick, m_tick);
    if (m_controllerObserves) RaceRelease(&m_raceControl);
    _SwitchAway(nullptr, false);
    if (m_controllerObserves) RaceAcquire(&m_raceIdle);
    _AdvanceTo(m_limit);
    ReapFinishedThreads();
}

void Scheduler::RemoveTimedSource(TimedSource* source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

// ---- threads -----------------------------------------------------------------------

void Scheduler::Start(const std::shared_ptr<SimThread>& thread) {
    thread->serial = m_nextSerial++;
    thread->state = SimThread::State::Ready;
    if (m_schedule != nullptr) thread->priority = m_schedule->StartingPriority();
    m_threads.push_back(thread);
    SimThread* raw = thread.get();
    RaceRelease(raw);  // the creator's work before the start is seen by the thread
    m_fibers.Prepare(thread->fiber, [this, raw] {
        RaceAcquire(raw);
        if (m_controllerObserves) RaceAcquire(&m_raceControl);
        _ThreadMain(raw);
        return m_finishingTo;
    });
}

void Scheduler::_ThreadMain(SimThread* thread) {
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
    if (m_host != nullptr) m_host->OnThreadFinished(*thread);
    thread->state = SimThread::State::Finished;
    if (m_controllerObserves) RaceRelease(&m_raceIdle);  // its process's end too, if it was the last
    _SwitchAway(thread, true);
}

void Scheduler::ReapFinishedThreads() {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        SimThread& thread = **it;
        // A finished thread is reaped once its fiber has left its stack for good.
        if (thread.state == SimThread::State::Finished && thread.fiber.exited) {
            std::shared_ptr<SimThread> keep = std::move(*it);
            it = m_threads.erase(it);
            if (m_host != nullptr) m_host->OnThreadReaped(thread);
        } else {
            ++it;
        }
    }
}

void Scheduler::KillAll() {
    for (auto& thread : m_threads) thread->killed = true;
}

}  // namespace handset
