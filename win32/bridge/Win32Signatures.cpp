// Holds every row of Win32Calls.h and every record of RecordLayouts.h to the
// declarations of <windows.h>: if a row's parameters or a record's layout
// differed from the desktop's, the bridge would not build.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <type_traits>

typedef CRITICAL_SECTION* PREAL_CRITICAL_SECTION;

#include "Win32Calls.h"

#define QV_CHECK_SIGNATURE(RET, NAME, PARAMS, ARGS) \
    static_assert(std::is_same_v<decltype(&::NAME), RET(WINAPI*) PARAMS>, #NAME " differs from <windows.h>");
QV_FORWARDED_CALLS(QV_CHECK_SIGNATURE)
QV_REAL_CALLS(QV_CHECK_SIGNATURE)
#undef QV_CHECK_SIGNATURE

#include "RecordLayouts.h"
