// Starting a program as the phone does, on the desktop: the phone passes only
// the arguments, while the desktop's C runtime takes the first word of the
// command line as the program's name. So the bridge puts the quoted program
// path in front, and the started program's entry skips it again. The child
// writes to the same standard output and error as its parent, so the lines of
// every process of a run arrive in one stream.
#pragma once

#include <string>

#include "Win32Imports.h"

namespace bridge {

// The desktop command line for program and its phone arguments.
std::u16string DesktopCommandLine(const std::u16string& program, const std::u16string& arguments);
// The phone arguments of a desktop command line (what follows the program's name).
LPWSTR PhoneArguments(LPWSTR desktopCommandLine);

BOOL StartProgram(LPCWSTR program, LPCWSTR arguments, LPPROCESS_INFORMATION pProcInfo);

}  // namespace bridge
