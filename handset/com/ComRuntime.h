// COM on the handset: per-thread initialisation and the in-process classes a
// device library registers, for CoCreateInstance.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

class ComRuntime {
public:
    // A class: its id and a factory that answers QueryInterface for riid.
    typedef std::function<HRESULT(REFIID riid, void** ppv)> ClassFactory;
    void RegisterClass(const CLSID& clsid, ClassFactory factory);

    HRESULT Initialize(DWORD threadId);
    void Uninitialize(DWORD threadId);
    HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** ppv);

private:
    std::vector<std::pair<CLSID, ClassFactory>> m_classes;
    std::map<DWORD, int> m_initCount;
};

}  // namespace handset
