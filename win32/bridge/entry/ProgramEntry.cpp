// The entry of every program built over the bridge: the desktop's wmain, which
// takes the phone's arguments out of the desktop command line, writes the
// handset's "start" and "exit" events and runs the program's WinMain between
// them. Linked into each executable (not into the library), beside the file
// that names its PROGRAM_IMAGE.
#include <cstdio>
#include <string>

#include "PhoneOutput.h"
#include "ProcessLocalSlots.h"
#include "ProgramImage.h"
#include "ProgramStart.h"
#include "text/Utf.h"

namespace {

std::string ExitCodeText(int code) {
    char buf[24];
    if (code < 0) {
        std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(code));
    } else {
        std::snprintf(buf, sizeof buf, "%d", code);
    }
    return buf;
}

}  // namespace

extern "C" int wmain(int, wchar_t**) {
    LPWSTR arguments = bridge::PhoneArguments(Win32_GetCommandLineW());
    const std::string pid = std::to_string(Win32_GetCurrentProcessId());
    bridge::PrintEvent("start " + pid + " \"" + handset::ToUtf8(arguments) + "\"");
    const int code = bridge::ThisProgram().pfnWinMain(Win32_GetModuleHandleW(nullptr), nullptr, arguments, 1);
    bridge::FreeProcessLocals();
    bridge::PrintEvent("exit " + pid + " " + ExitCodeText(code));
    return code;
}
