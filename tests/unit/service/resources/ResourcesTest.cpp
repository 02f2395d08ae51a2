// The program's resources as the phone hands them to the program that asks:
// the texts the settings and the alerts use, and the soft-key menus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "resources/ResourceText.h"
#include "resources/Resources.h"
#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;

class ResourcesTest : public CatalogueFixture {};

// Every entry of the program's own table reaches the program whole through
// the calls it loads them with: each text as written (none cut at the
// loader's buffer, none lost to another entry of the same id), each menu
// with its items in order, each icon; and a number that names no text gives
// the empty text.
TEST_F(ResourcesTest, TheProgramLoadsEveryEntryOfItsTableWhole) {
    const PROGRAM_RESOURCES& table = g_QuorvaleResources;
    ASSERT_GT(table.cStrings, 0u);
    std::set<UINT> ids;
    for (UINT i = 0; i < table.cStrings; ++i)
        EXPECT_TRUE(ids.insert(table.pStrings[i].uID).second) << "two texts numbered " << table.pStrings[i].uID;
    std::vector<std::u16string> loaded;
    std::vector<std::vector<UINT>> menuItems;
    std::vector<bool> iconsLoad;
    std::u16string unknown = u"?";
    RunInService([&] {
        for (UINT i = 0; i < table.cStrings; ++i) loaded.push_back(LoadResourceText(table.pStrings[i].uID));
        for (UINT i = 0; i < table.cMenus; ++i) {
            HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table.pMenus[i].uID));
            std::vector<UINT> items;
            for (int n = 0; menu != nullptr && n < GetMenuItemCount(menu); ++n) items.push_back(GetMenuItemID(menu, n));
            if (menu != nullptr) DestroyMenu(menu);
            menuItems.push_back(items);
        }
        for (UINT i = 0; i < table.cIcons; ++i) {
            HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table.pIcons[i].uID));
            iconsLoad.push_back(icon != nullptr);
            if (icon != nullptr) DestroyIcon(icon);
        }
        UINT free = 1;
        while (ids.count(free) != 0) ++free;
        unknown = LoadResourceText(free);
    });
    ASSERT_EQ(table.cStrings, loaded.size());
    for (UINT i = 0; i < table.cStrings; ++i) {
        EXPECT_FALSE(loaded[i].empty()) << table.pStrings[i].uID;
        EXPECT_EQ(std::u16string(table.pStrings[i].pszText), loaded[i]) << table.pStrings[i].uID;
    }
    ASSERT_EQ(table.cMenus, menuItems.size());
    for (UINT i = 0; i < table.cMenus; ++i) {
        std::vector<UINT> want;
        for (UINT n = 0; n < table.pMenus[i].cItems; ++n) want.push_back(table.pMenus[i].pItems[n].uID);
        EXPECT_FALSE(want.empty()) << table.pMenus[i].uID;
        EXPECT_EQ(want, menuItems[i]) << table.pMenus[i].uID;
    }
    for (UINT i = 0; i < table.cIcons; ++i) EXPECT_TRUE(iconsLoad[i]) << table.pIcons[i].uID;
    EXPECT_EQ(u"", unknown);
}

// The soft keys the alerts offer are the commands the service acts on.
TEST_F(ResourcesTest, EachAlertMenuOffersTheCommandsItsBubbleHandles) {
    const struct {
        UINT menu;
        std::set<UINT> commands;
    } menus[] = {
        {IDR_ALARM_MENU, {IDM_ALARM_DISMISS, IDM_ALARM_SNOOZE}},
        {IDR_FMWARNING_MENU, {IDM_FMWARNING_OK}},
        {IDR_MDAY_MENU, {IDM_MDAY_OK}},
    };
    for (const auto& m : menus) {
        std::set<UINT> items;
        RunInService([&] {
            HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m.menu));
            for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) items.insert(GetMenuItemID(menu, i));
            if (menu != nullptr) DestroyMenu(menu);
        });
        EXPECT_EQ(m.commands, items) << m.menu;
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
