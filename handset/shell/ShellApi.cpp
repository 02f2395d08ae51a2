// The seam's notification-bubble calls, as the handset implements them: thin
// wrappers over the ShellManager. Results are Win32 error codes, 0 meaning
// done; a failure armed by `fail SHNotificationAdd` is ERROR_OUTOFMEMORY, one
// armed by `fail SHNotificationRemove` ERROR_GEN_FAILURE.
#include "Handset.h"
#include "faults/CallFaults.h"
#include "faults/Faults.h"
#include "kernel/PlatformCall.h"
#include "shell/ShellManager.h"

using handset::CallFails;
using handset::Current;

LRESULT WINAPI SHNotificationAdd(SHNOTIFICATIONDATA* pndAdd) {
    const handset::PlatformCall call;
    if (CallFails("SHNotificationAdd")) return ERROR_OUTOFMEMORY;
    return Current().shell().Add(pndAdd);
}

LRESULT WINAPI SHNotificationRemove(const CLSID* pclsid, DWORD dwID) {
    const handset::PlatformCall call;
    if (CallFails("SHNotificationRemove")) return ERROR_GEN_FAILURE;
    return Current().shell().Remove(pclsid, dwID);
}

// The shell's window helpers keep the input panel and activation in step; the
// handset has neither, so they only report success.
BOOL WINAPI SHInitExtraControls() {
    const handset::PlatformCall call;
    return TRUE;
}
BOOL WINAPI SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO* psai, DWORD) {
    const handset::PlatformCall call;
    return psai != nullptr;
}
BOOL WINAPI SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* psai) {
    const handset::PlatformCall call;
    return psai != nullptr;
}
