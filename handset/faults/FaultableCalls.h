// The platform calls the handset can make fail, by the name each one passes
// to CallFails (CallFaults.h): the one list of them. qvsim's `fail` checks a
// script's CALL against it (and names the nearest calls when it is not
// there); a test checks that every call asking CallFails is listed.
#pragma once

#include <span>
#include <string_view>

namespace handset {

// In alphabetical order.
std::span<const std::string_view> FaultableCalls();
bool IsFaultableCall(std::string_view name);

}  // namespace handset
