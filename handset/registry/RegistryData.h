// The bytes of registry values as the phone stores them: REG_DWORD
// little-endian in 4 bytes, REG_SZ as UTF-16LE with its terminating NUL.
// Used by the registry itself and by everyone who writes values as the
// controller (qvsim, the other applications, tests).
#pragma once

#include <string_view>
#include <vector>

#include "app/platform/Types.h"

namespace handset {

std::vector<BYTE> DwordData(DWORD value);
std::vector<BYTE> StringData(std::u16string_view text);
// The number in REG_DWORD data; false unless the data is exactly 4 bytes.
bool DwordFromData(const std::vector<BYTE>& data, DWORD* value);

}  // namespace handset
