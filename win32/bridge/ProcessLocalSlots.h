// The end of a process's local storage (see ProcessLocal.cpp).
#pragma once

#include "Win32Imports.h"

namespace bridge {

// Frees every process-local object, newest slot first.
void FreeProcessLocals();

}  // namespace bridge
