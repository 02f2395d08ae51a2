// The entry and exit hooks the --tsan build compiles into every function of
// the handset (-finstrument-functions): on the way in from a program's code
// the detector starts ignoring the thread's memory accesses, on the way back
// out it stops. Built without the hooks itself.
#include "kernel/RaceAnnotations.h"

namespace handset {

namespace {
thread_local int tl_handsetDepth = 0;
}  // namespace

int& RaceHandsetDepth() { return tl_handsetDepth; }

}  // namespace handset

#if defined(QV_TSAN)

// The detector's own thread-wide ignore of memory accesses (its runtime exports them).
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace handset {

RaceProgramCall::RaceProgramCall() : m_savedDepth(tl_handsetDepth) {
    tl_handsetDepth = 0;
    if (m_savedDepth > 0) __tsan_ignore_thread_end();
}

RaceProgramCall::~RaceProgramCall() {
    tl_handsetDepth = m_savedDepth;
    if (m_savedDepth > 0) __tsan_ignore_thread_begin();
}

}  // namespace handset

extern "C" {

__attribute__((no_instrument_function)) void __cyg_profile_func_enter(void*, void*) {
    if (handset::tl_handsetDepth++ == 0) __tsan_ignore_thread_begin();
}

__attribute__((no_instrument_function)) void __cyg_profile_func_exit(void*, void*) {
    if (--handset::tl_handsetDepth == 0) __tsan_ignore_thread_end();
}

}  // extern "C"

#endif
