// A shrunk reproducer states what must have happened: played as a scenario it
// fails while the fault is there and passes once it is mended. The fault here
// is a phone that turns the alarm "Daily" off behind the oracle's back (a
// wrapper around qvsim that edits the script it plays); the mended phone is
// qvsim itself. A fault that shows only under one schedule gives a
// reproducer that names it and fails under it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Campaign.h"
#include "StepMarker.h"
#include "support/Child.h"

namespace qvsimcheck {
namespace {

// onlyUnder: the fault shows only when qvsim runs under `--schedule` of that seed.
class FaultyPhone {
public:
    explicit FaultyPhone(std::optional<uint64_t> onlyUnder = std::nullopt) {
        m_path = (std::filesystem::temp_directory_path() / ("faulty-qvsim-" + std::to_string(getpid()))).string();
        std::ofstream script(m_path);
        script << "#!/bin/sh\n";
        if (onlyUnder)
            script << "[ \"$1\" = --schedule ] && [ \"$2\" = " << *onlyUnder << " ] || exec \"" << QVSIM_PATH
                   << "\" \"$@\"\nshift 2\n";
        script << "sed 's/Name=Daily$/Name=Daily Use=0/' \"$1\" > \"$1.faulty\"\n"
               << "\"" << QVSIM_PATH << "\" " << (onlyUnder ? "--schedule " + std::to_string(*onlyUnder) + " " : "")
               << "\"$1.faulty\"\n"
               << "status=$?\nrm -f \"$1.faulty\"\nexit $status\n";
        script.close();
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    ~FaultyPhone() { std::filesystem::remove(m_path); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

int Play(const std::string& qvsim, const std::string& scenario, std::optional<uint64_t> schedule = std::nullopt) {
    TempFile file(scenario);
    if (schedule) return RunChild({qvsim, "--schedule", std::to_string(*schedule), file.path()}, 60).exitCode;
    return RunChild({qvsim, file.path()}, 60).exitCode;
}

// A life the fault costs a ring: the alarm "Daily" at 07:30.
std::string DailyLife() {
    return MarkedScript("time 2026-01-05 06:55\nwait 500ms\n",
                                          {"alarm 2 Hour=9 Minute=0 Name=Other", "boot", "wait 10m", "key 0x41",
                                           "newest softkey Dismiss", "alarm 1 Hour=7 Minute=30 Repeat=1 RepeatMask=127 "
                                                                     "Snooze=0 Name=Daily",
                                           "wait 1h", "notifications"});
}

TEST(Reproducer, StatesWhatMustHaveHappenedAndFailsOnlyWhileTheFaultIsThere) {
    const std::string life = DailyLife();
    const FaultyPhone phone;
    const CheckResult failed = CheckScript(phone.path(), life, 60, false);
    ASSERT_FALSE(failed.violations.empty());
    ASSERT_EQ(failed.violations.front().invariant, "ring-missing");

    const std::string reproducer = MakeReproducer(phone.path(), life, "a life by hand", failed.violations, 60);
    EXPECT_NE(reproducer.find("# Invariant: ring-missing\n"), std::string::npos) << reproducer;
    EXPECT_NE(reproducer.find("\nexpect \"OnFireAlarm: Daily 1\"\n"), std::string::npos) << reproducer;
    EXPECT_NE(reproducer.find("fail while the fault is there"), std::string::npos) << reproducer;
    EXPECT_EQ(reproducer.find("key 0x41"), std::string::npos) << "not shrunk:\n" << reproducer;
    EXPECT_EQ(Play(phone.path(), reproducer), 1) << reproducer;
    EXPECT_EQ(Play(QVSIM_PATH, reproducer), 0) << reproducer;
    EXPECT_EQ(ScheduleOfScript(reproducer), std::nullopt) << reproducer;
}

TEST(Reproducer, FoundUnderAScheduleNamesItAndFailsUnderIt) {
    constexpr uint64_t kSeed = 5;
    const FaultyPhone phone(kSeed);
    const CheckResult failed = CheckScript(phone.path(), DailyLife(), 60, false, kSeed);
    ASSERT_FALSE(failed.violations.empty());
    EXPECT_GT(failed.schedule.switchPoints, 0u);
    EXPECT_TRUE(CheckScript(phone.path(), DailyLife(), 60, false).violations.empty());

    const std::string reproducer =
        MakeReproducer(phone.path(), DailyLife(), "a life by hand", failed.violations, 60, kSeed);
    EXPECT_EQ(ScheduleOfScript(reproducer), kSeed) << reproducer;
    EXPECT_NE(reproducer.find("fail while the fault is there"), std::string::npos) << reproducer;
    EXPECT_EQ(reproducer.find("key 0x41"), std::string::npos) << "not shrunk:\n" << reproducer;
    EXPECT_EQ(Play(phone.path(), reproducer, kSeed), 1) << reproducer;
    EXPECT_FALSE(CheckScript(phone.path(), reproducer, 60, false, ScheduleOfScript(reproducer)).violations.empty());
    EXPECT_EQ(Play(QVSIM_PATH, reproducer, kSeed), 0) << reproducer;
}

}  // namespace
}  // namespace qvsimcheck
