/*
 * Converts numbers and text to the byte layout of registry values, and numbers back, building each
 * byte by shifts so that the result does not depend on the host's byte order.
 */
#include "registry/RegistryData.h"

namespace handset {

// 0x01020304 becomes 04 03 02 01.
std::vector<BYTE> DwordData(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

std::vector<BYTE> StringData(std::u16string_view text) {
    std::vector<BYTE> data;
    // Two bytes a character plus the NUL: "AB" takes 6 bytes, 41 00 42 00 00 00.
    data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

bool DwordFromData(const std::vector<BYTE>& data, DWORD* value) {
    // On a wrong size *value is left untouched.
    if (data.size() != 4) return false;
    *value = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
             static_cast<DWORD>(data[3]) << 24;
    return true;
}

}  // namespace handset
