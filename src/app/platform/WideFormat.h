// The one bounded UTF-16 printf of the system, for key paths, bubble HTML and
// the trace. It never writes past cchDest characters and always terminates the
// text when cchDest is not 0.
//
// Conversions: %s (const WCHAR*, "(null)" for a null pointer), %c (WCHAR),
// %d %i %u %x %X with the size prefixes l (32 bits, as on the phone) and
// ll (64 bits), %p, %%; flags '-' and '0', a width, and a precision
// (digits for numbers, characters for %s); '*' takes the width or precision
// from the arguments. Unknown conversions are copied as written.
#pragma once

#include <cstdarg>

#include "app/platform/Types.h"

#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007A)
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057)

HRESULT StringCchVPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, va_list argList);
HRESULT StringCchPrintfW(LPWSTR pszDest, size_t cchDest, LPCWSTR pszFormat, ...);
