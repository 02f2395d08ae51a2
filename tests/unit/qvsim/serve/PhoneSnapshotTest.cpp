// The page's picture of the phone, kept from one look to the next: the
// Clock's settings are read again only when the registry changed and the
// bubbles only when the shell showed or closed one, so a change made any
// way (the Clock, a raw registry write, a deletion, a bubble shown, a soft
// key, a dismissal) must still show at the next look, the kept text must be
// what a first look gives, and a look at a phone that did not change must
// give the same text under the same version.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Session.h"
#include "serve/PhoneSnapshot.h"

namespace qvsim {
namespace {

using nlohmann::json;

class PhoneSnapshotTest : public ::testing::Test {
protected:
    void Play(const std::string& lines) {
        std::istringstream in(lines);
        ASSERT_EQ(kExitOk, session.Run(in)) << out.str();
    }
    // The kept picture, checked against one built afresh.
    json Look() {
        const std::string kept = snapshot.Describe(session.handset(), pace, false);
        PhoneSnapshot fresh;
        EXPECT_EQ(fresh.Describe(session.handset(), pace, false), kept);
        return json::parse(kept);
    }
    static std::vector<std::string> Ids(const json& state) {
        std::vector<std::string> ids;
        for (const json& bubble : state["bubbles"]) ids.push_back(bubble["id"]);
        return ids;
    }

    std::ostringstream out;
    Session session{out};
    PhoneSnapshot snapshot;
    PaceInfo pace;
};

TEST_F(PhoneSnapshotTest, EveryChangeShowsAtTheNextLookAndNoneMeansTheSameVersion) {
    Play("alarm 1 Hour=7 Minute=0 Name=First\n");
    EXPECT_EQ("First", Look()["alarms"][0]["values"]["Name"]);
    const uint64_t first = snapshot.Version();
    const std::string text = snapshot.Describe(session.handset(), pace, false);
    EXPECT_EQ(first, snapshot.Version()) << "nothing changed";

    const struct {
        const char* what;
        const char* lines;
        const char* name;  // the first alarm's Name then; null: no alarm left
    } changes[] = {
        {"the Clock writes", "alarm 1 Name=Second\n", "Second"},
        {"a raw write to the alarm's key", "reg set HKCU\\Software\\Harnova\\Clock\\Alarm\\1 Name sz Third\n", "Third"},
        {"a memorial day beside it", "mday 1 Name=Day Year=2026 Month=2 Day=3\n", "Third"},
        {"the alarm's key deleted", "reg delete HKCU\\Software\\Harnova\\Clock\\Alarm\\1\n", nullptr},
    };
    uint64_t version = snapshot.Version();
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Play(change.lines);
        const json state = Look();
        EXPECT_LT(version, snapshot.Version());
        version = snapshot.Version();
        if (change.name)
            EXPECT_EQ(change.name, state["alarms"][0]["values"]["Name"]);
        else
            EXPECT_TRUE(state["alarms"].empty()) << state["alarms"];
    }
    EXPECT_EQ("Day", Look()["mdays"][0]["values"]["Name"]);

    // A part other than the settings moves the version too, with the settings kept.
    pace.rate = 60;
    const json faster = Look();
    EXPECT_LT(version, snapshot.Version());
    EXPECT_EQ(60, faster["clock"]["rate"]);
    EXPECT_EQ("Day", faster["mdays"][0]["values"]["Name"]);
}

TEST_F(PhoneSnapshotTest, BubblesShownAndClosedShowAtTheNextLook) {
    Play("time 2026-01-05 06:59\n"
         "alarm 1 Hour=7 Minute=0 Name=First Snooze=1\n"
         "alarm 2 Hour=7 Minute=0 Name=Second Snooze=0\n"
         "boot\n");
    EXPECT_TRUE(Look()["bubbles"].empty());
    Play("wait until 07:00:05\n");
    EXPECT_EQ((std::vector<std::string>{"0x01000001", "0x01000002"}), Ids(Look()));
    uint64_t version = snapshot.Version();

    const struct {
        const char* what;
        const char* lines;
        std::vector<std::string> ids;  // the bubbles then, in the order shown
    } changes[] = {
        {"a soft key", "softkey 0x01000001 Snooze\n", {"0x01000002"}},
        {"the snooze brings its bubble back on top", "wait until 07:01:05\n", {"0x01000002", "0x01000001"}},
        {"a dismissal", "dismiss 0x01000002\n", {"0x01000001"}},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Play(change.lines);
        const json state = Look();
        EXPECT_EQ(change.ids, Ids(state));
        EXPECT_LT(version, snapshot.Version());
        version = snapshot.Version();
    }

    // The clock moving leaves the bubbles as they were.
    Play("wait 1s\n");
    const json later = Look();
    EXPECT_LT(version, snapshot.Version());
    EXPECT_EQ((std::vector<std::string>{"0x01000001"}), Ids(later));
    EXPECT_EQ("First", later["bubbles"][0]["text"].get<std::string>().substr(0, 5)) << later["bubbles"][0];
}

}  // namespace
}  // namespace qvsim
