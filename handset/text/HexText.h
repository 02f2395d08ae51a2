// Hex spellings shared by what the handset reports and what qvsim and its page
// print: an id or handle as "0x" and eight lower-case digits, and bytes as
// lower-case digit pairs without spaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace handset {

// "0x0000002a".
std::string HexId(uint32_t value);

// "0a".
std::string HexByte(uint8_t byte);

// "0aff10": each byte as HexByte gives it.
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace handset
