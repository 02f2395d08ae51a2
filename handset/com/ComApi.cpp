// The seam's COM start-up calls, as the handset implements them: thin
// wrappers over the ComRuntime. Faults: "CoInitializeEx" fails with E_FAIL;
// "CoCreateInstance" with E_FAIL and a null object.
#include "Handset.h"
#include "com/ComRuntime.h"
#include "faults/CallFaults.h"
#include "kernel/PlatformCall.h"

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) {
    const handset::PlatformCall call;
    if (handset::CallFails("CoInitializeEx")) return E_FAIL;
    return handset::Current().com().Initialize(GetCurrentThreadId());
}

void WINAPI CoUninitialize() {
    const handset::PlatformCall call;
    handset::Current().com().Uninitialize(GetCurrentThreadId());
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
    const handset::PlatformCall call;
    if (handset::CallFails("CoCreateInstance")) {
        if (ppv != nullptr) *ppv = nullptr;
        return E_FAIL;
    }
    if (pUnkOuter != nullptr) return E_NOINTERFACE;
    return handset::Current().com().CreateInstance(rclsid, riid, ppv);
}
