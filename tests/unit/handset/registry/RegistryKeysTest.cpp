// Keys, values and handles as a process sees them through the Reg* calls.
#include <cstring>

#include "registry/RegExportFormat.h"
#include "unit/handset/registry/RegistryFixture.h"

namespace handset::testing {
namespace {

using RegistryKeysTest = RegistryTest;

// The same call is made twice, and just the disposition tells the runs apart: both succeed, the
// first with REG_CREATED_NEW_KEY, the second with REG_OPENED_EXISTING_KEY.
TEST_F(RegistryKeysTest, CreateMakesTheWholePathAndTellsWhetherTheKeyIsNew) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              process.CreateKeyEx(kService, HKEY_CURRENT_USER, u"Software\\Harnova\\Clock", &key, &disposition));
    EXPECT_EQ(DWORD(REG_CREATED_NEW_KEY), disposition);
    // The roots are fixed HKEY values, so an opened handle must differ from both of them;
    // otherwise a later call on it would act on a root instead of the key.
    EXPECT_NE(nullptr, key);
    EXPECT_NE(HKEY_CURRENT_USER, key);
    EXPECT_NE(HKEY_LOCAL_MACHINE, key);

    HKEY again = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              process.CreateKeyEx(kService, HKEY_CURRENT_USER, u"Software\\Harnova\\Clock", &again, &disposition));
    EXPECT_EQ(DWORD(REG_OPENED_EXISTING_KEY), disposition);
    EXPECT_NE(key, again);   // every open is a handle of its own

    // No earlier step names this middle key by itself, so opening it shows that the first create
    // also made the levels on the way to Clock.
    HKEY middle = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, process.OpenKeyEx(kService, HKEY_CURRENT_USER, u"Software\\Harnova", &middle));
    // An empty subkey stands for the key of the handle itself. Create therefore finds it there and
    // reports it as opened, not new.
    EXPECT_EQ(ERROR_SUCCESS, process.CreateKeyEx(kService, middle, u"", &again, &disposition));
    EXPECT_EQ(DWORD(REG_OPENED_EXISTING_KEY), disposition);
}

TEST_F(RegistryKeysTest, OpeningAMissingKeyFailsAndClearsTheHandle) {
    // The non-null start value gives the null check below its meaning: the failed open has to
    // write null over 0x1234 for it to pass.
    HKEY key = reinterpret_cast<HKEY>(0x1234);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.OpenKeyEx(kService, HKEY_CURRENT_USER, u"Software\\Nowhere", &key));
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.OpenKeyEx(kService, HKEY_LOCAL_MACHINE, u"Software", &key));
}

// The size argument works both ways: it brings in the room in bytes and takes back the length of
// the value. Every step here changes one of the three outputs (type, data, size) and watches the
// others.
TEST_F(RegistryKeysTest, QueryFollowsTheSizeProtocol) {
    HKEY key = Create(kService, HKEY_CURRENT_USER, u"K");
    const std::vector<BYTE> stored = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"Data", REG_BINARY, stored));

    // Size and type alone.
    DWORD type = 0, size = 0;
    // With no buffer the incoming size of 0 does not count as too little room: the call succeeds
    // and raises it to 6.
    EXPECT_EQ(ERROR_SUCCESS, process.QueryValueEx(kService, key, u"Data", &type, nullptr, &size));
    EXPECT_EQ(DWORD(REG_BINARY), type);
    EXPECT_EQ(6u, size);

    // Too small: the needed size and the type, nothing written.
    BYTE buffer[8];
    // 0xEE is not among the stored bytes, so a buffer byte that still holds it has not been
    // written.
    std::memset(buffer, 0xEE, sizeof buffer);
    // The type is cleared so that REG_BINARY left over from the first query cannot pass for an
    // answer of this one. The room is then set to 5, one byte short of the 6 stored.
    type = 0;
    size = 5;
    EXPECT_EQ(ERROR_MORE_DATA, process.QueryValueEx(kService, key, u"Data", &type, buffer, &size));
    EXPECT_EQ(6u, size);
    EXPECT_EQ(DWORD(REG_BINARY), type);
    EXPECT_EQ(0xEE, buffer[0]);

    // Large enough: exactly the bytes, and their count.
    size = sizeof buffer;
    // Room for 8 goes in and 6 comes back. The type pointer may be null, and buffer[6] keeps its
    // mark because the call writes no NUL or padding after the data.
    EXPECT_EQ(ERROR_SUCCESS, process.QueryValueEx(kService, key, u"Data", nullptr, buffer, &size));
    EXPECT_EQ(6u, size);
    EXPECT_EQ(stored, std::vector<BYTE>(buffer, buffer + 6));
    EXPECT_EQ(0xEE, buffer[6]);

    // The last query left 6 in size, so the full room is set again. The error then comes from the
    // missing name alone.
    size = sizeof buffer;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.QueryValueEx(kService, key, u"Other", &type, buffer, &size));
    // A buffer without a size gives the call no bound to write within, so it is refused. With both
    // pointers null, as in the next query, there is nothing to write and the call succeeds.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.QueryValueEx(kService, key, u"Data", &type, buffer, nullptr));
    // Existence alone.
    EXPECT_EQ(ERROR_SUCCESS, process.QueryValueEx(kService, key, u"Data", nullptr, nullptr, nullptr));
}

