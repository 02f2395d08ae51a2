// A save interrupted at any of its steps leaves the file whole: the old
// version before the rename, the new one after it, and no temporary file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <fstream>
#include <sstream>
#include <string>

#include "state/AtomicFile.h"
#include "support/RunProgram.h"
#include "text/TextLines.h"

namespace handset {
namespace {

using qvtest::TempFolder;

std::string Content(const std::string& path) {
    std::string bytes, error;
    return ReadWholeFile(path, &bytes, &error) ? bytes : "(missing)";
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        ::closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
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
    const TempFolder folder;
    const std::string& dir = folder.path();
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
            EXPECT_EQ(std::vector<std::string>{"state.txt"}, Entries(dir));
        }
    }
}

TEST(AtomicFile, ReportsWhatFailedAndLeavesNoTemporaryFile) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically("/nonexistent-dir/x/state.txt", "x", &error));
    EXPECT_EQ("cannot write /nonexistent-dir/x/state.txt: No such file or directory", error);
    // The rename fails: the path is a folder.
    const TempFolder folder;
    const std::string& dir = folder.path();
    ASSERT_EQ(0, ::mkdir((dir + "/state.txt").c_str(), 0700));
    EXPECT_FALSE(WriteFileAtomically(dir + "/state.txt", "x", &error));
    // The message names the file asked for, never the temporary one.
    EXPECT_EQ("cannot replace " + dir + "/state.txt: Is a directory", error);
    EXPECT_EQ(std::vector<std::string>{"state.txt"}, Entries(dir));
}

// What lies around the file cannot turn a save against another file: the
// bytes go only into a file the save itself made, never through a link
// planted beside the file (under the names a temporary could be looked for
// at), a file's mode is kept, and a link to the file keeps linking to it
// while the file it points to is replaced. The temporary's own name is drawn
// at random and taken only when nothing holds it, so no test can plant a
// link there in advance: what one can check is that the file being written
// is a fresh one of the save's own.
TEST(AtomicFile, ASaveWritesOnlyTheFileItNames) {
    const TempFolder folder;
    const std::string& dir = folder.path();
    const std::string path = dir + "/state.txt";
    const std::string victim = dir + "/victim.txt";
    std::ofstream(victim) << "victim";
    for (const char* planted : {"/state.txt.new", "/state.txt.new-XXXXXX"})
        ASSERT_EQ(0, ::symlink(victim.c_str(), (dir + planted).c_str()));
    const std::vector<std::string> before = Entries(dir);
    // The new file's mode comes from the umask: set it before the first save,
    // and give the runner's own back however the test ends.
    struct RestoreMask {
        mode_t mask;
        ~RestoreMask() { ::umask(mask); }
    } restore{::umask(022)};
    std::string error;
    // Half-way through, the one name added is a regular file with no other name.
    std::vector<std::string> beingWritten;
    ASSERT_TRUE(WriteFileAtomically(path, "one", &error, [&](SaveStep step) {
        if (step != SaveStep::Write) return true;
        for (const std::string& name : Entries(dir)) {
            if (std::find(before.begin(), before.end(), name) != before.end()) continue;
            struct stat made{};
            const bool fresh = ::lstat((dir + "/" + name).c_str(), &made) == 0 && S_ISREG(made.st_mode) &&
                               made.st_nlink == 1;
            beingWritten.push_back(fresh ? "fresh file" : name + " is not a fresh file");
        }
        return true;
    })) << error;
    EXPECT_EQ(std::vector<std::string>{"fresh file"}, beingWritten);
    EXPECT_EQ("victim", Content(victim));
    EXPECT_EQ("one", Content(path));

    struct stat info{};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777);
    ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
    ASSERT_TRUE(WriteFileAtomically(path, "two", &error)) << error;
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777);

    const std::string link = dir + "/link.txt";
    ASSERT_EQ(0, ::symlink("state.txt", link.c_str()));
    ASSERT_TRUE(WriteFileAtomically(link, "three", &error)) << error;
    ASSERT_EQ(0, ::lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ("three", Content(path));
    EXPECT_EQ("victim", Content(victim));
    EXPECT_EQ((std::vector<std::string>{"link.txt", "state.txt", "state.txt.new", "state.txt.new-XXXXXX",
                                        "victim.txt"}),
              Entries(dir));
}

}  // namespace
}  // namespace handset
