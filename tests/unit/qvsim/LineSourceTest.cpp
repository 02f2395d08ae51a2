// How qvsim reads script lines from a stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LineSource.h"

namespace qvsim {
namespace {

// Every result of reading input to its end: the line, or "<too long>".
std::vector<std::string> ReadAll(const std::string& input) {
    std::istringstream in(input);
    StreamLineSource source(in);
    std::vector<std::string> lines;
    std::string line = "stale";
    for (;;) {
        const LineSource::Result result = source.NextLine(&line);
        if (result == LineSource::Result::End) break;
        lines.push_back(result == LineSource::Result::TooLong ? "<too long>" : line);
    }
    return lines;
}

TEST(LineSource, SplitsLinesAndEndings) {
    const struct {
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},  // a last line without a line break
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n", {"a\r"}},  // only the \r of a \r\n pair goes
        {"\n\nx", {"", "", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ReadAll(c.input), c.lines);
    }
}

TEST(LineSource, ReportsAnOverlongLineAndGoesOn) {
    const std::string longest(kMaxLineLength, 'x');
    EXPECT_EQ(ReadAll(longest + "\nnext\n"), (std::vector<std::string>{longest, "next"}));
    EXPECT_EQ(ReadAll(longest + "y\nnext\n"), (std::vector<std::string>{"<too long>", "next"}));
    EXPECT_EQ(ReadAll("a\n" + longest + "yz"), (std::vector<std::string>{"a", "<too long>"}));
}

}  // namespace
}  // namespace qvsim