TEST_F(RegistryKeysTest, ValuesKeepTheirExactBytesAndType) {
    HKEY key = Create(kService, HKEY_CURRENT_USER, u"K");
    // The data does not fit what the types suggest: three bytes of text, a two-byte DWORD, a value
    // with no bytes. The registry must return them as they were given, without padding,
    // terminating or checking them; the typed reads are where shape matters.
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {u"OddString", REG_SZ, {'a', 0, 'b'}},          // no terminator, odd size
        {u"ShortDword", REG_DWORD, {1, 2}},
        {u"Empty", REG_BINARY, {}},
        {u"Custom", 11, {0xff, 0x00, 0x7f}},
        {u"", REG_SZ, SzBytes(u"default")},
    };
    // All values are written before the first is read, so a write that disturbs another value of
    // the same key shows up in the second loop.
    for (const Case& c : cases) ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, c.name, c.type, c.data)) << c.type;
    for (const Case& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(c.data, Read(kService, key, c.name, &type));
        EXPECT_EQ(c.type, type);
    }
    // A null name is the default value.
    EXPECT_EQ(SzBytes(u"default"), Read(kService, key, nullptr));

    // Overwriting replaces type and bytes.
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"Custom", REG_DWORD, DwordBytes(9)));
    DWORD type = 0;
    // Three bytes of type 11 have become four bytes of REG_DWORD. Neither the old length nor the
    // old type may remain.
    EXPECT_EQ(DwordBytes(9), Read(kService, key, u"Custom", &type));
    EXPECT_EQ(DWORD(REG_DWORD), type);
}

TEST_F(RegistryKeysTest, NamesIgnoreLetterCaseButKeepTheCaseTheyWereCreatedWith) {
    HKEY key = Create(kService, HKEY_CURRENT_USER, u"Software\\Harnova\\Clock");
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"Changed", REG_DWORD, DwordBytes(1)));

    HKEY other = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, process.OpenKeyEx(kService, HKEY_CURRENT_USER, u"SOFTWARE\\harnova\\cLOCK", &other));
    EXPECT_EQ(DwordBytes(1), Read(kService, other, u"CHANGED"));
    // A write under another spelling must update the one value that is there. The read through the
    // first handle sees 2, so both handles reach the same key and no second value hides the first.
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, other, u"changed", REG_DWORD, DwordBytes(2)));
    EXPECT_EQ(DwordBytes(2), Read(kService, key, u"Changed"));

    // The path given to Show is spelled in a third way, yet the lines carry the spelling of the
    // first creation: Changed, although the last write said changed. A single line also shows that
    // no duplicate was added.
    EXPECT_EQ((std::vector<std::string>{"  Changed = dword 2"}), Show(HKEY_CURRENT_USER, u"software\\harnova\\clock"));
    EXPECT_EQ((std::vector<std::string>{"  Harnova\\"}), Show(HKEY_CURRENT_USER, u"Software"));
    // Only ASCII letters fold.
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"\u00c4", REG_DWORD, DwordBytes(3)));
    // U+00C4 and U+00E4 are the capital and small form of one letter, but they count as two names
    // here. Folding by full Unicode rules would make this query succeed.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.QueryValueEx(kService, key, u"\u00e4", nullptr, nullptr, nullptr));
}

