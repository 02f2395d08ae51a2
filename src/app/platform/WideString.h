// Small UTF-16 string helpers the C library offers only for wchar_t.
#pragma once

#include "app/platform/Types.h"

// Decimal text to a signed 32-bit number: leading white space and one sign
// are accepted, reading stops at the first non-digit, no digits give 0.
LONG _wtol(LPCWSTR psz);

// Length of a NUL-terminated text, in characters.
size_t WideLength(LPCWSTR psz);

// Exact, case-sensitive comparison of two NUL-terminated texts (<0, 0, >0).
int WideCompare(LPCWSTR a, LPCWSTR b);
