// The seam's debug-port call, as the handset implements it: NKDbgPrintfW
// hands its format and arguments to the DebugPort. It cannot fail.
#include <cstdarg>

#include "Handset.h"
#include "debug/DebugPort.h"

void NKDbgPrintfW(LPCWSTR lpszFmt, ...) {
    va_list args;
    va_start(args, lpszFmt);
    handset::Current().debugPort().Print(lpszFmt, args);
    va_end(args);
}
