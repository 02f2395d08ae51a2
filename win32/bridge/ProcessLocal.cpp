// Process-local storage on the desktop: a process is its own address space, so
// a slot is a plain entry of this process; the program's entry frees them,
// newest first, when its WinMain returns (as the phone does at process end).
#include <mutex>
#include <vector>

#include "ProcessLocalSlots.h"

namespace {

struct Slot {
    const void* pKey;
    PFN_PROCESS_LOCAL_FREE pfnFree;
    void* pObject;
};

std::mutex g_slotsMutex;
// Never moved once made: a slot's address is handed out.
std::vector<Slot*>& Slots() {
    static std::vector<Slot*> slots;
    return slots;
}

}  // namespace

void** WINAPI ProcessLocalSlot(const void* pKey, PFN_PROCESS_LOCAL_FREE pfnFree) {
    std::lock_guard<std::mutex> hold(g_slotsMutex);
    for (Slot* slot : Slots())
        if (slot->pKey == pKey) return &slot->pObject;
    Slots().push_back(new Slot{pKey, pfnFree, nullptr});
    return &Slots().back()->pObject;
}

namespace bridge {

void FreeProcessLocals() {
    std::vector<Slot*> slots;
    {
        std::lock_guard<std::mutex> hold(g_slotsMutex);
        slots.swap(Slots());
    }
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
        if ((*it)->pObject != nullptr && (*it)->pfnFree != nullptr) (*it)->pfnFree((*it)->pObject);
        delete *it;
    }
}

}  // namespace bridge
