// Program starts for the phone's own side (the phone driver), with the same
// command line and output the bridge gives the service's starts.
#pragma once

#include <cstdint>
#include <string>

namespace bridge {

// Starts program with the phone arguments; false when it could not be
// started. *process (when not null) receives the process handle to wait on.
bool StartPhoneProgram(const std::u16string& program, const std::u16string& arguments, void** process);

}  // namespace bridge
