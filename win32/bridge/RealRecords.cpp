// The Windows side of RealRecords.h.
#include <windows.h>

namespace bridge {

void* NewRealCriticalSection() {
    auto* pcs = new CRITICAL_SECTION;
    InitializeCriticalSection(pcs);
    return pcs;
}

void FreeRealCriticalSection(void* pcs) {
    DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(pcs));
    delete static_cast<CRITICAL_SECTION*>(pcs);
}

}  // namespace bridge
