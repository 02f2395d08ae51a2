// The typed reads and writes of the state-value layer.
#include "unit/handset/registry/RegistryFixture.h"

namespace handset::testing {
namespace {

using namespace std::string_literals;

using RegistryStateValuesTest = RegistryTest;

TEST_F(RegistryStateValuesTest, GetDwordReadsOnlyAFourByteDword) {
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", REG_DWORD,
                                               DwordBytes(0x20010000)));
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Text", REG_SZ,
                                               SzBytes(u"1")));
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Short", REG_DWORD,
                                               {1, 2, 3}));
    // Each bad value breaks one half of the rule: Short has the right type but three bytes, Raw
    // has four bytes but the wrong type. Both must end in ERROR_INVALID_DATA.
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Raw", REG_BINARY,
                                               DwordBytes(5)));
    // The overlong name stands behind a missing key, so a lookup that stopped at Nowhere would
    // report a missing file instead. The string has a variable of its own because the table below
    // keeps just a pointer into it.
    const std::u16string longNamePath = u"System\\Nowhere\\" + std::u16string(256, u'x');
    struct Case {
        const char16_t* subKey;
        const char16_t* name;
        HRESULT result;
    } cases[] = {
        {u"System\\State\\Phone", u"status", S_OK},
        {u"System\\State\\Nowhere", u"Status", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {u"System\\State\\Phone", u"Missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {u"System\\State\\Phone", u"Text", HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        {u"System\\State\\Phone", u"Short", HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        {u"System\\State\\Phone", u"Raw", HRESULT_FROM_WIN32(ERROR_INVALID_DATA)},
        // The path: any letter case, one trailing '\\'; a malformed name anywhere
        // in it is refused even after a key that is missing.
        {u"SYSTEM\\state\\PHONE\\", u"Status", S_OK},
        {u"System\\Nowhere\\\\Phone", u"Status", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
        {u"\\System\\State\\Phone", u"Status", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
        {u"System\\State\\Phone\\\\", u"Status", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
        {longNamePath.c_str(), u"Status", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER)},
    };
    for (const Case& c : cases) {
        // The mark shows whether a failed read touches the output. It must still be 0xDEADBEEF
        // after every error, so callers can set a default beforehand.
        DWORD value = 0xDEADBEEF;
        HRESULT hr = process.GetDWORD(kService, HKEY_LOCAL_MACHINE, c.subKey, c.name, &value);
        EXPECT_EQ(c.result, hr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(hr == S_OK ? 0x20010000u : 0xDEADBEEFu, value);
    }
    EXPECT_EQ(E_INVALIDARG, process.GetDWORD(kService, HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", nullptr));
    DWORD value = 0;
    // A null subkey means the key of the handle, so there is no path to find fault with and the
    // unknown handle decides the result.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE),
              process.GetDWORD(kService, reinterpret_cast<HKEY>(0x1000), nullptr, u"Status", &value));
}

TEST_F(RegistryStateValuesTest, GetStringFitsTheTextOrCutsItAndAlwaysTerminates) {
    const std::u16string key = u"Software\\Harnova\\Clock\\Alarm\\5";
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, u"Name", REG_SZ, SzBytes(u"Wake")));
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, u"Path", REG_EXPAND_SZ, SzBytes(u"%x%")));
    // Bare is "ab" stored without a NUL, and the read has to add one. Inner has a NUL in the
    // middle, kept by the s suffix, and its text ends there: both come out as "ab".
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, u"Bare", REG_SZ, {'a', 0, 'b', 0}));
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, u"Inner", REG_SZ, SzBytes(u"ab\0cd"s)));
    ASSERT_EQ(ERROR_SUCCESS, registry.SetValue(HKEY_CURRENT_USER, key, u"Use", REG_DWORD, DwordBytes(1)));
    struct Case {
        const char16_t* name;
        // The room is counted in characters with the NUL. "Wake" needs 5; with 4 the caller gets
        // "Wak" and an error, with 1 just the NUL.
        UINT cch;
        HRESULT result;
        std::u16string text;
    } cases[] = {
        {u"Name", 5, S_OK, u"Wake"},
        {u"Name", 4, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), u"Wak"},
        {u"Name", 1, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), u""},
        {u"Path", 8, S_OK, u"%x%"},   // taken as it is
        {u"Bare", 8, S_OK, u"ab"},
        {u"Inner", 8, S_OK, u"ab"},
        {u"Use", 8, HRESULT_FROM_WIN32(ERROR_INVALID_DATA), u""},
        {u"Gone", 8, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u""},
    };
    for (const Case& c : cases) {
        // The largest cch is 8, so with nine elements buffer[c.cch] exists in every case and
        // serves as the guard.
        WCHAR buffer[9];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(c.result, process.GetString(kService, HKEY_CURRENT_USER, key.c_str(), c.name, buffer, c.cch))
            << c.cch;
        // The comparison reads up to the first NUL, so even a failed call must have written one.
        // For a wrong type or a missing value that leaves an empty text.
        EXPECT_EQ(c.text, std::u16string(buffer));
        EXPECT_EQ(u'#', buffer[c.cch]);   // nothing written past the buffer given
    }
    WCHAR buffer[4];
    // No room at all cannot hold even the NUL, so this is a bad argument and not a text cut short.
    EXPECT_EQ(E_INVALIDARG, process.GetString(kService, HKEY_CURRENT_USER, key.c_str(), u"Name", buffer, 0));
    EXPECT_EQ(E_INVALIDARG, process.GetString(kService, HKEY_CURRENT_USER, key.c_str(), u"Name", nullptr, 4));
}

