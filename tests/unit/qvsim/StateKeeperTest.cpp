// qvsim --state: a phone set up in one run and used in the next, the clock
// across the time it was off, files that are refused and left alone, and
// saving on every change when the clock runs with the wall clock.
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "StateKeeper.h"
#include "kernel/Calendar.h"
#include "kernel/Scheduler.h"
#include "registry/ControllerRegistry.h"
#include "support/RunProgram.h"
#include "text/TextLines.h"

namespace qvsim {
namespace {

const handset::WallMs kHostStart = handset::WallFromParts(2026, 12, 22, 10, 0, 0);

class StateKeeperTest : public ::testing::Test {
protected:
    // A keeper of the fixture's file, loaded and started on a fresh phone,
    // that counts the saves it begins.
    struct CountedRun {
        CountedRun(const std::string& path, bool realtime, const handset::WallMs* hostNow)
            : session(out), keeper(path, realtime) {
            keeper.SetHostClock([hostNow] { return *hostNow; });
            keeper.SetSaveHook([this](handset::SaveStep step) {
                saves += step == handset::SaveStep::Create;
                return true;
            });
            std::string error;
            EXPECT_TRUE(keeper.Load(&error)) << error;
            keeper.Start(session.handset());
        }
        std::ostringstream out;
        Session session;
        StateKeeper keeper;
        int saves = 0;
    };

    struct Played {
        int status;
        std::string output;
    };

    // One qvsim --state run: load, start (restore and boot), the script, the save at the end.
    Played Run(const std::string& script, bool realtime = false) {
        StateKeeper keeper(path, realtime);
        keeper.SetHostClock([this] { return hostNow; });
        std::string error;
        std::ostringstream out;
        if (!keeper.Load(&error)) {
            Session session(out);
            keeper.Start(session.handset());   // does nothing after a refusal
            std::string ignored;
            EXPECT_FALSE(keeper.Save(&ignored));   // a refused file is never written
            EXPECT_EQ("", out.str());
            return {kExitBadCommand, error};
        }
        Session session(out);
        keeper.Start(session.handset());
        std::istringstream in(script);
        const int status = session.Run(in);
        EXPECT_TRUE(keeper.Save(&error)) << error;
        return {status, out.str()};
    }

    std::string File() const {
        std::string bytes, error;
        return handset::ReadWholeFile(path, &bytes, &error) ? bytes : "(missing)";
    }

    void Write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

