// Allocation faults: the handset replaces the nothrow forms of the global
// operator new, the only way the service allocates, so that `fail new N` can
// make them return null as a phone out of memory does. Only the simulated
// processes' threads are counted; the controller, the tests and everything
// else allocate as usual.
//
// The replacements allocate through the ordinary throwing operator new, so a
// sanitizer that tracks new and delete still sees matching pairs.
#include <new>

#include "Handset.h"
#include "faults/Faults.h"
#include "kernel/Scheduler.h"

namespace handset {

// Defined here, beside the replaced operator new, so that whatever arms
// allocation faults also links the replacement in.
void Faults::ArmAllocations(unsigned count, unsigned after) {
    m_allocationsToFail = count;
    m_allocationsToPass = count == 0 ? 0 : after;
}

bool Faults::ShouldFailAllocation() {
    if (m_allocationsToFail == 0) return false;
    if (m_allocationsToPass > 0) {
        --m_allocationsToPass;
        return false;
    }
    --m_allocationsToFail;
    return true;
}

namespace {

bool AllocationMustFail() {
    // A simulated thread holds the run token, so the handset exists and no
    // other thread touches the fault table meanwhile.
    return Scheduler::Current() != nullptr && Current().faults().ShouldFailAllocation();
}

}  // namespace

}  // namespace handset

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (handset::AllocationMustFail()) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (handset::AllocationMustFail()) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
