// Desktop records the seam has no room for, made and freed on the Windows side
// (RealRecords.cpp) and held by the seam-side code as pointers only.
#pragma once

#include "Win32Imports.h"

namespace bridge {

// A desktop CRITICAL_SECTION, initialized; FreeRealCriticalSection deletes
// and frees it. Untyped here: the two sides name the record differently.
void* NewRealCriticalSection();
void FreeRealCriticalSection(void* pcs);

}  // namespace bridge