TEST_F(RegistryKeysTest, SubkeysEnumerateInCreationOrder) {
    HKEY root = Create(kService, HKEY_CURRENT_USER, u"Alarm");
    // The names are picked so that creation order differs from sorted order: as text they would
    // run 100, 20, 3, Abc, and as numbers 3, 20, 100. Each handle is closed at once, and the key
    // stays without it.
    for (const char16_t* name : {u"20", u"3", u"100", u"Abc"}) process.CloseKey(kService, Create(kService, root, name));
    // Deleting 3 and making it again turns 20, 3, 100, Abc into 20, 100, Abc, 3.
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteKeyEx(kService, root, u"3"));
    process.CloseKey(kService, Create(kService, root, u"3"));
    // Found by any letter case; made again, it goes to the end under its new spelling.
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteKeyEx(kService, root, u"aBC"));
    process.CloseKey(kService, Create(kService, root, u"ABC"));
    // This create finds ABC, so it adds no entry and does not change the spelling to abc. The
    // order is now 20, 100, 3, ABC.
    process.CloseKey(kService, Create(kService, root, u"abc"));

    std::vector<std::u16string> names;
    WCHAR name[256];
    DWORD index = 0;
    while (true) {
        // The count goes in as room with the NUL and comes out as length without it, so it must be
        // set on every pass. Left alone after "20" it would be 2, too little for "100".
        DWORD cch = 256;
        LONG error = process.EnumKeyEx(kService, root, index++, name, &cch, nullptr, nullptr, nullptr);
        // Any error ends the loop, so a call that keeps failing cannot make it run forever. The
        // check inside then tells the regular end of the list from other failures.
        if (error != ERROR_SUCCESS) {
            EXPECT_EQ(ERROR_NO_MORE_ITEMS, error);
            break;
        }
        EXPECT_EQ(std::char_traits<char16_t>::length(name), cch);
        names.emplace_back(name);
    }
    EXPECT_EQ((std::vector<std::u16string>{u"20", u"100", u"3", u"ABC"}), names);
}

TEST_F(RegistryKeysTest, EnumerationNeedsRoomForTheNameAndItsNul) {
    HKEY root = Create(kService, HKEY_CURRENT_USER, u"Alarm");
    process.CloseKey(kService, Create(kService, root, u"Wake"));

    WCHAR name[8];
    DWORD cch = 4;   // "Wake" without room for its NUL
    EXPECT_EQ(ERROR_MORE_DATA, process.EnumKeyEx(kService, root, 0, name, &cch, nullptr, nullptr, nullptr));

    // The class, its length and the time start out non-zero, so the zeros checked below must come
    // from the call: the class is reported as empty and the low half of the time as 0.
    WCHAR keyClass[4] = {u'x', u'x', 0, 0};
    DWORD cchClass = 4;
    FILETIME written = {1, 1};
    // Five is the least room that works for "Wake": four letters and the NUL. The call returns 4,
    // since the NUL is not counted on the way out.
    cch = 5;
    ASSERT_EQ(ERROR_SUCCESS, process.EnumKeyEx(kService, root, 0, name, &cch, keyClass, &cchClass, &written));
    EXPECT_EQ(std::u16string(u"Wake"), std::u16string(name));
    EXPECT_EQ(4u, cch);
    EXPECT_EQ(0u, cchClass);
    EXPECT_EQ(0, keyClass[0]);
    EXPECT_EQ(0u, written.dwLowDateTime);

    // The name buffer and its count are both required. The class may be left out as a whole, as in
    // the first call of this test, but a class buffer without its count is refused.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.EnumKeyEx(kService, root, 0, nullptr, &cch, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.EnumKeyEx(kService, root, 0, name, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.EnumKeyEx(kService, root, 0, name, &cch, keyClass, nullptr, nullptr));
}

