// Registry failures inside the settings lists that no qvsim script can aim
// at alone, since another call of the same name comes first: a subkey that
// cannot be opened after its root was, and the root that cannot be opened to
// count a deletion.
#include <gtest/gtest.h>

#include <optional>

#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::kAlarmRoot;
using qvtest::kMDayRoot;

class CatalogueFaultsTest : public CatalogueFixture {};

TEST_F(CatalogueFaultsTest, AnEntryWhoseKeyIsNotFoundIsLeftOutAndOneRefusedFailsTheRead) {
    for (const char* entry : {"3", "4"}) {
        SetDword(kAlarmRoot, entry, u"Hour", 7);
        SetDword(kMDayRoot, entry, u"Notify", 1);
    }
    const struct {
        std::optional<uint32_t> error;  // none: the call's usual refusal
        LONG result;
        std::vector<DWORD> ids;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, ERROR_SUCCESS, {4}},
        {std::nullopt, ERROR_ACCESS_DENIED, {}},  // nothing read: the caller keeps what it had
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        std::vector<DWORD> alarms, mdays;
        LONG alarmResult = -1, mdayResult = -1;
        RunInService([&] {
            // The root opens; the first entry's key does not.
            hs.faults().Arm("RegOpenKeyExW", 1, c.error, 1);
            AlarmSettingList& alarmList = *GetAlarmSettingList();
            alarmList.Clear();
            alarmResult = alarmList.Load();
            for (DWORD i = 0; i < alarmList.GetCount(); ++i) alarms.push_back(alarmList.GetAt(i)->m_dwID);
            hs.faults().Arm("RegOpenKeyExW", 1, c.error, 1);
            MDaySettingList& mdayList = *GetMDaySettingList();
            mdayList.Clear();
            mdayResult = mdayList.Load();
            for (DWORD i = 0; i < mdayList.GetCount(); ++i) mdays.push_back(mdayList.GetAt(i)->m_dwID);
        });
        EXPECT_EQ(alarmResult, c.result);
        EXPECT_EQ(mdayResult, c.result);
        EXPECT_EQ(alarms, c.ids);
        EXPECT_EQ(mdays, c.ids);
    }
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
