// The feed between the controller and the pages: one bounded store of lines
// however many pages read it, each page reading it a bounded piece at a
// time, one shared state text, and no line before the first state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "serve/PhoneFeed.h"

namespace qvsim {
namespace {

using std::chrono::milliseconds;

TEST(PhoneFeed, TheStoreIsBoundedByCountAndBytes) {
    PhoneFeed feed(100, 10000);
    for (int i = 0; i < 1000; ++i) feed.AddLine(std::string(1000, 'a' + i % 26), false);
    EXPECT_LE(feed.KeptBytes(), 10000u);
    EXPECT_GE(feed.KeptBytes(), 9000u);
    feed.SetState("{}!");
    const PhoneFeed::News news = feed.WaitForNews(0, 0, milliseconds(0), 1u << 20);
    EXPECT_EQ(991u, news.firstKeptLine);
    ASSERT_EQ(10u, news.lines.size());
    EXPECT_EQ(991u, news.lines.front().number);
    EXPECT_EQ(1001u, feed.NextLineNumber());

    PhoneFeed byCount(100, 1u << 20);
    for (int i = 0; i < 1000; ++i) byCount.AddLine("x", i % 2 == 1);
    EXPECT_EQ(50u, byCount.LinesFrom(0, true).size());
    EXPECT_EQ(50u, byCount.LinesFrom(951, false).size() + byCount.LinesFrom(951, true).size());
    // A line longer than the whole store is still kept, alone.
    PhoneFeed small(100, 10);
    small.AddLine(std::string(50, 'l'), false);
    EXPECT_EQ(1u, small.LinesFrom(1, false).size());
}

TEST(PhoneFeed, EachReaderTakesTheLogAPieceAtATimeAndAllShareOneState) {
    PhoneFeed feed;
    for (int i = 0; i < 5000; ++i) feed.AddLine("line " + std::to_string(i + 1) + std::string(100, '.'), false);
    // No lines until a first state is there to be drawn first.
    EXPECT_TRUE(feed.WaitForNews(0, 0, milliseconds(0)).lines.empty());
    feed.SetState(std::string(200000, 's'));

    std::vector<PhoneFeed::News> firsts;
    for (int reader = 0; reader < 8; ++reader) firsts.push_back(feed.WaitForNews(0, 0, milliseconds(0), 4096));
    for (const PhoneFeed::News& news : firsts) {
        ASSERT_NE(nullptr, news.state);
        EXPECT_EQ(firsts[0].state.get(), news.state.get()) << "every reader shares the one state text";
        EXPECT_TRUE(news.moreLines);
        size_t bytes = 0;
        for (const PhoneFeed::Line& line : news.lines) bytes += line.text.size();
        EXPECT_LE(bytes, 4096u);
    }
    // One reader pages through every line, in order, with the state once.
    uint64_t last = 0, version = 0;
    size_t pieces = 0, states = 0;
    for (;;) {
        const PhoneFeed::News news = feed.WaitForNews(last, version, milliseconds(0), 4096);
        if (news.state) ++states;
        version = news.stateVersion;
        if (news.lines.empty()) break;
        for (const PhoneFeed::Line& line : news.lines) EXPECT_EQ(++last, line.number);
        ++pieces;
    }
    EXPECT_EQ(5000u, last);
    EXPECT_EQ(1u, states);
    EXPECT_GT(pieces, 100u);
    // The same state again is no news.
    feed.SetState(std::string(200000, 's'));
    EXPECT_EQ(nullptr, feed.WaitForNews(last, version, milliseconds(0)).state);
}

TEST(PhoneFeed, EarlierLinesComeInPagesBelowAMark) {
    PhoneFeed feed(10);
    for (int i = 1; i <= 25; ++i) feed.AddLine(std::to_string(i), false);
    uint64_t first = 0;
    std::vector<PhoneFeed::Line> lines = feed.LinesBefore(20, 3, &first);
    EXPECT_EQ(16u, first);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("17", lines[0].text);
    EXPECT_EQ("19", lines[2].text);
    EXPECT_EQ(4u, feed.LinesBefore(20, 100, &first).size());
    EXPECT_TRUE(feed.LinesBefore(5, 100, &first).empty());
    EXPECT_EQ(10u, feed.LinesBefore(UINT64_MAX, 100, &first).size());
}

}  // namespace
}  // namespace qvsim
