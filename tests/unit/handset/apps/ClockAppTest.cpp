// The Clock's writes: each finished write or delete adds 1 to its own root's
// "Changed" and to no other; a refused write or a missing entry leaves it;
// the entries list shows the table's values of each entry in the table's order.
#include "apps/ClockApp.h"

#include "registry/RegistryData.h"
#include "unit/handset/registry/RegistryFixture.h"

namespace handset::testing {
namespace {

// The clock works on the fixture's own registry, so the tests can check its writes by reading the
// keys directly.
class ClockAppTest : public RegistryTest {
protected:
    ClockApp clock{registry};

    // 0xDEAD means that no DWORD could be read, which keeps a counter that was never made apart
    // from one that holds 0.
    DWORD Changed(const char16_t* root) {
        DWORD changed = 0;
        return registry.GetDword(HKEY_CURRENT_USER, root, u"Changed", &changed) ? changed : 0xDEAD;
    }
};

TEST_F(ClockAppTest, WritesAndDeletesBumpTheirOwnRootOnly) {
    ASSERT_EQ(ERROR_SUCCESS, clock.WriteEntry(ClockEntryKind::Alarm, u"1", {{u"Hour", REG_DWORD, DwordData(7)}}));
    // An entry without values is still a finished write, so the counter goes from 1 to 2.
    ASSERT_EQ(ERROR_SUCCESS, clock.WriteEntry(ClockEntryKind::Alarm, u"2", {}));
    EXPECT_EQ(Changed(kClockAlarmRoot), 2u);
    EXPECT_EQ(Changed(kClockMDayRoot), 0xDEADu);

    // A deletion counts up as well: 2 becomes 3, although only one entry is left.
    ASSERT_EQ(ERROR_SUCCESS, clock.DeleteEntry(ClockEntryKind::Alarm, u"1"));
    EXPECT_EQ(Changed(kClockAlarmRoot), 3u);
    EXPECT_FALSE(registry.GetValue(HKEY_CURRENT_USER, std::u16string(kClockAlarmRoot) + u"\\1", u"Hour", nullptr,
                                   nullptr));

    // A counter that is not a DWORD counts as 0.
    registry.SetString(HKEY_CURRENT_USER, kClockMDayRoot, u"Changed", u"41");
    // The text "41" is not parsed: the write leaves a DWORD of 1, not 42.
    ASSERT_EQ(ERROR_SUCCESS, clock.WriteEntry(ClockEntryKind::MemorialDay, u"4", {}));
    EXPECT_EQ(Changed(kClockMDayRoot), 1u);
}

TEST_F(ClockAppTest, ARefusedWriteOrAMissingEntryLeavesChanged) {
    // One character over the limit. The valid Hour comes before it in the list, so one bad value
    // is enough to refuse the write.
    const std::u16string tooLong(kMaxValueNameChars + 1, u'x');
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              clock.WriteEntry(ClockEntryKind::Alarm, u"1",
                               {{u"Hour", REG_DWORD, DwordData(7)}, {tooLong, REG_DWORD, DwordData(1)}}));
    EXPECT_EQ(Changed(kClockAlarmRoot), 0xDEADu);
    // No write has succeeded yet, so 0xDEAD afterwards also shows that the failed deletion did not
    // create the counter.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, clock.DeleteEntry(ClockEntryKind::Alarm, u"9"));
    EXPECT_EQ(Changed(kClockAlarmRoot), 0xDEADu);
}

TEST_F(ClockAppTest, EntriesShowTheTableValuesInTheTablesOrder) {
    // Minute is given before Name, and Unknown is not in the table, so the order and number of
    // values read back cannot come from the write itself.
    ASSERT_EQ(ERROR_SUCCESS, clock.WriteEntry(ClockEntryKind::Alarm, u"3",
                                              {{u"Minute", REG_DWORD, DwordData(30)},
                                               {u"Unknown", REG_DWORD, DwordData(1)},
                                               {u"Name", REG_SZ, StringData(u"Wake")}}));
    ASSERT_EQ(ERROR_SUCCESS, clock.WriteEntry(ClockEntryKind::Alarm, u"1", {{u"Use", REG_DWORD, DwordData(0)}}));
    const std::vector<ClockApp::Entry> entries = clock.Entries(ClockEntryKind::Alarm);
    ASSERT_EQ(entries.size(), 2u);
    std::vector<std::u16string> names;
    for (const ClockApp::Entry& entry : entries) names.push_back(entry.name);
    std::vector<std::u16string> listed;
    ASSERT_TRUE(registry.ListKey(HKEY_CURRENT_USER, kClockAlarmRoot, nullptr, &listed));
    // The entries must come in the order the registry lists the subkeys, whatever that is; the
    // test fixes no order of its own.
    EXPECT_EQ(names, listed);
    // Entry 3 is therefore picked by name: at index 0 if it is listed first, otherwise at 1.
    const ClockApp::Entry& three = entries[names[0] == u"3" ? 0 : 1];
    // Three values were written and two are shown, as Unknown is left out.
    ASSERT_EQ(three.values.size(), 2u);
    EXPECT_EQ(three.values[0].name, u"Name");
    EXPECT_EQ(three.values[0].data, StringData(u"Wake"));
    EXPECT_EQ(three.values[1].name, u"Minute");
    // The alarms do not show up under the other kind, and a kind with nothing written gives an
    // empty list.
    EXPECT_TRUE(clock.Entries(ClockEntryKind::MemorialDay).empty());
}

}  // namespace
}  // namespace handset::testing
