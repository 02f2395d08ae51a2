// The controller's side of the registry: rooted paths, the key listing, and
// the event lines that report what simulated processes change.
#include "unit/handset/registry/RegistryFixture.h"

namespace handset::testing {
namespace {

using RegistryControllerTest = RegistryTest;

// Each text is split into a root handle and the path below it. Short and long root names are both
// taken, the long ones in any case, and a bare root with or without a trailing backslash gives an
// empty subKey. Refused are a root the handset lacks, a longer name that merely starts with HKCU,
// a path without a root, a doubled backslash and the empty text.
TEST_F(RegistryControllerTest, RootedPaths) {
    struct Case {
        std::u16string text;
        bool ok;
        HKEY root;
        std::u16string subKey;
    } cases[] = {
        {u"HKCU\\Software\\Harnova", true, HKEY_CURRENT_USER, u"Software\\Harnova"},
        {u"HKLM\\System\\State\\Phone", true, HKEY_LOCAL_MACHINE, u"System\\State\\Phone"},
        {u"HKEY_CURRENT_USER\\Software", true, HKEY_CURRENT_USER, u"Software"},
        {u"hkey_local_machine\\System", true, HKEY_LOCAL_MACHINE, u"System"},
        {u"HKCU", true, HKEY_CURRENT_USER, u""},
        {u"HKCU\\", true, HKEY_CURRENT_USER, u""},
        {u"HKCR\\Software", false, nullptr, u""},
        {u"HKCUX\\Software", false, nullptr, u""},
        {u"Software\\Harnova", false, nullptr, u""},
        {u"HKCU\\\\Software", false, nullptr, u""},
        {u"", false, nullptr, u""},
    };
    for (const Case& c : cases) {
        HKEY root = nullptr;
        std::u16string subKey;
        EXPECT_EQ(c.ok, ControllerRegistry::ParseRootedPath(c.text, &root, &subKey)) << std::string(c.text.begin(), c.text.end());
        // For a refused text only the return value is checked. What root and subKey then hold is
        // left open, so callers should not rely on them.
        if (!c.ok) continue;
        EXPECT_EQ(c.root, root);
        EXPECT_EQ(c.subKey, subKey);
    }
}

// The values are set in an order that is not alphabetical, so the listing can match only if it
// keeps the order of setting. A dword with four bytes prints as an unsigned decimal; the two-byte
// one falls back to hex digits, as do types without a readable form. Type 11 prints in decimal
// here, while the export file writes it as hex(b).
TEST_F(RegistryControllerTest, ShowKeyListsValuesInOrderThenSubkeys) {
    const std::u16string key = u"Software\\Harnova\\Clock\\Alarm";
    struct Value {
        std::u16string name;
        DWORD type;
        std::vector<BYTE> data;
    } values[] = {
        {u"Changed", REG_DWORD, DwordBytes(4294967295u)},
        {u"Name", REG_SZ, SzBytes(u"Wake up")},
        {u"Path", REG_EXPAND_SZ, SzBytes(u"\\Windows\\Harnova Tune .mp3")},
        {u"Next", REG_BINARY, {0x00, 0xAB, 0x10}},
        {u"List", REG_MULTI_SZ, {'a', 0, 0, 0}},
        {u"Odd", 11, {0xFF}},
        {u"Short", REG_DWORD, {1, 2}},
        {u"Nothing", REG_BINARY, {}},
        {u"", REG_SZ, SzBytes(u"\u00e9")},
    };
    for (const Value& v : values) ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, v.name, v.type, v.data));
    // The subkeys come into being through SetValue, which makes missing keys. Only their names
    // with a trailing backslash appear in the parent's listing, not the values inside them.
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key + u"\\5", u"Hour", REG_DWORD, DwordBytes(7)));
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key + u"\\Memorial Day", u"X", REG_DWORD, DwordBytes(1)));

    EXPECT_EQ((std::vector<std::string>{
                  "  Changed = dword 4294967295",
                  "  Name = sz \"Wake up\"",
                  "  Path = expand_sz \"\\Windows\\Harnova Tune .mp3\"",
                  "  Next = binary 00ab10",
                  "  List = multi_sz 61000000",
                  "  Odd = 11 ff",
                  "  Short = dword 0102",
                  "  Nothing = binary",
                  "  (default) = sz \"\xc3\xa9\"",
                  "  5\\",
                  "  Memorial Day\\",
              }),
              Show(HKEY_CURRENT_USER, key));

    std::vector<std::string> lines;
    // A missing key and a path with a leading backslash both give false and add no lines, so one
    // vector can serve both calls and be checked once.
    EXPECT_FALSE(registry.ShowKey(HKEY_CURRENT_USER, u"Software\\Nowhere", &lines));
    EXPECT_FALSE(registry.ShowKey(HKEY_CURRENT_USER, u"\\Software", &lines));
    EXPECT_TRUE(lines.empty());
    // The empty path lists the root itself, and only its direct subkey appears, however deep the
    // tree below goes.
    EXPECT_EQ((std::vector<std::string>{"  Software\\"}), Show(HKEY_CURRENT_USER, u""));
}

