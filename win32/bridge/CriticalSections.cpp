// Critical sections. The phone's record is smaller than the desktop's, so the
// service's record holds, in hCrit, a desktop critical section the bridge makes
// for it; the calls pass through to that one (recursive on both).
#include "RealRecords.h"

namespace {

PREAL_CRITICAL_SECTION RealOf(LPCRITICAL_SECTION lpCriticalSection) {
    return static_cast<PREAL_CRITICAL_SECTION>(lpCriticalSection->hCrit);
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    *lpCriticalSection = CRITICAL_SECTION{};
    lpCriticalSection->hCrit = bridge::NewRealCriticalSection();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (lpCriticalSection->hCrit == nullptr) return;
    bridge::FreeRealCriticalSection(RealOf(lpCriticalSection));
    lpCriticalSection->hCrit = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    Win32_EnterCriticalSection(RealOf(lpCriticalSection));
    lpCriticalSection->OwnerThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(Win32_GetCurrentThreadId()));
    ++lpCriticalSection->LockCount;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (--lpCriticalSection->LockCount == 0) lpCriticalSection->OwnerThread = nullptr;
    Win32_LeaveCriticalSection(RealOf(lpCriticalSection));
}
