/*
 * Forwards both questions to the current handset's Faults, which remembers the last failure's code
 * between them.
 */
#include "faults/CallFaults.h"

#include "Handset.h"
#include "faults/Faults.h"

namespace handset {

bool CallFails(const char* callName) { return Current().faults().ShouldFail(callName); }

uint32_t FaultErrorOr(uint32_t usual) { return Current().faults().ErrorOr(usual); }

}  // namespace handset
