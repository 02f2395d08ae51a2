// The registry's window on the rest of the handset: who is calling, whether a
// call must fail now, where event lines go, and how a watch reaches a window,
// a program or a callback thread. The handset core implements it; tests give
// the registry a fake one, so the store can be exercised on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/platform/Types.h"

namespace handset {

// What the registry needs from the rest of the handset.
class RegistryHost {
public:
    virtual ~RegistryHost() = default;
    virtual DWORD CurrentProcessId() = 0;      // 0 = the controller (qvsim or a test)
    virtual void Event(const std::string& what) = 0;     // prints "@ <time> what"
    virtual bool PostToWindowByName(const std::u16string& cls, const std::u16string& title,
                                    UINT msg, WPARAM wParam, LPARAM lParam) = 0; // false: no window
    virtual BOOL PostToWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void StartProgram(const std::u16string& path, const std::u16string& cmdLine) = 0;
    virtual void RunCallbackThread(DWORD pid, std::function<void()> fn) = 0;
};

}  // namespace handset
