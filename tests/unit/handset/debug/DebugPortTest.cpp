// Tests of the debug port: lines end at "\r\n" wherever the writes split it,
// each line reaches the output once, converted to UTF-8, and what
// NKDbgPrintfW writes is what the seam's printf makes of its format.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "app/platform/Platform.h"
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

void PrintTo(handset::DebugPort& port, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    port.Print(format, args);
    va_end(args);
}

// The lines one NKDbgPrintfW call gives, ended by a further "\r\n" write:
// through the port's own filling in, and through the seam's printf.
template <class... Args>
std::pair<std::vector<std::string>, std::vector<std::string>> BothWays(const char16_t* format, Args... args) {
    std::vector<std::string> printed, reference;
    handset::DebugPort port([&](const std::string& line) { printed.push_back(line); });
    PrintTo(port, format, args...);
    port.Write(u"\r\n");
    handset::DebugPort plain([&](const std::string& line) { reference.push_back(line); });
    char16_t buffer[handset::DebugPort::kCallChars];
    StringCchPrintfW(buffer, handset::DebugPort::kCallChars, format, args...);
    plain.Write(buffer);
    plain.Write(u"\r\n");
    return {printed, reference};
}

TEST(DebugPort, PrintWritesWhatTheSeamsPrintfMakesOfTheFormat) {
    const std::u16string longText(3000, u'a');
    const std::u16string longFormat = std::u16string(2040, u'b') + u"%s tail";
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        BothWays(u"%s[E/I] ", u"[QV]"),
        BothWays(u"ETL::JournalRecordProc"),
        BothWays(u"%s|%s", static_cast<const char16_t*>(nullptr), u""),
        BothWays(u"100%% sure, %s", u"x"),
        BothWays(u"%s then %d and %x, %s", u"a", -5, 255u, u"z"),
        BothWays(u"%5s|%-3s|", u"ab", u"c"),
        BothWays(u"lone %"),
        BothWays(u"%q stays"),
        BothWays(u"%s", longText.c_str()),
        BothWays(longFormat.c_str(), u"cut"),
        BothWays(u"caf\u00E9 \U0001F600 %s\t\r\nnext", u"\u00FC\U0001F601"),
        BothWays(u"half \xD83D pair"),
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
    // The cut is the printf's: 2047 characters a call.
    EXPECT_EQ(std::string(2047, 'a'), cases[8].first.front());
}

TEST(DebugPort, PairsAndLineBreaksSplitAcrossCallsStayWhole) {
    std::vector<std::string> lines;
    handset::DebugPort port([&](const std::string& line) { lines.push_back(line); });
    PrintTo(port, u"%s", u"\xD83D");
    PrintTo(port, u"\xDE00\r");
    PrintTo(port, u"\n\xD83D");
    PrintTo(port, u"\r\n");
    port.Write(u"\xDC00");
    port.Flush();
    EXPECT_EQ((std::vector<std::string>{"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}), lines);
}

}  // namespace
