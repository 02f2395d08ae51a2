/*
 * Pins the exact text of the hex helpers: ids as 0x plus eight lower-case digits, bytes as bare
 * pairs, nothing for no bytes.
 */
#include "text/HexText.h"

#include <gtest/gtest.h>

namespace handset {
namespace {

TEST(HexText, IdsAreEightLowerCaseDigits) {
    EXPECT_EQ(HexId(0), "0x00000000");
    EXPECT_EQ(HexId(0x2a), "0x0000002a");
    EXPECT_EQ(HexId(0xDEADBEEF), "0xdeadbeef");
}

TEST(HexText, BytesArePairsWithoutSpaces) {
    EXPECT_EQ(HexBytes({}), "");
    EXPECT_EQ(HexBytes({0x00, 0x0a, 0xa0, 0xff}), "000aa0ff");
    EXPECT_EQ(HexByte(0x7), "07");
}

}  // namespace
}  // namespace handset