TEST_F(RegistryKeysTest, DeletingAKeyTakesItsSubkeysAndLeavesItsHandlesDeleted) {
    HKEY alarm = Create(kService, HKEY_CURRENT_USER, u"Clock\\Alarm");
    // This handle is on Deeper, not on 5, so the two handles sit at different depths of the tree
    // that is about to go.
    HKEY five = Create(kService, alarm, u"5\\Deeper");
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, five, u"Hour", REG_DWORD, DwordBytes(7)));

    // One delete at the top takes the subtree although it has subkeys, a value and open handles.
    // Deleting it a second time finds nothing and says so.
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteKeyEx(kService, HKEY_CURRENT_USER, u"clock"));
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.OpenKeyEx(kService, HKEY_CURRENT_USER, u"Clock\\Alarm\\5", &key));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.DeleteKeyEx(kService, HKEY_CURRENT_USER, u"Clock"));

    for (HKEY stale : {alarm, five}) {
        DWORD size = 0;
        WCHAR name[8];
        DWORD cch = 8;
        // The key behind alarm never had an Hour value, yet the answer is ERROR_KEY_DELETED and
        // not ERROR_FILE_NOT_FOUND: the state of the key is checked before the name is looked up.
        EXPECT_EQ(ERROR_KEY_DELETED, process.QueryValueEx(kService, stale, u"Hour", nullptr, nullptr, &size));
        EXPECT_EQ(ERROR_KEY_DELETED, Set(kService, stale, u"Hour", REG_DWORD, DwordBytes(1)));
        EXPECT_EQ(ERROR_KEY_DELETED, process.EnumKeyEx(kService, stale, 0, name, &cch, nullptr, nullptr, nullptr));
        EXPECT_EQ(ERROR_KEY_DELETED, process.OpenKeyEx(kService, stale, nullptr, &key));
        EXPECT_EQ(ERROR_KEY_DELETED, process.CreateKeyEx(kService, stale, u"New", &key, nullptr));
    }
    // A key made again under the same name is a new key; the old handle stays deleted.
    HKEY fresh = Create(kService, HKEY_CURRENT_USER, u"Clock\\Alarm");
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, fresh, u"Changed", REG_DWORD, DwordBytes(1)));
    // The path of alarm exists again and now has this value, but a handle is tied to the key it
    // opened and not to the text of the path.
    EXPECT_EQ(ERROR_KEY_DELETED, process.QueryValueEx(kService, alarm, u"Changed", nullptr, nullptr, nullptr));
    // A deleted key does not make its handle invalid: it must still be closed, and that succeeds,
    // so ordinary clean-up code keeps working after the key is gone.
    EXPECT_EQ(ERROR_SUCCESS, process.CloseKey(kService, alarm));
    EXPECT_EQ(ERROR_SUCCESS, process.CloseKey(kService, five));
}

TEST_F(RegistryKeysTest, AnEmptySubkeyDeletesTheKeyOfTheHandleButNeverARoot) {
    HKEY key = Create(kService, HKEY_LOCAL_MACHINE, u"System\\State");
    EXPECT_EQ(ERROR_SUCCESS, process.DeleteKeyEx(kService, key, u""));
    // State is gone while its parent System remains, now with nothing to show.
    EXPECT_EQ((std::vector<std::string>{}), Show(HKEY_LOCAL_MACHINE, u"System"));

    EXPECT_EQ(ERROR_ACCESS_DENIED, process.DeleteKeyEx(kService, HKEY_LOCAL_MACHINE, u""));
    // Null is not the same as empty: empty names the key of the handle, null is a bad argument. On
    // a root the two give different errors.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.DeleteKeyEx(kService, HKEY_LOCAL_MACHINE, nullptr));
    // The registry refuses to delete a root when called directly too, so the rule does not depend
    // on going through a process handle.
    EXPECT_EQ(ERROR_ACCESS_DENIED, registry.DeleteKey(HKEY_CURRENT_USER, u""));
}

