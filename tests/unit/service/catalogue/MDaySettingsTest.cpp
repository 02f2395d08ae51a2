// The memorial-day list as the Clock's settings make it, and the one value the
// service writes back.
#include <gtest/gtest.h>

#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::DwordData;
using qvtest::kMDayRoot;
using qvtest::StringData;

class MDaySettingsTest : public CatalogueFixture {
protected:
    // Loads the list inside a service process and hands back copies, so the checks can run after
    // that process has ended. Clearing first keeps entries of an earlier load out of the result.
    std::vector<MDaySetting> Load() {
        std::vector<MDaySetting> loaded;
        RunInService([&] {
            MDaySettingList& list = *GetMDaySettingList();
            list.Clear();
            list.Load();
            for (DWORD i = 0; i < list.GetCount(); ++i) loaded.push_back(*list.GetAt(i));
        });
        return loaded;
    }
};

// A failed read has two meanings. Access denied says nothing about the value, so Reload returns
// the error and keeps the old list of one entry. Not found just means the value is absent, so its
// default is used and the new list of two entries takes over.
TEST_F(MDaySettingsTest, ReloadKeepsTheListWhenAnEntrysValueIsRefused) {
    SetDword(kMDayRoot, "3", u"Notify", 1);
    for (const LONG error : {LONG{ERROR_ACCESS_DENIED}, LONG{ERROR_FILE_NOT_FOUND}}) {
        SCOPED_TRACE(error);
        size_t count = 0;
        LONG result = -1;
        RunInService([&] {
            MDaySettingList& list = *GetMDaySettingList();
            list.Clear();
            list.Load();
            SetDword(kMDayRoot, "5", u"Notify", 1);
            // Armed after entry 5 is written and directly before Reload, so the failure meets the
            // reload and not the first Load.
            hs.faults().Arm("RegQueryValueExW", 1, static_cast<uint32_t>(error));
            result = list.Reload();
            hs.faults().Clear();
            count = list.GetCount();
            list.Clear();
        });
        // The next round must again start with entry 3 alone.
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kMDayRoot + u"\\5");
        // Refused: the list it had (3); not found: read afresh (3 and 5).
        EXPECT_EQ(result, error == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_SUCCESS);
        EXPECT_EQ(count, error == ERROR_ACCESS_DENIED ? 1u : 2u);
    }
}

// Order goes by number, 2, 4, 12, where sorting the key names as text would put 12 first. Date and
// time values that are missing come from the clock, set here to 2 March 2026 14:25.
TEST_F(MDaySettingsTest, EntriesLoadInNumberOrderWithTheirDefaults) {
    At(2026, 3, 2, 14, 25);
    SetDword(kMDayRoot, "4", u"Month", 5);
    SetDword(kMDayRoot, "4", u"Day", 17);
    SetDword(kMDayRoot, "12", u"LastNotified", 0x07D80511);
    SetDword(kMDayRoot, "12", u"Sound Profile", 1);
    SetValue(kMDayRoot, "12", u"Name", REG_SZ, StringData(u"Wedding"));
    SetValue(kMDayRoot, "2", u"Notify", REG_SZ, StringData(u"3"));   // wrong type
    // These bytes would read as 2000, but a DWORD of the wrong size is ignored and the current
    // year is used.
    SetValue(kMDayRoot, "2", u"Year", REG_DWORD, {0xD0, 0x07});      // 2 bytes
    const std::vector<MDaySetting> loaded = Load();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].m_dwID, 2u);
    EXPECT_EQ(loaded[1].m_dwID, 4u);
    EXPECT_EQ(loaded[2].m_dwID, 12u);

    const MDaySetting& sparse = loaded[1];
    EXPECT_EQ(sparse.m_strName, u"Birthday");
    EXPECT_EQ(sparse.m_dwNotify, 0u);
    EXPECT_EQ(sparse.m_dwRepeat, 0u);
    EXPECT_EQ(sparse.m_dwYear, 2026u);
    EXPECT_EQ(sparse.m_dwMonth, 5u);
    EXPECT_EQ(sparse.m_dwDay, 17u);
    EXPECT_EQ(sparse.m_dwHour, 14u);
    EXPECT_EQ(sparse.m_dwMinute, 25u);
    EXPECT_EQ(sparse.m_dwSoundProfile, 0u);
    EXPECT_EQ(sparse.m_dwVibrate, 0u);
    EXPECT_EQ(sparse.m_strRingToneName, u"");
    EXPECT_EQ(sparse.m_strRingTonePath, u"\\Windows\\Harnova Tune .mp3");
    EXPECT_EQ(sparse.m_dwLastNotified, 0u);

    EXPECT_EQ(loaded[0].m_dwNotify, 0u);
    EXPECT_EQ(loaded[0].m_dwYear, 2026u);
    EXPECT_EQ(loaded[0].m_dwMonth, 3u);
    EXPECT_EQ(loaded[2].m_strName, u"Wedding");
    EXPECT_EQ(loaded[2].m_dwSoundProfile, 1u);
    EXPECT_EQ(loaded[2].m_dwLastNotified, 0x07D80511u);
}

// Entry 5 is still in the loaded list when its key is deleted. Its write must open the key without
// creating it, or a deleted memorial day would come back holding nothing but a mark.
TEST_F(MDaySettingsTest, LastNotifiedIsWrittenOnlyIntoAnExistingKeyAndCountsNoChange) {
    SetDword(kMDayRoot, "4", u"Notify", 1);
    SetDword(kMDayRoot, "5", u"Notify", 1);
    RunInService([&] {
        MDaySettingList& list = *GetMDaySettingList();
        list.Load();
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kMDayRoot + u"\\5");  // deleted meanwhile
        for (DWORD i = 0; i < list.GetCount(); ++i) {
            list.GetAt(i)->m_dwLastNotified = 0x07EA0511;
            list.GetAt(i)->WriteLastNotified();
        }
    });
    EXPECT_EQ(Dword(kMDayRoot + u"\\4", u"LastNotified"), 0x07EA0511);
    EXPECT_FALSE(HasValue(kMDayRoot + u"\\5", u"LastNotified"));
    EXPECT_FALSE(HasValue(kMDayRoot + u"\\5", u"Notify"));
    // The service's own write must not look like an edit of the settings, so no such value may
    // appear at the root.
    EXPECT_FALSE(HasValue(kMDayRoot, u"Changed"));
    // The printed number is 0x07EA0511 in decimal, the mark for 17 May 2026.
    EXPECT_EQ(CountLines("write \"HKCU\\Software\\Harnova\\Clock\\Memorial Day\\4\" LastNotified dword 132777233"), 1u)
        << Output();
}

}  // namespace
