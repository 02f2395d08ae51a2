// The loaded menus and icons by handle and by process: a process's end frees
// its own and no other's, and a handle destroyed before leaves no trace in
// the counts.
#include <gtest/gtest.h>

#include "windows/LoadedResourceTable.h"

namespace {

struct Entry {
    DWORD processId;
    int what;
};

TEST(LoadedResourceTable, AProcessEndFreesItsOwnOnlyAndADestroyedHandleLeavesNoCount) {
    handset::LoadedResourceTable<Entry> table;
    table.Add(0x10, {7, 1});
    table.Add(0x14, {8, 2});
    table.Add(0x18, {7, 3});
    table.Add(0x1c, {9, 4});
    EXPECT_TRUE(table.Erase(0x1c));
    EXPECT_FALSE(table.Erase(0x1c));
    EXPECT_EQ(table.Counts(), (std::map<DWORD, size_t>{{7, 2}, {8, 1}}));

    table.EraseProcess(7);
    EXPECT_EQ(table.Find(0x10), nullptr);
    EXPECT_EQ(table.Find(0x18), nullptr);
    ASSERT_NE(table.Find(0x14), nullptr);
    EXPECT_EQ(table.Find(0x14)->what, 2);
    EXPECT_EQ(table.Counts(), (std::map<DWORD, size_t>{{8, 1}}));
    table.EraseProcess(9);
    EXPECT_EQ(table.Counts(), (std::map<DWORD, size_t>{{8, 1}}));
}

}  // namespace
