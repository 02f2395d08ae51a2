// The alarm list as the Clock's settings make it: numbering and order of the
// subkeys, the defaults of missing values, the readers' refusal of malformed
// values, the removal of a dismissed alarm, the default tone, and the list's
// sharing rule between the scheduler and the notifier threads.
#include <gtest/gtest.h>

#include <optional>

#include "support/SharedLog.h"
#include "unit/service/catalogue/CatalogueFixture.h"

namespace {

using qvtest::CatalogueFixture;
using qvtest::DwordData;
using qvtest::kAlarmRoot;
using qvtest::StringData;

class AlarmSettingsTest : public CatalogueFixture {};

// Holds plain copies of two fields, so a test can compare them after the lock is released and the
// list has changed.
struct LoadedAlarm {
    DWORD id;
    DWORD hour;
};

// Empties the list first, so the result comes from the registry as it stands now and not from an
// earlier load. The lock is taken after Load() and held while the records are copied. The tests
// call this inside RunInService.
std::vector<LoadedAlarm> LoadList() {
    AlarmSettingList& list = *GetAlarmSettingList();
    list.Clear();
    list.Load();
    std::vector<LoadedAlarm> loaded;
    CAlarmListLock lock(list);
    for (DWORD i = 0; i < list.GetCount(); ++i) loaded.push_back({list.GetAt(i)->m_dwID, list.GetAt(i)->m_dwHour});
    return loaded;
}

TEST_F(AlarmSettingsTest, SubkeysAreNumberedByTheirNamesAndSortedAsUnsigned) {
    // Hour tells which subkey a record was read from.
    const std::pair<const char*, DWORD> subkeys[] = {{"20", 20}, {"3", 3}, {"100", 100}, {"-1", 1},
                                                     {"abc", 99}, {"07", 70}, {"7", 7}};
    // For "-1", "abc" and "07" the hour differs from the number, which shows where each record
    // came from. Seven subkeys give six records: "abc" drops out, and "07" becomes number 7, whose
    // values are then read from "7", so hour 7 appears twice and 70 never. "-1" becomes 0xFFFFFFFF
    // and comes last; a signed comparison would put it first.
    for (const auto& [name, hour] : subkeys) SetDword(kAlarmRoot, name, u"Hour", hour);
    std::vector<LoadedAlarm> loaded;
    RunInService([&] { loaded = LoadList(); });

    // "abc" is number 0 and there is no subkey 0; "07" is read from "7".
    const std::vector<std::pair<DWORD, DWORD>> expected = {{3, 3}, {7, 7}, {7, 7}, {20, 20}, {100, 100},
                                                           {0xFFFFFFFF, 1}};
    // Stops the test on a wrong size, because the loop below indexes the loaded list by the
    // expected length.
    ASSERT_EQ(loaded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(loaded[i].id, expected[i].first) << i;
        EXPECT_EQ(loaded[i].hour, expected[i].second) << i;
    }
}

// Each case loads a list holding only 3, adds subkey 5, and reloads under faults. The resulting
// numbers tell what happened: {3} is the old list kept, {3, 5} is a full new read, and {5} is a
// new read that left out the alarm whose key was not found.
TEST_F(AlarmSettingsTest, ReloadKeepsTheListWhenTheReadFails) {
    struct Fault {
        const char* call;
        unsigned count;
        std::optional<uint32_t> error;  // none: the call's usual refusal
    };
    // A refused call fails the whole reload, with one exception: a refused open of the root is
    // made good by creating it. A value that is missing or too long costs only that value, so its
    // alarm stays in the list.
    const struct {
        const char* what;
        std::vector<Fault> faults;
        std::vector<DWORD> ids;  // the list after the reload
        LONG result;
    } cases[] = {
        {"enumeration refused", {{"RegEnumKeyExW", 1, {}}}, {3}, ERROR_ACCESS_DENIED},
        {"root open refused, created", {{"RegOpenKeyExW", 1, {}}}, {3, 5}, ERROR_SUCCESS},
        {"root neither opened nor created", {{"RegOpenKeyExW", 1, {}}, {"RegCreateKeyExW", 1, {}}}, {3},
         ERROR_ACCESS_DENIED},
        // The second open is the first alarm's subkey.
        {"an alarm's subkey refused", {{"RegOpenKeyExW", 2, {}}}, {3}, ERROR_ACCESS_DENIED},
        {"an alarm's subkey not found", {{"RegOpenKeyExW", 2, ERROR_FILE_NOT_FOUND}}, {5}, ERROR_SUCCESS},
        {"an alarm's value refused", {{"RegQueryValueExW", 1, {}}}, {3}, ERROR_ACCESS_DENIED},
        {"an alarm's value not found", {{"RegQueryValueExW", 1, ERROR_FILE_NOT_FOUND}}, {3, 5}, ERROR_SUCCESS},
        {"an alarm's value too long", {{"RegQueryValueExW", 1, ERROR_MORE_DATA}}, {3, 5}, ERROR_SUCCESS},
        {"nothing fails", {}, {3, 5}, ERROR_SUCCESS},
    };
    // Subkey 3 is written once and serves every case, while 5 is added and deleted within each
    // one.
    SetDword(kAlarmRoot, "3", u"Hour", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DWORD> ids;
        // No case expects -1, so a result left unset cannot pass.
        LONG result = -1;
        RunInService([&] {
            AlarmSettingList& list = *GetAlarmSettingList();
            list.Clear();
            list.Load();
            // Written between Load() and Reload(), so 5 can enter the list only through the
            // reload.
            SetDword(kAlarmRoot, "5", u"Hour", 5);
            // Armed after the first Load(), so that the faults fall on the registry calls of
            // Reload() and not on the setup.
            for (const Fault& fault : c.faults) hs.faults().Arm(fault.call, fault.count, fault.error);
            result = list.Reload();
            // Drops any fault that was not used up, which would otherwise hit the first load of
            // the next case.
            hs.faults().Clear();
            CAlarmListLock lock(list);
            for (DWORD i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetAt(i)->m_dwID);
            list.Clear();
        });
        // Without this the next case would already find 5 in its first load, and a kept list would
        // look like a fresh one.
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot + u"\\5");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(AlarmSettingsTest, MissingRootIsCreatedAndGivesAnEmptyList) {
    size_t count = 99;
    RunInService([&] { count = LoadList().size(); });
    EXPECT_EQ(count, 0u);
    std::vector<std::string> shown;
    // The key can be shown only if it exists, and nothing in this test wrote it, so the load
    // itself must have created it.
    EXPECT_TRUE(hs.registry().ShowKey(HKEY_CURRENT_USER, kAlarmRoot, &shown));
}

TEST_F(AlarmSettingsTest, MissingValuesTakeTheirDefaults) {
    // Sets the clock that alarm 5 has to pick up. Alarm 4 stores 7:30, well away from 14:25, so a
    // stored time and a defaulted one cannot be confused.
    At(2026, 3, 2, 14, 25);
    SetDword(kAlarmRoot, "4", u"Hour", 7);
    SetDword(kAlarmRoot, "4", u"Minute", 30);
    SetDword(kAlarmRoot, "5", u"Vibrate", 1);  // neither hour nor minute
    // Whole records are copied out under the lock, because the checks run after RunInService has
    // returned.
    std::vector<AlarmSetting> loaded;
    RunInService([&] {
        LoadList();
        CAlarmListLock lock(*GetAlarmSettingList());
        for (DWORD i = 0; i < GetAlarmSettingList()->GetCount(); ++i) loaded.push_back(*GetAlarmSettingList()->GetAt(i));
    });
    ASSERT_EQ(loaded.size(), 2u);
    const AlarmSetting& a = loaded[0];
    EXPECT_EQ(a.m_dwID, 4u);
    EXPECT_EQ(a.m_strName, u"Alarm");
    EXPECT_EQ(a.m_dwUse, 1u);
    EXPECT_EQ(a.m_dwRepeat, 0u);
    EXPECT_EQ(a.m_dwRepeatMask, 0u);
    EXPECT_EQ(a.m_dwSnooze, 1u);
    EXPECT_EQ(a.m_dwSoundProfile, 0u);
    EXPECT_EQ(a.m_dwRadioChannel, 8750u);
    EXPECT_EQ(a.m_dwVibrate, 0u);
    EXPECT_EQ(a.m_strRingToneName, u"");
    // The same path that GetDefaultAlarmTone() gives when no operator code is stored; the space
    // before the extension belongs to the name.
    EXPECT_EQ(a.m_strRingTonePath, u"\\Windows\\Harnova Tune .mp3");
    EXPECT_EQ(a.m_dwHour, 7u);
    EXPECT_EQ(a.m_dwMinute, 30u);
    EXPECT_EQ(loaded[1].m_dwHour, 14u);  // the moment of loading
    EXPECT_EQ(loaded[1].m_dwMinute, 25u);
    EXPECT_EQ(loaded[1].m_dwVibrate, 1u);
}

TEST_F(AlarmSettingsTest, MalformedValuesKeepTheDefault) {
    // The data of "Wake" is 8 bytes of text and a 2-byte NUL. Cutting 2 bytes leaves the text
    // unterminated, and adding one byte to the full data gives 11, which is not a whole number of
    // characters.
    std::vector<BYTE> noNul = StringData(u"Wake");
    noNul.resize(noNul.size() - 2);
    std::vector<BYTE> odd = StringData(u"Wake");
    odd.push_back(0);
    // Joins two terminated strings into one value, "ab", NUL, "cd", NUL. The reader is expected to
    // stop at the first NUL and give "ab".
    std::vector<BYTE> embedded = StringData(u"ab");
    const std::vector<BYTE> tail = StringData(u"cd");
    embedded.insert(embedded.end(), tail.begin(), tail.end());
    // The longest name accepted: 259 characters and the NUL make 260. The row with 260 characters
    // needs 261 and falls back to the default.
    const std::u16string longest(259, u'x');
    struct Case {
        const char* what;
        const char16_t* value;
        DWORD type;
        std::vector<BYTE> data;
        std::u16string name;  // the expected m_strName
        DWORD use;            // the expected m_dwUse
    } cases[] = {
        {"Use as text", u"Use", REG_SZ, StringData(u"0"), u"Alarm", 1},
        {"Use of 2 bytes", u"Use", REG_DWORD, {0, 0}, u"Alarm", 1},
        {"Use of 8 bytes", u"Use", REG_DWORD, std::vector<BYTE>(8, 0), u"Alarm", 1},
        {"Use as binary", u"Use", REG_BINARY, DwordData(0), u"Alarm", 1},
        {"Use 0", u"Use", REG_DWORD, DwordData(0), u"Alarm", 0},
        {"Name of 260 characters", u"Name", REG_SZ, StringData(std::u16string(260, u'x')), u"Alarm", 1},
        {"Name of 259 characters", u"Name", REG_SZ, StringData(longest), longest, 1},
        {"Name without NUL", u"Name", REG_SZ, noNul, u"Alarm", 1},
        {"Name of odd size", u"Name", REG_SZ, odd, u"Alarm", 1},
        {"Name as a number", u"Name", REG_DWORD, DwordData(5), u"Alarm", 1},
        {"Name of no bytes", u"Name", REG_SZ, {}, u"", 1},
        {"Name expandable, literal", u"Name", REG_EXPAND_SZ, StringData(u"%HOME%\\x"), u"%HOME%\\x", 1},
        {"Name with a NUL inside", u"Name", REG_SZ, embedded, u"ab", 1},
    };
    for (const Case& c : cases) {
        // Removes the whole root, so that a value stored by the previous row cannot pass for this
        // row's result.
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot);
        SetValue(kAlarmRoot, "1", c.value, c.type, c.data);
        Alarm("2", 6, 0);  // a well-formed neighbour still loads
        std::vector<AlarmSetting> loaded;
        RunInService([&] {
            LoadList();
            CAlarmListLock lock(*GetAlarmSettingList());
            for (DWORD i = 0; i < GetAlarmSettingList()->GetCount(); ++i)
                loaded.push_back(*GetAlarmSettingList()->GetAt(i));
        });
        // Both records must be there before they are indexed; a malformed value must not cost the
        // alarm its place in the list.
        ASSERT_EQ(loaded.size(), 2u) << c.what;
        EXPECT_EQ(loaded[0].m_strName, c.name) << c.what;
        EXPECT_EQ(loaded[0].m_dwUse, c.use) << c.what;
        EXPECT_EQ(loaded[1].m_dwHour, 6u) << c.what;
    }
}

TEST_F(AlarmSettingsTest, OperatorCodeChoosesTheDefaultTone) {
    const std::u16string phone = u"System\\State\\Harnova\\Phone";
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        DWORD code;
        std::u16string tone;
    } cases[] = {
        {"operator 18", REG_DWORD, DwordData(18), 18, u"\\Windows\\Alarm_128.mp3"},
        {"operator 2", REG_DWORD, DwordData(2), 2, u"\\Windows\\Harnova Tune .mp3"},
        {"operator 0", REG_DWORD, DwordData(0), 0, u"\\Windows\\Harnova Tune .mp3"},
        {"operator as text", REG_SZ, StringData(u"18"), 0, u"\\Windows\\Harnova Tune .mp3"},
        {"no operator", REG_NONE, {}, 0, u"\\Windows\\Harnova Tune .mp3"},
    };
    for (const Case& c : cases) {
        // The row without an operator writes nothing, so the value left by the row before it has
        // to go first.
        hs.registry().DeleteValue(HKEY_LOCAL_MACHINE, phone, u"CSC_Operator");
        // REG_NONE in the table marks the row that stores no value at all.
        if (c.type != REG_NONE) {
            ASSERT_EQ(ERROR_SUCCESS, hs.registry().SetValue(HKEY_LOCAL_MACHINE, phone, u"CSC_Operator", c.type, c.data));
        }
        DWORD code = 99;
        std::u16string tone, alarmTone;
        RunInService([&] {
            // Reads the code, the tone chosen from it and the path a newly constructed alarm
            // starts with, so the constructor is shown to follow the same choice. Text stored as
            // "18" counts as code 0.
            code = GetOperatorCode();
            tone = GetDefaultAlarmTone();
            alarmTone = AlarmSetting().m_strRingTonePath;
        });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(tone, c.tone) << c.what;
        EXPECT_EQ(alarmTone, c.tone) << c.what;
    }
}