TEST_F(RegistryStateValuesTest, SetsCreateTheKeyAndWriteThePlatformsByteForms) {
    // Nothing has made this key before, so the set has to create the whole path itself.
    ASSERT_EQ(S_OK, process.SetDWORD(kService, HKEY_CURRENT_USER, u"System\\State\\Shell", u"Count", 0x01020304));
    ASSERT_EQ(S_OK, process.SetString(kService, HKEY_CURRENT_USER, u"System\\State\\Shell", u"Label", u"Hi"));
    DWORD type = 0;
    std::vector<BYTE> data;
    // The values are read back through the registry and not with GetDWORD or GetString, so an
    // error shared by the typed write and read cannot cancel itself out.
    ASSERT_TRUE(registry.GetValue(HKEY_CURRENT_USER, u"System\\State\\Shell", u"Count", &type, &data));
    EXPECT_EQ(DWORD(REG_DWORD), type);
    // The lowest byte comes first: 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ((std::vector<BYTE>{4, 3, 2, 1}), data);
    ASSERT_TRUE(registry.GetValue(HKEY_CURRENT_USER, u"System\\State\\Shell", u"Label", &type, &data));
    EXPECT_EQ(DWORD(REG_SZ), type);
    // Each character takes two bytes, low byte first, and the NUL is stored too: (2 + 1) * 2 = 6
    // bytes.
    EXPECT_EQ((std::vector<BYTE>{'H', 0, 'i', 0, 0, 0}), data);

    // A null subkey is the key itself; an open handle serves as the base.
    HKEY shell = Create(kService, HKEY_CURRENT_USER, u"System\\State\\Shell");
    ASSERT_EQ(S_OK, process.SetDWORD(kService, shell, nullptr, u"Count", 5));
    DWORD value = 0;
    EXPECT_EQ(S_OK, process.GetDWORD(kService, HKEY_CURRENT_USER, u"System\\State\\Shell", u"Count", &value));
    EXPECT_EQ(5u, value);
    // The subkey is taken relative to the handle and created on the way. Reading it back in small
    // letters shows that names fold here as well.
    ASSERT_EQ(S_OK, process.SetDWORD(kService, shell, u"Alarms", u"Next", 1));
    EXPECT_EQ(S_OK, process.GetDWORD(kService, shell, u"alarms", u"next", &value));
    EXPECT_EQ(1u, value);

    EXPECT_EQ(E_INVALIDARG, process.SetString(kService, shell, nullptr, u"Label", nullptr));
    // E_INVALIDARG and HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER) are the same number on the
    // platform, 0x80070057, so this agrees with the bad paths in the GetDWORD table.
    EXPECT_EQ(E_INVALIDARG, process.SetDWORD(kService, shell, u"\\Bad", u"Count", 1));
    // The typed calls check the owner of a handle too: shell is open, but in kService.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE), process.SetDWORD(kOther, shell, nullptr, u"Count", 1));
}

}  // namespace
}  // namespace handset::testing
