// Where a platform call begins and ends, and where one calls back into a
// program's own code (a window procedure, a timer procedure).
//
// Every call of the seam that the handset implements opens with a
// PlatformCall. Entered from program code, that is a switch point: with a
// schedule the scheduler may hand the run to another ready thread there, before
// the call has touched any of the handset's tables, as a preemptive phone
// may switch threads anywhere in a program's own code. A platform call the
// handset makes inside another one is no switch point: the handset's
// bookkeeping is never cut in two. A ProgramCallout around a call into the
// program's code makes the calls that code makes switch points again, and
// lets the race detector judge what that code touches (RaceAnnotations.h).
#pragma once

#include "Handset.h"
#include "kernel/Scheduler.h"
#include "kernel/RaceAnnotations.h"

namespace handset {

class PlatformCall {
public:
    PlatformCall() : m_scheduler(Current().scheduler()) { m_scheduler.EnterPlatformCall(); }
    ~PlatformCall() { m_scheduler.LeavePlatformCall(); }
    PlatformCall(const PlatformCall&) = delete;
    PlatformCall& operator=(const PlatformCall&) = delete;

private:
    Scheduler& m_scheduler;
};

class ProgramCallout {
public:
    ProgramCallout() : m_thread(Scheduler::Current()) {
        if (m_thread == nullptr) return;
        m_savedDepth = m_thread->platformDepth;
        m_thread->platformDepth = 0;
    }
    ~ProgramCallout() {
        if (m_thread != nullptr) m_thread->platformDepth = m_savedDepth;
    }
    ProgramCallout(const ProgramCallout&) = delete;
    ProgramCallout& operator=(const ProgramCallout&) = delete;

private:
    SimThread* m_thread;
    unsigned m_savedDepth = 0;
    RaceProgramCall m_race;
};

}  // namespace handset