TEST_F(AlarmSettingsTest, RemoveDeletesTheKeyCountsTheChangeAndDropsTheRecord) {
    Alarm("5", 7, 0);
    Alarm("6", 8, 0);
    Alarm("9", 9, 0);
    // Each flag starts as the opposite of what is expected, so a call that never ran would fail
    // its check.
    bool removed = false, removedAgain = true, removedGone = true, removedRefused = true;
    std::vector<LoadedAlarm> after;
    RunInService([&] {
        LoadList();
        AlarmSettingList& list = *GetAlarmSettingList();
        removed = list.Remove(5);
        // The record went with the first call, so this one returns false without trying to delete
        // a key, and logs nothing.
        removedAgain = list.Remove(5);
        hs.registry().DeleteKey(HKEY_CURRENT_USER, kAlarmRoot + u"\\6");  // gone behind the list's back
        removedGone = list.Remove(6);
        // Armed just before the call, so the refusal meets the deletion of 9. Its key and its
        // record both stay.
        hs.faults().Arm("RegDeleteKeyW", 1);
        removedRefused = list.Remove(9);
        CAlarmListLock lock(list);
        for (DWORD i = 0; i < list.GetCount(); ++i) after.push_back({list.GetAt(i)->m_dwID, list.GetAt(i)->m_dwHour});
    });
    EXPECT_TRUE(removed);
    EXPECT_FALSE(removedAgain);
    EXPECT_FALSE(removedGone);
    EXPECT_FALSE(removedRefused);
    EXPECT_FALSE(HasValue(kAlarmRoot + u"\\5", u"Hour"));
    EXPECT_TRUE(HasValue(kAlarmRoot + u"\\9", u"Hour"));
    EXPECT_EQ(Dword(kAlarmRoot, u"Changed"), 1);  // missing counted as 0; failures do not count
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, 6u);
    EXPECT_EQ(after[1].id, 9u);
    // The failure line carries its own line break; the second one is the
    // access fault.
    EXPECT_EQ(CountLines("[QV][A/D] _DeleteRegRec() failed : 2"), 1u) << Output();
    EXPECT_EQ(CountLines("[QV][A/D] _DeleteRegRec() failed : 5"), 1u) << Output();
    EXPECT_EQ(CountLines("_DeleteRegRec"), 2u);  // nothing for the number not in the list
    // A line break inside the message and the one that ends the log line leave an empty line after
    // each failure. The bound keeps lines[i + 1] within the output.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].find("_DeleteRegRec") != std::string::npos) {
            EXPECT_EQ(lines[i + 1], "") << Output();
        }
    }
    EXPECT_TRUE(HasLine("@ 2026-01-05 09:00:00 delete HKCU\\Software\\Harnova\\Clock\\Alarm\\5")) << Output();
}

