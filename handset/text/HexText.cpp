/*
 * Spells numbers and bytes in hex through one shared digit table, with HexBytes building its text
 * from HexByte.
 */
#include "text/HexText.h"

namespace handset {

namespace {

const char kDigits[] = "0123456789abcdef";

}  // namespace

std::string HexId(uint32_t value) {
    std::string text = "0x";
    // Top digit first, so leading zeros stay.
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0x0f]);
    return text;
}

std::string HexByte(uint8_t byte) { return {kDigits[byte >> 4], kDigits[byte & 0x0f]}; }

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) text += HexByte(b);
    return text;
}

}  // namespace handset
