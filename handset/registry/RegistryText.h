// How the registry shows its contents as text: the "TYPE DATA" form shared by
// the controller's key listing and the "write" event lines, quoting of names,
// and key paths with their short root names ("HKCU", "HKLM").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/platform/Types.h"

namespace handset {

// "dword 5", "sz \"text\"", "expand_sz \"text\"", "binary 0a0b", "multi_sz 6100",
// or the type number for any other type ("11 ff"). A dword that is not 4 bytes
// long shows its bytes in hex. Hex data that is empty leaves no trailing blank.
std::string FormatRegistryData(DWORD type, const std::vector<BYTE>& data);

// The text of REG_SZ data: its characters up to the first NUL (an odd last byte is dropped).
std::u16string RegistryStringText(const std::vector<BYTE>& data);

// The text in double quotes when it is empty or holds white space, else as it is.
std::string QuoteIfNeeded(const std::string& text);

// "HKCU" or "HKLM" and the key names below it, joined with '\'.
std::string FormatKeyPath(HKEY root, const std::vector<std::u16string>& names);

}  // namespace handset
