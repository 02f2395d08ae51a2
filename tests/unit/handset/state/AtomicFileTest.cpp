// A save interrupted at any of its steps leaves the file whole: the old
// version before the rename, the new one after it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "state/AtomicFile.h"
#include "text/TextLines.h"

namespace handset {
namespace {

std::string TempDirectory() {
    std::string pattern = ::testing::TempDir() + "qv-atomic-XXXXXX";
    EXPECT_NE(nullptr, ::mkdtemp(pattern.data()));
    return pattern;
}

std::string Content(const std::string& path) {
    std::string bytes, error;
    return ReadWholeFile(path, &bytes, &error) ? bytes : "(missing)";
}

TEST(AtomicFile, AnInterruptedSaveLeavesTheLastWholeFile) {
    const std::string oldText(10000, 'o');
    const std::string newText(12000, 'n');
    const struct {
        SaveStep step;
        bool renamed;
    } cases[] = {
        {SaveStep::Create, false}, {SaveStep::Write, false},        {SaveStep::Sync, false},
        {SaveStep::Rename, false}, {SaveStep::SyncDirectory, true},
    };
    const std::string dir = TempDirectory();
    for (bool hadFile : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.step));
            SCOPED_TRACE(hadFile);
            const std::string path = dir + "/state.txt";
            ::unlink(path.c_str());
            std::string error;
            if (hadFile) {
                ASSERT_TRUE(WriteFileAtomically(path, oldText, &error)) << error;
            }
            std::vector<SaveStep> seen;
            EXPECT_FALSE(WriteFileAtomically(path, newText, &error, [&](SaveStep step) {
                seen.push_back(step);
                return step != c.step;
            }));
            EXPECT_EQ(c.step, seen.back());
            EXPECT_EQ(c.renamed ? newText : hadFile ? oldText : "(missing)", Content(path));
            // The next save goes through whatever the stopped one left behind.
            ASSERT_TRUE(WriteFileAtomically(path, newText + "!", &error)) << error;
            EXPECT_EQ(newText + "!", Content(path));
            EXPECT_EQ("(missing)", Content(path + ".new"));
        }
    }
}

TEST(AtomicFile, ReportsWhatFailed) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("/nonexistent-dir/x/state.txt", "x", &error));
    EXPECT_EQ("cannot create /nonexistent-dir/x/state.txt.new: No such file or directory", error);
}

}  // namespace
}  // namespace handset