    const qvtest::TempFolder folder;
    const std::string path = folder.path() + "/phone.state";
    handset::WallMs hostNow = kHostStart;
};

const char kSetAlarm[] =
    "time 2026-01-05 08:00\n"
    "alarm 1 Name=Wake Hour=8 Minute=30 Use=1\n";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(StateKeeperTest, AnAlarmSetInOneRunRingsInTheNext) {
    ASSERT_EQ(kExitOk, Run(kSetAlarm).status);
    const Played second = Run("wait 29m\nexpect no OnFireAlarm\nwait 1m\nexpect \"OnFireAlarm: Wake 1\"\n");
    EXPECT_EQ(kExitOk, second.status) << second.output;
    // In a script run the clock stands where the last run left it, whatever the host's clock did.
    EXPECT_EQ("@ 2026-01-05 08:00:00 start 100 \"\"", FirstLine(second.output));
}

TEST_F(StateKeeperTest, TwoSavesOfTheSamePhoneReadTheSame) {
    ASSERT_EQ(kExitOk, Run(kSetAlarm).status);
    const std::string first = File();
    // The next run starts the service again, which sets its notifications
    // anew under new handles; what is saved still reads as before.
    const Played second = Run("");
    ASSERT_EQ(kExitOk, second.status) << second.output;
    EXPECT_NE(std::string::npos, second.output.find("notify set 0x00a00014")) << second.output;
    EXPECT_EQ(first, File());
}

TEST_F(StateKeeperTest, ANotificationThatFellDueWhileOffRunsAtPowerOn) {
    ASSERT_EQ(kExitOk, Run(kSetAlarm, true).status);
    EXPECT_NE(std::string::npos, File().find("arguments \"AppArgTimer:268435456\""));
    // Off for 45 minutes: on the wall clock the phone's time went on too, and the
    // alarm timer set for 08:30 runs first, before the service starts as at boot.
    hostNow += 45 * handset::kMsPerMinute;
    const Played second = Run("notifications\n", true);
    EXPECT_EQ("@ 2026-01-05 08:45:00 start 100 \"AppArgTimer:268435456\"", FirstLine(second.output));
    EXPECT_NE(std::string::npos, second.output.find("@ 2026-01-05 08:45:00 start 101 \"\""));
    EXPECT_NE(std::string::npos, second.output.find("time 2026-01-06 08:30:00"));   // re-armed for tomorrow
}

TEST_F(StateKeeperTest, TheFormatReadsBackAsItWasWritten) {
    std::vector<handset::UserNotifications::Record> records(2);
    records[0].handle = 0x00a00010;
    records[0].type = CNT_PERIOD;
    records[0].event = 0;
    records[0].application = u"\\Windows\\Quorvale.exe";
    records[0].start = {2026, 1, 1, 5, 8, 30, 0, 0};
    records[0].end = {2026, 1, 1, 5, 9, 0, 0, 7};
    records[0].hasUser = true;
    records[0].userFlags = 0x31;
    records[0].userMaxSound = 260;
    records[0].userTitle = u"Say \"hi\"\\";
    records[0].userText = u"two\nlines\tand \x01 \xD800 lone, \U0001F600 pair";
    records[1].handle = 0x00a00020;
    records[1].type = CNT_EVENT;
    records[1].event = NOTIFICATION_EVENT_TZ_CHANGE;
    records[1].application = u"\\\\.\\Notifications\\NamedEvents\\E";
    records[1].hasArguments = true;
    records[1].arguments = u"";
    std::string first, second, error;
    {
        std::ostringstream out;
        Session session(out);
        session.handset().notifications().Restore(records);
        session.handset().registry().SetValue(HKEY_LOCAL_MACHINE, u"A\\B", u"v", 0x99, {1, 2, 3});
        session.handset().UserSetZone(-150);
        ASSERT_TRUE(handset::FormatHandsetState(session.handset(), {handset::WallFromParts(2027, 3, 4, 5, 6, 7, 89), -150, kHostStart}, &first, &error));
    }
    handset::HandsetState state;
    handset::TextError textError;
    ASSERT_TRUE(handset::ParseHandsetState(first, &state, &textError)) << textError.line << ": " << textError.message;
    {
        std::ostringstream out;
        Session session(out);
        handset::RestoreHandsetState(session.handset(), state);
        EXPECT_EQ("2027-03-04 05:06:07", handset::FormatWall(session.handset().LocalNow()));
        const auto restored = session.handset().notifications().Records();
        ASSERT_EQ(2u, restored.size());
        EXPECT_EQ(records[0].userText, restored[0].userText);
        EXPECT_EQ(records[0].end.wMilliseconds, restored[0].end.wMilliseconds);
        EXPECT_TRUE(restored[1].hasArguments);
        ASSERT_TRUE(handset::FormatHandsetState(session.handset(), state.clock, &second, &error));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(std::string::npos, first.find("zone -02:30\n"));
    EXPECT_NE(std::string::npos, first.find("user-text \"two\\nlines\\tand \\u0001 \\ud800 lone, \U0001F600 pair\"\n"));
}

TEST_F(StateKeeperTest, DamagedForeignAndNewerFilesAreRefusedAndLeftAlone) {
    ASSERT_EQ(kExitOk, Run(kSetAlarm).status);
    const std::string good = File();
    const auto replace = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const size_t registryLine = [&good] {
        size_t line = 1;
        for (size_t i = 0; i < good.find("[registry]"); ++i) line += good[i] == '\n';
        return line;
    }();
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "1: empty file, not a handset state"},
        {"Windows Registry Editor Version 5.00\n", "1: not a Quorvale handset state file: want \"Quorvale handset state 1\" on the first line"},
        {replace("state 1", "state 2"), "1: state format version 2 is newer than this qvsim reads (1)"},
        {replace("state 1", "state one"), "1: bad format version in \"one\""},
        {good.substr(0, good.size() / 2), ""},   // cut short: see below
        {replace("[end]\n", ""), std::to_string(std::count(good.begin(), good.end(), '\n') - 1) +
                                     ": the file ends before its [end] line: it was cut short"},
        {good + "more\n", std::to_string(std::count(good.begin(), good.end(), '\n') + 1) + ": text after the [end] line"},
        {replace("zone +00:00", "zone +15:00"), "6: bad zone hours in \"zone +15:00\""},
        {replace("local 2026-01-05 08:00:00.000", "local 2026-02-30 08:00:00.000"), "5: no such day in \"local 2026-02-30 08:00:00.000\""},
        {replace("host ", "hostname "), "7: unknown clock line \"hostname\": want local, zone or host"},
        {replace("type time", "type alarm"), std::to_string(registryLine - 7) + ": bad type \"alarm\": want time, period or event"},
        {replace("[notification 0x00a00008]", "[notification 0x00a00004]"), "17: the handle is given twice"},
        {replace("\"Hour\"=dword:00000008", "\"Hour\"=dword:8h"),
         std::to_string(registryLine + 16) + ": bad dword \"8h\": want up to 8 hex digits, as dword:0000000a"},
        {std::string("\xFF\xFEQ\0", 4), "1: not a Quorvale handset state file: want \"Quorvale handset state 1\" on the first line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        Write(c.text);
        const Played played = Run("reg set HKCU\\X v dword 1\n");
        EXPECT_EQ(kExitBadCommand, played.status);
        if (!c.error.empty()) {
            EXPECT_EQ(path + ":" + c.error, played.output);
        } else {
            EXPECT_EQ(0u, played.output.rfind(path + ":", 0)) << played.output;
        }
        EXPECT_EQ(c.text, File());   // never overwritten
    }
    ::unlink(path.c_str());
    ASSERT_EQ(0, ::mkdir(path.c_str(), 0755));
    EXPECT_EQ(path + ": not a regular file", Run("").output);
}

TEST_F(StateKeeperTest, ASecondRunOnTheSameFileIsRefusedUntilTheFirstEnds) {
    ASSERT_EQ(kExitOk, Run(kSetAlarm).status);
    const std::string saved = File();
    std::string error;
    {
        StateKeeper first(path, false);
        ASSERT_TRUE(first.Load(&error)) << error;
        StateKeeper second(path, false);
        EXPECT_FALSE(second.Load(&error));
        EXPECT_EQ(path + ": in use by another qvsim run", error);
        std::string ignored;
        EXPECT_FALSE(second.Save(&ignored));   // the refused run never writes
        EXPECT_EQ(saved, File());
        EXPECT_TRUE(first.Load(&error)) << error;   // the holder may read again
        // The same file reached through a link is the same phone.
        const std::string link = path + ".link";
        ASSERT_EQ(0, ::symlink(path.c_str(), link.c_str()));
        StateKeeper throughLink(link, false);
        EXPECT_FALSE(throughLink.Load(&error));
        EXPECT_NE(std::string::npos, error.find("in use by another qvsim run")) << error;
    }
    // The first run has ended: its lock went with it.
    StateKeeper next(path, false);
    EXPECT_TRUE(next.Load(&error)) << error;
    // A file in a folder that does not exist cannot be kept at all; said at the start.
    StateKeeper nowhere(path + ".missing/phone.state", false);
    EXPECT_FALSE(nowhere.Load(&error));
    EXPECT_EQ(path + ".missing/phone.state.lock: cannot open the lock: No such file or directory", error);
}

TEST_F(StateKeeperTest, OnTheWallClockEveryChangeIsSavedAsItHappens) {
    CountedRun run(path, true, &hostNow);
    Session& session = run.session;
    StateKeeper& keeper = run.keeper;
    const int& saves = run.saves;
    std::string error;
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(0, saves);
    EXPECT_EQ("(missing)", File());
    session.handset().registry().SetDword(HKEY_CURRENT_USER, u"Software\\X", u"v", 1);
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(1, saves);
    EXPECT_NE(std::string::npos, File().find("\"v\"=dword:00000001"));
    // Both clocks move on together: nothing to save; the phone's clock set apart: saved.
    hostNow += 60000;
    session.handset().RunFor(60000);
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(1, saves);
    session.handset().UserSetLocalTime(session.handset().LocalNow() + handset::kMsPerHour);
    session.handset().RunUntilIdle();
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(2, saves);
    // A clock that runs faster than the host's (a page's pace) is saved once a second at most.
    session.handset().RunFor(10 * handset::kMsPerMinute);
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(2, saves);
    hostNow += 1000;
    EXPECT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(3, saves);

    // A phone that changes at every step (a script's lines, a page's fastest
    // pace) is written once a second, each time with the newest change, and
    // what a step held back is saved by a later one or by the save at the end.
    handset::ControllerRegistry& registry = session.handset().registry();
    const auto step = [&](DWORD n, handset::WallMs hostMs) {
        hostNow += hostMs;
        registry.SetDword(HKEY_CURRENT_USER, u"Software\\Fast", u"step", n);
        EXPECT_TRUE(keeper.SaveWhenDue(&error)) << error;
    };
    for (DWORD n = 1; n <= 100; ++n) step(n, 20);   // two seconds of 20 ms steps
    EXPECT_EQ(5, saves);
    EXPECT_NE(std::string::npos, File().find("\"step\"=dword:00000064")) << "the newest change";
    step(101, 0);
    hostNow += StateKeeper::kSaveIntervalMs - 1;
    EXPECT_TRUE(keeper.SaveWhenDue(&error));
    EXPECT_EQ(5, saves);
    hostNow += 1;
    EXPECT_TRUE(keeper.SaveWhenDue(&error));
    EXPECT_EQ(6, saves);
    EXPECT_NE(std::string::npos, File().find("\"step\"=dword:00000065")) << "held back, saved a step later";
    step(102, 0);
    ASSERT_TRUE(keeper.Save(&error)) << error;
    EXPECT_NE(std::string::npos, File().find("\"step\"=dword:00000066")) << "held back, saved at the end";
}

// The keeper looks at the whole state only when a change count or the zone
// moved; every kind of change moves one, so none goes unsaved.
TEST_F(StateKeeperTest, EveryKindOfChangeIsSeenAndSaved) {
    CountedRun run(path, false, &hostNow);
    Session& session = run.session;
    StateKeeper& keeper = run.keeper;
    const int& saves = run.saves;
    std::string error;
    ASSERT_TRUE(keeper.Save(&error)) << error;
    handset::ControllerRegistry& registry = session.handset().registry();
    const struct {
        const char* what;
        std::function<void()> change;
        const char* saved;     // in the file after the change
        const char* gone;      // no longer in it (null: nothing checked)
    } changes[] = {
        {"a value", [&] { registry.SetDword(HKEY_CURRENT_USER, u"Software\\K", u"v", 1); }, "\"v\"=dword:00000001", nullptr},
        {"the value changed", [&] { registry.SetDword(HKEY_CURRENT_USER, u"Software\\K", u"v", 2); }, "\"v\"=dword:00000002", nullptr},
        {"a key alone", [&] { registry.CreateKey(HKEY_LOCAL_MACHINE, u"Empty\\Key"); }, "[HKEY_LOCAL_MACHINE\\Empty\\Key]", nullptr},
        {"a value deleted", [&] { registry.DeleteValue(HKEY_CURRENT_USER, u"Software\\K", u"v"); }, "[HKEY_CURRENT_USER\\Software\\K]", "\"v\"="},
        {"a key deleted", [&] { registry.DeleteKey(HKEY_LOCAL_MACHINE, u"Empty"); }, "[registry]", "Empty\\Key"},
        {"the zone, and the notifications set again", [&] { session.handset().UserSetZone(120); session.handset().RunUntilIdle(); }, "zone +02:00", nullptr},
        {"the zone alone", [&] { session.handset().scheduler().SetZoneOffsetMinutes(180); }, "zone +03:00", nullptr},
    };
    int expected = saves;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(keeper.SaveIfChanged(&error)) << error;
        EXPECT_EQ(++expected, saves);
        EXPECT_NE(std::string::npos, File().find(c.saved)) << File();
        if (c.gone) {
            EXPECT_EQ(std::string::npos, File().find(c.gone));
        }
        // Nothing more changed: nothing more saved.
        ASSERT_TRUE(keeper.SaveIfChanged(&error)) << error;
        EXPECT_EQ(expected, saves);
    }
    // The same value written again is no change.
    registry.SetDword(HKEY_CURRENT_USER, u"Software\\K", u"w", 5);
    ASSERT_TRUE(keeper.SaveIfChanged(&error));
    const int afterW = saves;
    registry.SetDword(HKEY_CURRENT_USER, u"Software\\K", u"w", 5);
    ASSERT_TRUE(keeper.SaveIfChanged(&error));
    EXPECT_EQ(afterW, saves);
}

}  // namespace
}  // namespace qvsim
