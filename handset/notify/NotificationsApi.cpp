// The seam's user-notification calls, as the handset implements them: thin
// wrappers over UserNotifications. Faults: "CeSetUserNotificationEx" fails
// with null and ERROR_OUTOFMEMORY; "CeClearUserNotification",
// "CeGetUserNotificationHandles" and "CeGetUserNotification" with FALSE.
#include "Handset.h"
#include "faults/CallFaults.h"
#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"
#include "kernel/RaceAnnotations.h"
#include "notify/UserNotifications.h"

using handset::CallFails;
using handset::Current;

// An injected fault is decided before the arguments are looked at, so with one in force even a
// null trigger reports ERROR_OUTOFMEMORY.
HANDLE WINAPI CeSetUserNotificationEx(HANDLE hNotification, CE_NOTIFICATION_TRIGGER* pcnt,
                                      CE_USER_NOTIFICATION* pceun) {
    const handset::PlatformCall call;
    if (CallFails("CeSetUserNotificationEx")) {
        Current().processes().SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    // Set takes the trigger by reference, so null has to stop here. A null pceun is passed on as
    // it is.
    if (pcnt == nullptr) {
        Current().processes().SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Pairs with the RaceAcquire in UserNotifications::Run, which names the same object, and so
    // has to come before Set.
    handset::RaceRelease(&Current().notifications());  // to the start it makes
    return Current().notifications().Set(hNotification, *pcnt, pceun);
}

// An injected fault leaves the store as it was and sets no last error here.
BOOL WINAPI CeClearUserNotification(HANDLE hNotification) {
    const handset::PlatformCall call;
    if (CallFails("CeClearUserNotification")) return FALSE;
    return Current().notifications().Clear(hNotification) ? TRUE : FALSE;
}

BOOL WINAPI CeGetUserNotificationHandles(HANDLE* rghNotifications, DWORD cHandles, LPDWORD pcHandlesNeeded) {
    const handset::PlatformCall call;
    // This returns before pcHandlesNeeded is written, so the caller's count keeps its old value.
    if (CallFails("CeGetUserNotificationHandles")) return FALSE;
    return Current().notifications().GetHandles(rghNotifications, cHandles, pcHandlesNeeded);
}

BOOL WINAPI CeGetUserNotification(HANDLE hNotification, DWORD cBufferSize, LPDWORD pcBytesNeeded, LPBYTE pBuffer) {
    const handset::PlatformCall call;
    // As above, neither pcBytesNeeded nor the buffer is touched on an injected fault.
    if (CallFails("CeGetUserNotification")) return FALSE;
    return Current().notifications().Get(hNotification, cBufferSize, pcBytesNeeded, pBuffer);
}
