// Registry failures inside the settings lists that no qvsim script can aim
// at, since another call of the same name comes first: a subkey that cannot
// be opened after its root was, and the root that cannot be opened to count
// a deletion.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::kAlarmRoot;
using qvtest::kMDayRoot;

class CatalogueFaultsTest : public CatalogueFixture {};

TEST_F(CatalogueFaultsTest, AnEntryWhoseKeyCannotBeOpenedIsLeftOut) {
    for (const char* entry : {"3", "4"}) {
        SetDword(kAlarmRoot, entry, u"Hour", 7);
        SetDword(kMDayRoot, entry, u"Notify", 1);
    }
    std::vector<DWORD> alarms, mdays;
    RunInService([&] {
        // The root opens; the first entry's key does not.
        hs.faults().Arm("RegOpenKeyExW", 1, std::nullopt, 1);
        AlarmSettingList& alarmList = *GetAlarmSettingList();
        alarmList.Load();
        for (DWORD i = 0; i < alarmList.GetCount(); ++i) alarms.push_back(alarmList.GetAt(i)->m_dwID);
        hs.faults().Arm("RegOpenKeyExW", 1, std::nullopt, 1);
        MDaySettingList& mdayList = *GetMDaySettingList();
        mdayList.Load();
        for (DWORD i = 0; i < mdayList.GetCount(); ++i) mdays.push_back(mdayList.GetAt(i)->m_dwID);
    });
    EXPECT_EQ(alarms, std::vector<DWORD>{4});
    EXPECT_EQ(mdays, std::vector<DWORD>{4});
}

TEST_F(CatalogueFaultsTest, AMemorialDayRootThatCannotBeMadeGivesAnEmptyListUntilItCanBe) {
    std::vector<std::string> shown;
    DWORD first = 99, second = 99;
    bool rootAfterFirst = true;
    RunInService([&] {
        MDaySettingList& list = *GetMDaySettingList();
        hs.faults().Arm("RegOpenKeyExW", 1);
        hs.faults().Arm("RegCreateKeyExW", 1);
        list.Load();
        first = list.GetCount();
        rootAfterFirst = hs.registry().ShowKey(HKEY_CURRENT_USER, kMDayRoot, &shown);
        list.Load();
        second = list.GetCount();
    });
    EXPECT_EQ(first, 0u);
    EXPECT_FALSE(rootAfterFirst);
    EXPECT_EQ(second, 0u);
    EXPECT_TRUE(hs.registry().ShowKey(HKEY_CURRENT_USER, kMDayRoot, &shown)) << "created by the second read";
}

TEST_F(CatalogueFaultsTest, ADeletionWhoseRootCannotBeOpenedIsNotCounted) {
    SetDword(kAlarmRoot, "", u"Changed", 7);
    SetDword(kAlarmRoot, "3", u"Hour", 7);
    bool removed = false;
    RunInService([&] {
        AlarmSettingList& list = *GetAlarmSettingList();
        list.Load();
        hs.faults().Arm("RegOpenKeyExW", 1);
        removed = list.Remove(3);
    });
    EXPECT_TRUE(removed);
    EXPECT_FALSE(HasValue(kAlarmRoot + u"\\3", u"Hour"));
    EXPECT_EQ(Dword(kAlarmRoot, u"Changed"), 7);
    EXPECT_EQ(CountLines("write HKCU\\Software\\Harnova\\Clock\\Alarm Changed"), 0u) << Output();
}

}  // namespace
