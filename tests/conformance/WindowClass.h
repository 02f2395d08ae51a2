// The one kind of window class the conformance programs register: a name and
// a window procedure, nothing drawn.
#pragma once

#include "app/platform/Platform.h"

namespace conformance {

// RegisterClassW's atom, or 0 with the last error set.
inline WORD RegisterProbeClass(HINSTANCE hInstance, LPCWSTR pszName, WNDPROC pfnWndProc) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = pfnWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = pszName;
    return RegisterClassW(&wc);
}

}  // namespace conformance
