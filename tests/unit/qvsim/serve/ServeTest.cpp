// The pieces of qvsim --serve that need no browser: the address it is
// given, and the result the Session hands back for every line a page sends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "LineSource.h"
#include "Session.h"
#include "serve/ServeMain.h"

namespace qvsim {
namespace {

TEST(ServeAddress, FormsAndMistakes) {
    const struct {
        const char* text;
        bool ok;
        const char* address;
        int port;
    } cases[] = {
        {"8080", true, "127.0.0.1", 8080},
        {"0", true, "127.0.0.1", 0},
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"0.0.0.0:65535", true, "0.0.0.0", 65535},
        {"[::1]:8080", true, "::1", 8080},
        {"localhost:80", true, "localhost", 80},
        {"65536", false, "", 0},
        {"", false, "", 0},
        {":8080", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
        {"[::1]8080", false, "", 0},
        {"a b:80", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string address, error;
        int port = -1;
        EXPECT_EQ(ParseServeAddress(c.text, &address, &port, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// Lines from a list; records what each came to.
class RecordingSource : public LineSource {
public:
    explicit RecordingSource(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    Result NextLine(std::string* line) override {
        if (m_next == m_lines.size()) return Result::End;
        *line = m_lines[m_next++];
        return Result::Line;
    }
    void LineDone(const CommandResult& result) override { results.push_back(result); }
    std::vector<CommandResult> results;

private:
    std::vector<std::string> m_lines;
    size_t m_next = 0;
};

TEST(ServeLineDone, EveryLineHearsItsResultAndARejectedOneEndsTheRun) {
    std::ostringstream out;
    Session session(out);
    RecordingSource source({"wait 1s", "", "# a comment", "expect no sunrise", "fly away", "wait 1s"});
    EXPECT_EQ(session.Run(source), kExitBadCommand);
    ASSERT_EQ(source.results.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(source.results[i].status, CommandStatus::Done) << i;
    EXPECT_EQ(source.results[4].status, CommandStatus::BadCommand);
    EXPECT_EQ(source.results[4].message.rfind("unknown command \"fly\"", 0), 0u) << source.results[4].message;
    // The page's controller plays on after a rejected line: Run again takes the rest.
    EXPECT_EQ(session.Run(source), kExitOk);
    EXPECT_EQ(source.results.size(), 6u);
}

}  // namespace
}  // namespace qvsim
