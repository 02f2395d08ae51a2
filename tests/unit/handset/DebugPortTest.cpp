// Tests of the debug port: lines end at "\r\n" wherever the writes split it,
// and each line reaches the output once, converted to UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/DebugPort.h"

namespace {

TEST(DebugPort, LinesEndAtCrLfHoweverTheWritesSplitThem) {
    std::vector<std::string> lines;
    handset::DebugPort port([&](const std::string& line) { lines.push_back(line); });
    port.Write(u"Alarm ");
    port.Write(u"07:30\r");
    EXPECT_TRUE(lines.empty());
    port.Write(u"\ncaf\u00E9\r\n\r\nlone \r and \n stay\r\nrest");
    port.Write(u"\r");
    port.Write(u"\n\U0001F600 unfinished");
    EXPECT_EQ((std::vector<std::string>{"Alarm 07:30", "caf\xC3\xA9", "", "lone \r and \n stay", "rest"}), lines);
    port.Flush();
    port.Flush();
    EXPECT_EQ("\xF0\x9F\x98\x80 unfinished", lines.back());
    EXPECT_EQ(6u, lines.size());
    // Lines written whole, with nothing waiting before them.
    port.Write(u"one\r\ntwo\r\nthree\r");
    port.Write(u"\n");
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), std::vector<std::string>(lines.end() - 3, lines.end()));
}

}  // namespace
