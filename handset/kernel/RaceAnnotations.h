// What the race detector of the --tsan build needs to be told, and nothing
// in any other build.
//
// The detector judges the memory of the service and of the programs the
// handset runs, not the handset's own bookkeeping: the handset is built
// without the detector's instrumentation and with a hook at the entry and
// exit of each of its functions, so that from the moment a program calls
// into the handset until the call returns, the detector ignores what that
// thread touches (RaceAnnotations.cpp). Where the handset calls a program's
// code (a thread's start routine, a window procedure, a callback),
// RaceProgramCall lifts the ignore for that call.
//
// The switches between simulated threads order nothing by themselves
// (FiberSwitch.cpp), so every platform call that synchronizes says so: the
// call that gives the promise (leaving a critical section, setting an event,
// posting a message, writing a value) releases on an address standing for the
// object; the call that takes it (entering, the wait the event ends, the
// GetMessageW that takes the message, the read) acquires on the same address.
//
// Used by the handset only.
#pragma once

#if defined(QV_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace handset {

inline void RaceRelease([[maybe_unused]] const void* object) {
#if defined(QV_TSAN)
    __tsan_release(const_cast<void*>(object));
#endif
}

inline void RaceAcquire([[maybe_unused]] const void* object) {
#if defined(QV_TSAN)
    __tsan_acquire(const_cast<void*>(object));
#endif
}

// How deep the running thread is in the handset's own functions; 0 while a
// program's code runs. Kept per simulated thread by FiberSwitch.
int& RaceHandsetDepth();

// For the length of a call from the handset into a program's code: the
// detector judges what that code touches.
class RaceProgramCall {
public:
    RaceProgramCall();
    ~RaceProgramCall();
    RaceProgramCall(const RaceProgramCall&) = delete;
    RaceProgramCall& operator=(const RaceProgramCall&) = delete;

private:
    int m_savedDepth;
};

#if !defined(QV_TSAN)
inline RaceProgramCall::RaceProgramCall() : m_savedDepth(0) {}
inline RaceProgramCall::~RaceProgramCall() {}
#endif

}  // namespace handset
