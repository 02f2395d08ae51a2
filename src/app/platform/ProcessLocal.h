// Process-local storage: one slot per key in each process. The service keeps
// its process-wide objects here instead of in statics, so the handset can free
// them when the process ends and a restarted service starts clean.
#pragma once

#include "app/platform/Types.h"

typedef void (*PFN_PROCESS_LOCAL_FREE)(void* pObject);

// The calling process's slot for pKey, created holding nullptr on first use.
// When the process ends, pfnFree is called on every non-null slot, newest
// slot first.
void** WINAPI ProcessLocalSlot(const void* pKey, PFN_PROCESS_LOCAL_FREE pfnFree);

// A typed slot: ProcessLocal<CThing>::Ref() is the calling process's pointer
// to its CThing (nullptr until set). Tag tells apart two slots of one type.
template <class T, class Tag = T>
class ProcessLocal {
public:
    static T*& Ref() { return *reinterpret_cast<T**>(ProcessLocalSlot(&s_key, &Free)); }

private:
    static void Free(void* pObject) { delete static_cast<T*>(pObject); }
    static constexpr char s_key = 0;
};
