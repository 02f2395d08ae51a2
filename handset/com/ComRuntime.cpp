/*
 * Counts COM initialisations per thread and keeps a list of class factories, which CreateInstance
 * searches by class id.
 */
#include "com/ComRuntime.h"

namespace handset {

void ComRuntime::RegisterClass(const CLSID& clsid, ClassFactory factory) {
    // Registering an id again replaces its factory, so each id has one entry.
    for (auto& entry : m_classes)
        if (IsEqualGUID(entry.first, clsid)) {
            entry.second = std::move(factory);
            return;
        }
    m_classes.emplace_back(clsid, std::move(factory));
}

// A new thread's count starts at 0, so its first call gives S_OK and a nested one S_FALSE.
HRESULT ComRuntime::Initialize(DWORD threadId) { return m_initCount[threadId]++ == 0 ? S_OK : S_FALSE; }

void ComRuntime::Uninitialize(DWORD threadId) {
    auto it = m_initCount.find(threadId);
    // Erasing at zero means a surplus call finds nothing; a negative count would make the next
    // first Initialize return S_FALSE.
    if (it != m_initCount.end() && --it->second <= 0) m_initCount.erase(it);
}

HRESULT ComRuntime::CreateInstance(REFCLSID clsid, REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_INVALIDARG;
    *ppv = nullptr;
    for (auto& entry : m_classes)
        if (IsEqualGUID(entry.first, clsid)) return entry.second(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}

}  // namespace handset
