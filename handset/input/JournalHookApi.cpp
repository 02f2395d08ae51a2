// QASetWindowsJournalHook, QAUnhookWindowsJournalHook and CallNextHookEx as
// "coredll.dll" exports them: thin wrappers over the InputManager.
#include "input/JournalHookApi.h"

#include "Handset.h"
#include "faults/CallFaults.h"
#include "faults/Faults.h"
#include "input/InputManager.h"
#include "kernel/ProcessTable.h"
#include "kernel/PlatformCall.h"

namespace {

using handset::CallFails;
using handset::Current;

HHOOK WINAPI HandsetQASetWindowsJournalHook(int nFilterType, HOOKPROC pfnFilterProc, EVENTMSG* pEventMsg) {
    const handset::PlatformCall call;
    if (CallFails("QASetWindowsJournalHook")) {
        Current().processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Current().input().SetJournalHook(nFilterType, pfnFilterProc, pEventMsg);
}

BOOL WINAPI HandsetQAUnhookWindowsJournalHook(int nFilterType) {
    const handset::PlatformCall call;
    if (CallFails("QAUnhookWindowsJournalHook")) {
        Current().processes().SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Current().input().UnhookJournalHook(nFilterType);
}

// A failed call hands nothing on: the event stops at the calling hook.
LRESULT WINAPI HandsetCallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    const handset::PlatformCall call;
    if (CallFails("CallNextHookEx")) return 0;
    return Current().input().CallNextHook(hhk, nCode, wParam, lParam);
}

// An export as GetProcAddressW hands it out; void(*)() is the type every
// function pointer may be cast through.
template <class Fn>
FARPROC Export(Fn fn) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn));
}

}  // namespace

namespace handset {

std::map<std::string, FARPROC> JournalHookExports() {
    return {
        {"QASetWindowsJournalHook", Export(&HandsetQASetWindowsJournalHook)},
        {"QAUnhookWindowsJournalHook", Export(&HandsetQAUnhookWindowsJournalHook)},
        {"CallNextHookEx", Export(&HandsetCallNextHookEx)},
    };
}

}  // namespace handset
