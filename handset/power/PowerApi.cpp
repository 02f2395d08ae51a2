// The seam's power calls, as the handset implements them: thin wrappers over
// the PowerManager.
#include "Handset.h"
#include "faults/CallFaults.h"
#include "faults/Faults.h"
#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"
#include "power/PowerManager.h"

using handset::CallFails;
using handset::Current;

// This call reports failure in its result, so the injected fault is returned and the last error is
// not set here.
DWORD WINAPI SetSystemPowerState(LPCWSTR pwsSystemState, DWORD StateFlags, DWORD Options) {
    const handset::PlatformCall call;
    if (CallFails("SetSystemPowerState")) return ERROR_GEN_FAILURE;
    return Current().power().SetSystemPowerState(pwsSystemState, StateFlags, Options);
}

void WINAPI SystemIdleTimerReset() {
    const handset::PlatformCall call;
    // With no result to carry a failure, a faulted call shows only in the reset not being counted.
    if (CallFails("SystemIdleTimerReset")) return;
    Current().power().SystemIdleTimerReset();
}

HANDLE WINAPI RequestPowerNotifications(HANDLE hMsgQ, DWORD Flags) {
    const handset::PlatformCall call;
    // The result is a handle, so null alone gives no reason; the last error carries it.
    if (CallFails("RequestPowerNotifications")) {
        Current().processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Current().power().RequestNotifications(hMsgQ, Flags);
}

// The injected error is the same code the manager returns for a handle it has no request for.
DWORD WINAPI StopPowerNotifications(HANDLE h) {
    const handset::PlatformCall call;
    if (CallFails("StopPowerNotifications")) return ERROR_INVALID_HANDLE;
    return Current().power().StopNotifications(h);
}