TEST_F(AlarmSettingsTest, ChangedCounterWrapsAround) {
    // The counter is an unsigned 32-bit value, so one more deletion takes 0xFFFFFFFF to 0.
    SetDword(kAlarmRoot, "", u"Changed", 0xFFFFFFFF);
    Alarm("5", 7, 0);
    RunInService([&] {
        LoadList();
        GetAlarmSettingList()->Remove(5);
    });
    EXPECT_EQ(Dword(kAlarmRoot, u"Changed"), 0);
}

// The notifier's removal of a dismissed alarm meets an evaluation that is
// using the records (here held across a wait, as preemption could hold it on
// the phone): the removal waits until the evaluation has let go, and the
// evaluation sees every record intact meanwhile.
TEST_F(AlarmSettingsTest, RemovalWaitsUntilAnEvaluationLetsGoOfTheList) {
    Alarm("3", 7, 0);
    Alarm("5", 7, 0);
    Alarm("8", 7, 0);
    // Both threads write to this log, and the order of its entries is what the test checks.
    qvtest::SharedLog<std::string> log;
    RunInService([&] {
        LoadList();
        AlarmSettingList& list = *GetAlarmSettingList();
        // The thread function captures nothing, so it can be passed as a plain function pointer;
        // what it needs comes through this struct. The struct is a local, and stays valid because
        // the thread is waited for before the scope ends.
        struct Notifier {
            qvtest::SharedLog<std::string>* log;
        } notifier{&log};
        // Declared outside the locked block, since the wait must come after the lock is released.
        // Waiting inside it would never end, as Remove() needs the lock to finish.
        HANDLE thread = nullptr;
        {
            CAlarmListLock lock(list);
            // Count and first record are taken before the sleep, so a removal that slipped through
            // would show as a missing number or a moved record.
            const DWORD count = list.GetCount();
            AlarmSetting* first = list.GetAt(0);
            thread = CreateThread(
                nullptr, 0,
                [](LPVOID p) -> DWORD {
                    auto* n = static_cast<Notifier*>(p);
                    n->log->Add("remove 5");
                    const bool removed = GetAlarmSettingList()->Remove(5);
                    n->log->Add(removed ? "removed" : "not removed");
                    return 0;
                },
                &notifier, 0, nullptr);
            Sleep(1000);  // the notifier runs meanwhile
            std::string seen = "evaluation sees";
            for (DWORD i = 0; i < count; ++i) {
                const AlarmSetting* setting = list.GetAt(i);
                seen += ' ';
                seen += setting != nullptr ? std::to_string(setting->m_dwID) : std::string("gone");
            }
            // Logged while the lock is still held, which puts both entries ahead of "removed".
            log.Add(seen);
            log.Add(first == list.GetAt(0) ? "first record intact" : "first record moved");
        }
        // Ensures the removal is complete and logged before the remaining records are listed.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        std::string left = "left";
        CAlarmListLock lock(list);
        for (DWORD i = 0; i < list.GetCount(); ++i) {
            left += ' ';
            left += std::to_string(list.GetAt(i)->m_dwID);
        }
        log.Add(left);
    });
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"remove 5", "evaluation sees 3 5 8", "first record intact",
                                                       "removed", "left 3 8"}));
}

}  // namespace
