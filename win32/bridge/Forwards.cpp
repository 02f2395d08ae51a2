// The seam's calls that are the desktop's own: each forwards unchanged to the
// real call of the same name (the list is in Win32Calls.h).
#include <type_traits>

#include "Win32Imports.h"

#define QV_FORWARD(RET, NAME, PARAMS, ARGS)                                                           \
    static_assert(std::is_same_v<decltype(&::NAME), RET(*) PARAMS>, #NAME " is not the seam's call"); \
    RET WINAPI NAME PARAMS { return Win32_##NAME ARGS; }
QV_FORWARDED_CALLS(QV_FORWARD)
#undef QV_FORWARD

#include "RecordLayouts.h"