TEST_F(RegistryControllerTest, ControllerWritesDeletesAndReads) {
    const std::u16string key = u"Software\\Harnova\\Clock\\Alarm\\5";
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, u"Hour", REG_DWORD, DwordBytes(7)));
    DWORD type = 0;
    std::vector<BYTE> data;
    // The key path and the value name are looked up without regard to case.
    ASSERT_TRUE(registry.GetValue(HKEY_CURRENT_USER, u"software\\harnova\\clock\\alarm\\5", u"hour", &type, &data));
    EXPECT_EQ(DWORD(REG_DWORD), type);
    EXPECT_EQ(DwordBytes(7), data);
    // The two roots are separate trees: the same path under the other root finds nothing.
    EXPECT_FALSE(registry.GetValue(HKEY_LOCAL_MACHINE, key, u"Hour", &type, &data));

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, registry.DeleteValue(HKEY_CURRENT_USER, key, u"Minute"));
    // Removing the last value leaves its key in place.
    EXPECT_EQ(ERROR_SUCCESS, registry.DeleteValue(HKEY_CURRENT_USER, key, u"Hour"));
    EXPECT_FALSE(registry.GetValue(HKEY_CURRENT_USER, key, u"Hour", &type, &data));
    // Clock still contains Alarm\5 at this point, so DeleteKey takes the whole tree below the key.
    // The second call finds nothing, and the parent Harnova stays behind, empty.
    EXPECT_EQ(ERROR_SUCCESS, registry.DeleteKey(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, registry.DeleteKey(HKEY_CURRENT_USER, u"Software\\Harnova\\Clock"));
    EXPECT_EQ((std::vector<std::string>{}), Show(HKEY_CURRENT_USER, u"Software\\Harnova"));

    // The two errors tell the causes apart: a root the registry does not have is an invalid
    // handle, and a malformed path under a good root is an invalid parameter.
    EXPECT_EQ(ERROR_INVALID_HANDLE, registry.SetValue(HKEY_CLASSES_ROOT, u"X", u"V", REG_DWORD, DwordBytes(1)));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, registry.SetValue(HKEY_CURRENT_USER, u"X\\\\Y", u"V", REG_DWORD, DwordBytes(1)));
    EXPECT_TRUE(host.events.empty());   // the controller's own changes are not reported
}

TEST_F(RegistryControllerTest, ChangesBySimulatedProcessesAreReportedAsEvents) {
    HKEY alarm = Create(kService, HKEY_CURRENT_USER, u"Software\\Harnova\\Clock\\Alarm");
    HKEY memorial = Create(kService, HKEY_CURRENT_USER, u"Software\\Harnova\\Clock\\Memorial Day");
    EXPECT_TRUE(host.events.empty());   // making a key is no write

    ASSERT_EQ(ERROR_SUCCESS, Set(kService, alarm, u"Changed", REG_DWORD, DwordBytes(1)));
    // Unlike a watch, the event line reports every successful write, even one that changes
    // nothing. It also prints the name as first stored, "Changed", and not as this call spells it.
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, alarm, u"changed", REG_DWORD, DwordBytes(1)));   // written again
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, memorial, u"Ring Playing", REG_SZ, SzBytes(u"on air")));
    // A null name means the key's default value. The event shows it as "" so that the line keeps
    // its number of fields; a path or name with a blank is quoted for the same reason.
    ASSERT_EQ(ERROR_SUCCESS, Set(kService, memorial, nullptr, REG_BINARY, {0x0a}));
    // SetDWORD makes the missing keys on its path, yet only the value write is reported.
    ASSERT_EQ(S_OK, process.SetDWORD(kService, HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", u"Next", 0));
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteValueEx(kService, alarm, u"CHANGED"));
    // An empty subkey name deletes the key that the handle itself refers to. The handle stays with
    // the process, but the later Set through it gets ERROR_KEY_DELETED and does not bring the key
    // back.
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteKeyEx(kService, alarm, u""));
    // The path is given in lower case, but the event prints the key as it was created. Matching on
    // event lines can therefore rely on the stored spelling.
    ASSERT_EQ(ERROR_SUCCESS, process.DeleteKeyEx(kService, HKEY_CURRENT_USER, u"software\\harnova\\clock\\memorial day"));
    // Failed calls write nothing and report nothing.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, process.DeleteValueEx(kService, HKEY_CURRENT_USER, u"Gone"));
    EXPECT_EQ(ERROR_KEY_DELETED, Set(kService, alarm, u"Changed", REG_DWORD, DwordBytes(2)));

    // The whole list is compared, so order counts and any extra line fails the test, including one
    // from the two failed calls just above.
    EXPECT_EQ((std::vector<std::string>{
                  "write HKCU\\Software\\Harnova\\Clock\\Alarm Changed dword 1",
                  "write HKCU\\Software\\Harnova\\Clock\\Alarm Changed dword 1",
                  "write \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\" \"Ring Playing\" sz \"on air\"",
                  "write \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\" \"\" binary 0a",
                  "write HKCU\\System\\State\\Shell\\Alarms Next dword 0",
                  "delete HKCU\\Software\\Harnova\\Clock\\Alarm Changed",
                  "delete HKCU\\Software\\Harnova\\Clock\\Alarm",
                  "delete \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\"",
              }),
              host.events);
}

}  // namespace
}  // namespace handset::testing
