// Faults on demand: the controller arms a platform call by name to fail its
// next N calls, so that every failure path of the service can be reached.
// Each platform call's wrapper asks with its own name on entry, through
// CallFaults.h, and then returns the failure result that call has on the
// phone. A fault may carry
// the error code the failing call reports (its result code, or what
// GetLastError returns after it); calls whose error the service looks at
// take it through ErrorOr.
//
// The name "new" arms memory allocation: the next N allocations that the
// simulated processes make with `new (std::nothrow)` return null
// (AllocationFaults.cpp); ArmAllocations can let some pass first, to reach
// an allocation that follows others.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace handset {

class Faults {
public:
    // The name that arms allocation faults.
    static constexpr const char* kAllocationName = "new";

    // count 0 disarms the call. error: the code the failing calls report in
    // place of their usual one; none keeps each call's usual code. after: how
    // many calls succeed first, to reach a call that follows others of its name.
    void Arm(const std::string& callName, unsigned count, std::optional<uint32_t> error = std::nullopt,
             unsigned after = 0);
    // True (and one armed failure used up) when the call must fail now.
    bool ShouldFail(const char* callName);
    // The error code the failure just decided by ShouldFail reports: the one
    // it was armed with, else usual.
    uint32_t ErrorOr(uint32_t usual) const { return m_firedError.value_or(usual); }
    // The count allocations after the next `after` fail; count 0 disarms.
    void ArmAllocations(unsigned count, unsigned after = 0);
    // True (and one armed failure used up) when a `new (std::nothrow)` of a
    // simulated process must return null now.
    bool ShouldFailAllocation();
    void Clear() {
        m_armed.clear();
        ArmAllocations(0);
    }

private:
    struct ArmedCall {
        unsigned count = 0;
        std::optional<uint32_t> error;
        unsigned passesLeft = 0;
    };
    std::map<std::string, ArmedCall> m_armed;
    std::optional<uint32_t> m_firedError;
    unsigned m_allocationsToPass = 0;
    unsigned m_allocationsToFail = 0;
};

}  // namespace handset
