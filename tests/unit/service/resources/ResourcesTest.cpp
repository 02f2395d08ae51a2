// The program's resources as the phone hands them to the program that asks:
// the texts the settings and the alerts use, and the soft-key menus.
#include <gtest/gtest.h>

#include "resources/ResourceText.h"
#include "resources/Resources.h"
#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;

class ResourcesTest : public CatalogueFixture {};

TEST_F(ResourcesTest, TheServiceLoadsItsOwnTexts) {
    const std::pair<UINT, std::u16string> texts[] = {
        {IDS_RING, u"Ring"},
        {IDS_FMRADIO, u"FM Radio"},
        {IDS_VIBRATE, u"Vibrate"},
        {IDS_SYSTEM, u"System"},
        {IDS_FMWARNING_HTML,
         u"<html><body><p>Earphone not connected.<br>Unable to use FM radio as alert tone.</p><body></html>"},
        {IDS_MEMORIAL_DAY, u"Memorial day"},
        {IDS_ALARM, u"Alarm"},
        {IDS_BIRTHDAY, u"Birthday"},
        {213, u""},  // an icon, not a string
    };
    std::vector<std::u16string> loaded;
    RunInService([&] {
        for (const auto& text : texts) loaded.push_back(LoadResourceText(text.first));
    });
    ASSERT_EQ(loaded.size(), std::size(texts));
    for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(loaded[i], texts[i].second) << texts[i].first;
}

TEST_F(ResourcesTest, SoftKeyMenusCarryTheirCommands) {
    const struct {
        UINT menu;
        std::vector<UINT> items;
    } menus[] = {
        {IDR_ALARM_MENU, {IDM_ALARM_DISMISS, IDM_ALARM_SNOOZE}},
        {IDR_FMWARNING_MENU, {IDM_FMWARNING_OK}},
        {IDR_MDAY_MENU, {IDM_MDAY_OK}},
    };
    for (const auto& m : menus) {
        std::vector<UINT> items;
        bool iconsLoad = false;
        RunInService([&] {
            HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m.menu));
            for (int i = 0; i < GetMenuItemCount(menu); ++i) items.push_back(GetMenuItemID(menu, i));
            DestroyMenu(menu);
            iconsLoad = true;
            for (UINT icon : {IDI_ALARM_ALERT, IDI_MDAY_ALERT, IDI_FMWARNING_ALERT}) {
                HICON h = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon));
                iconsLoad = iconsLoad && h != nullptr;
                DestroyIcon(h);
            }
        });
        EXPECT_EQ(items, m.items) << m.menu;
        EXPECT_TRUE(iconsLoad);
    }
}

TEST_F(ResourcesTest, AProgramWithoutTheTextsGivesEmptyDefaultNames) {
    std::u16string alarmName = u"?", mdayName = u"?";
    RunProcess([&](LPWSTR) {
        alarmName = AlarmSetting().m_strName;
        mdayName = MDaySetting().m_strName;
        return 0;
    });
    EXPECT_EQ(alarmName, u"");
    EXPECT_EQ(mdayName, u"");
}

}  // namespace