TEST_F(RegistryKeysTest, BadHandlesAreRefused) {
    // Two handles are open on one key. Closing the second must leave the first usable, which the
    // flush further down relies on.
    HKEY mine = Create(kService, HKEY_CURRENT_USER, u"K");
    HKEY closed = Create(kService, HKEY_CURRENT_USER, u"K");
    ASSERT_EQ(ERROR_SUCCESS, process.CloseKey(kService, closed));

    HKEY key = nullptr;
    DWORD size = 0;
    // Four kinds of bad handle take the same path: one already closed, an arbitrary number, a
    // predefined root this registry does not accept, and null. For the first, the CloseKey in the
    // loop is also a second close.
    for (HKEY bad : {closed, reinterpret_cast<HKEY>(0x4321), HKEY_CLASSES_ROOT, static_cast<HKEY>(nullptr)}) {
        EXPECT_EQ(ERROR_INVALID_HANDLE, process.OpenKeyEx(kService, bad, u"", &key));
        EXPECT_EQ(ERROR_INVALID_HANDLE, process.QueryValueEx(kService, bad, u"V", nullptr, nullptr, &size));
        EXPECT_EQ(ERROR_INVALID_HANDLE, Set(kService, bad, u"V", REG_DWORD, DwordBytes(1)));
        EXPECT_EQ(ERROR_INVALID_HANDLE, process.DeleteValueEx(kService, bad, u"V"));
        EXPECT_EQ(ERROR_INVALID_HANDLE, process.FlushKey(kService, bad));
        EXPECT_EQ(ERROR_INVALID_HANDLE, process.CloseKey(kService, bad));
    }
    // A handle belongs to the process that opened it.
    EXPECT_EQ(ERROR_INVALID_HANDLE, Set(kOther, mine, u"V", REG_DWORD, DwordBytes(1)));
    // The refused close must have no effect: the flush by the owner right after it still succeeds.
    EXPECT_EQ(ERROR_INVALID_HANDLE, process.CloseKey(kOther, mine));
    EXPECT_EQ(ERROR_SUCCESS, process.FlushKey(kService, mine));
    // The roots need no opening and survive closing.
    EXPECT_EQ(ERROR_SUCCESS, process.CloseKey(kService, HKEY_CURRENT_USER));
    EXPECT_EQ(ERROR_SUCCESS, process.FlushKey(kService, HKEY_CURRENT_USER));
}

TEST_F(RegistryKeysTest, MalformedPathsAndNullArgumentsAreInvalidParameters) {
    HKEY key = nullptr;
    const std::u16string longName(256, u'n');
    const std::u16string longestName(255, u'n');
    // The bad forms are a leading backslash, an empty name in the middle, a lone backslash, two
    // trailing ones, and a name of 256 characters. None of these keys exists, yet open reports the
    // parameter and not a missing key, so the form is checked before the lookup.
    for (const std::u16string& path :
         {std::u16string(u"\\Software"), std::u16string(u"Software\\\\Harnova"), std::u16string(u"\\"),
          std::u16string(u"Software\\\\"), u"Software\\" + longName}) {
        EXPECT_EQ(ERROR_INVALID_PARAMETER, process.CreateKeyEx(kService, HKEY_CURRENT_USER, path.c_str(), &key, nullptr))
            << std::string(path.begin(), path.end());
        EXPECT_EQ(ERROR_INVALID_PARAMETER, process.OpenKeyEx(kService, HKEY_CURRENT_USER, path.c_str(), &key));
    }
    // One trailing backslash names the same key.
    EXPECT_EQ(ERROR_SUCCESS, process.CreateKeyEx(kService, HKEY_CURRENT_USER, u"Software\\", &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, process.OpenKeyEx(kService, HKEY_CURRENT_USER, u"Software", &key));
    // The base is passed by value, so key can be base and output of one call. A name of 255
    // characters is accepted here, which puts the limit between 255 and 256, counted per name and
    // not per path.
    EXPECT_EQ(ERROR_SUCCESS, process.CreateKeyEx(kService, key, longestName.c_str(), &key, nullptr));

    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.OpenKeyEx(kService, HKEY_CURRENT_USER, u"Software", nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.CreateKeyEx(kService, HKEY_CURRENT_USER, nullptr, &key, nullptr));
    // Null data is refused when a length of 4 claims there is something to copy. With length 0
    // there is nothing to read, so the same null pointer stores an empty value.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.SetValueEx(kService, HKEY_CURRENT_USER, u"V", REG_BINARY, nullptr, 4));
    EXPECT_EQ(ERROR_SUCCESS, process.SetValueEx(kService, HKEY_CURRENT_USER, u"V", REG_BINARY, nullptr, 0));
}

TEST_F(RegistryKeysTest, DeletingAValue) {
    HKEY key = Create(kService, HKEY_CURRENT_USER, u"K");
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"A", REG_DWORD, DwordBytes(1)));
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"B", REG_DWORD, DwordBytes(2)));
    EXPECT_EQ(ERROR_SUCCESS, process.DeleteValueEx(kService, key, u"a"));
    // The delete by "a" has already removed A, so the second one fails under the original spelling
    // as well.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.DeleteValueEx(kService, key, u"A"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.QueryValueEx(kService, key, u"A", nullptr, nullptr, nullptr));
    // A value written again goes after the others.
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, key, u"A", REG_DWORD, DwordBytes(3)));
    EXPECT_EQ((std::vector<std::string>{"  B = dword 2", "  A = dword 3"}), Show(HKEY_CURRENT_USER, u"K"));
}

