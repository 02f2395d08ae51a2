// The one way a platform call asks whether it must fail now: each wrapper of
// the seam (the *Api.cpp files) asks with its own name on entry, and, when it
// fails, reports the code the fault was armed with or its usual one. Only
// the wrappers ask; the managers behind them never see the fault switch.
// Asked on a simulated thread, or from the controller between steps.
#pragma once

#include <cstdint>

namespace handset {

// True (and one armed failure used up) when the call must fail now.
bool CallFails(const char* callName);
// The error code of the failure CallFails just decided: the armed one, else usual.
uint32_t FaultErrorOr(uint32_t usual);

}  // namespace handset