TEST_F(RegistryKeysTest, TheEndOfAProcessClosesOnlyItsHandles) {
    HKEY mine = Create(kService, HKEY_CURRENT_USER, u"K");
    HKEY theirs = Create(kOther, HKEY_CURRENT_USER, u"K");
    registry.OnProcessEnd(kService);
    // The process id is the same as before, but the handle was dropped with the process. The key
    // itself and the handle of kOther are untouched.
    EXPECT_EQ(ERROR_INVALID_HANDLE, process.FlushKey(kService, mine));
    EXPECT_EQ(ERROR_SUCCESS, process.FlushKey(kOther, theirs));
    // Handles are never reused, so a stale one cannot reach a later key.
    HKEY next = Create(kService, HKEY_CURRENT_USER, u"K");
    EXPECT_NE(mine, next);
    EXPECT_NE(theirs, next);
}

}  // namespace
}  // namespace handset::testing

namespace handset::testing {
namespace {

// However a key is reached (one level at a time from a handle, or a whole
// path at once), none lies deeper than the limit; the deepest tree there
// can be is exported, deleted and torn down whole.
TEST_F(RegistryKeysTest, NoKeyLiesDeeperThanTheLimit) {
    HKEY key = HKEY_CURRENT_USER;
    size_t depth = 0;
    // The bound lies well past the limit, so a registry without one would end the loop with a
    // depth that fails the check instead of running on. When create fails, key is still the
    // deepest key made and depth is the number of keys below the root.
    for (; depth < 4 * kMaxKeyDepth; ++depth) {
        HKEY next = nullptr;
        if (process.CreateKeyEx(kService, key, u"k", &next, nullptr) != ERROR_SUCCESS) break;
        // The handle of the level above is closed once the next one is open, so a long walk does
        // not pile up handles.
        if (key != HKEY_CURRENT_USER) process.CloseKey(kService, key);
        key = next;
    }
    EXPECT_EQ(kMaxKeyDepth, depth);
    EXPECT_EQ(ERROR_SUCCESS, Set(kService, key, u"V", REG_DWORD, DwordBytes(1)));
    std::u16string path = u"k";
    // The path starts with one name and gets kMaxKeyDepth - 1 more; a limit of 3 would give k\k\k.
    // It names the very key the walk above ended on.
    for (size_t i = 1; i < kMaxKeyDepth; ++i) path += u"\\k";
    EXPECT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, path, u"Deepest", REG_DWORD, DwordBytes(1)));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, registry.SetValue(HKEY_CURRENT_USER, path + u"\\k", u"V", REG_DWORD, DwordBytes(1)));
    // Nothing exists under this root yet, so the limit is applied to the path asked for and not
    // just to a tree already built.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, registry.CreateKey(HKEY_LOCAL_MACHINE, path + u"\\k"));
    HKEY refused = nullptr;
    EXPECT_EQ(ERROR_INVALID_PARAMETER, process.CreateKeyEx(kService, key, u"k", &refused, nullptr));

    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(FormatRegExport(registry, HKEY_CURRENT_USER, u"k", &lines, &error)) << error;
    // The export grows by two lines a level, with four more that do not depend on the depth: a
    // limit of 3 would give 10 lines.
    EXPECT_EQ(2 + 2 * kMaxKeyDepth + 2, lines.size());
    EXPECT_EQ(ERROR_SUCCESS, registry.DeleteKey(HKEY_CURRENT_USER, u"k"));
    // After the delete the full depth can be built again in a single call. This tree is left in
    // place, so the end of the test has to tear down one of the greatest depth.
    EXPECT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, path, u"Again", REG_DWORD, DwordBytes(1)));
}

}  // namespace
}  // namespace handset::testing
