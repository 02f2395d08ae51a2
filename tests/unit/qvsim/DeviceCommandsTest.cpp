// The qvsim commands that play the phone's state and its other applications,
// played as scripts through a Session.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "apps/OtherApps.h"
#include "devices/Devices.h"

namespace {

// Plays scripts of phone and application commands through qvsim sessions, then checks the text a
// run prints, its exit status and the state left in the handset. Refused arguments and registry
// effects are judged by printed output, for which RunScript builds a fresh session per script.
// Effects on applications and files are read from the handset, so there Play runs several scripts
// on one session that the caller keeps, and what an earlier script did still holds in the next.
int Play(qvsim::Session& session, const std::string& script) {
    std::istringstream in(script);
    return session.Run(in);
}

// The stream is declared before the session that writes to it, so it also outlives it. The
// script's exit status goes to *status on every call, so status must not be null.
std::string RunScript(const std::string& script, int* status) {
    std::ostringstream out;
    qvsim::Session session(out);
    std::istringstream in(script);
    *status = session.Run(in);
    return out.str();
}

// The whole output is compared, so a refused command must print its one message and nothing else.
// In "-:1:" the 1 is the script line, counted from one. A missing argument gets the same usage
// text as an unknown one.
TEST(DeviceCommands, BadArgumentsStopTheRun) {
    const struct {
        const char* script;
        const char* output;
    } cases[] = {
        {"call ringing\n", "-:1: usage: call incoming|talking|both|end\n"},
        {"call\n", "-:1: usage: call incoming|talking|both|end\n"},
        {"earphone maybe\n", "-:1: usage: earphone in|out\n"},
        {"mute 1\n", "-:1: usage: mute on|off\n"},
        {"fmradio on\n", "-:1: usage: fmradio playing|stopped|closed\n"},
        {"mediaplayer stopped\n", "-:1: usage: mediaplayer playing|paused|closed\n"},
        {"camera shut\n", "-:1: usage: camera open|closed\n"},
        {"fmregion -1\n", "-:1: bad number \"-1\": want decimal digits or 0x hex\n"},
        {"operator\n", "-:1: usage: operator N\n"},
        {"ringtone\n", "-:1: usage: ringtone SOUND [SCRIPT]\n"},
        {"file x.mp3 good\n", "-:1: usage: file PATH [bad]\n"},
        {"file \"\"\n", "-:1: file: PATH must not be empty\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        int status = 0;
        EXPECT_EQ(c.output, RunScript(c.script, &status));
        EXPECT_EQ(qvsim::kExitBadCommand, status);
    }
}

// The expected lines follow the order of the reg show commands. "call both" gives 536936448, which
// is 0x20010000: two bits set at once. "mute on" stores Mute = 0 and "mute off" stores 1, the
// reverse of what the name suggests. The second ringtone command has no SCRIPT, so "pw3r" from the
// first one stays. After "fmregion none" the last reg show prints no line, yet the run still ends
// with kExitOk.
TEST(DeviceCommands, EachCommandWritesWhatTheServiceReads) {
    int status = 0;
    const std::string output = RunScript(
        "call both\nearphone in\nmute on\nringtone \"*vibrate*\" pw3r\nfmregion 0x2\noperator 18\n"
        "fmradio playing\nmediaplayer paused\n"
        "reg show HKLM\\System\\State\\Phone\nreg show HKLM\\System\\State\\Harnova\\Earjack\n"
        "reg show HKCU\\ControlPanel\\Volume\nreg show HKCU\\ControlPanel\\Sounds\\RingTone0\n"
        "reg show HKLM\\System\\State\\Harnova\\FMRadio\\Preference\nreg show HKLM\\System\\State\\Harnova\\Phone\n"
        "reg show HKLM\\System\\State\\Harnova\\FMRadio\nreg show HKLM\\System\\State\\Harnova\\WMP\n"
        "call end\nmute off\nringtone \\Windows\\Ring.mp3\nfmregion none\n"
        "reg show HKLM\\System\\State\\Phone\nreg show HKCU\\ControlPanel\\Volume\n"
        "reg show HKCU\\ControlPanel\\Sounds\\RingTone0\nreg show HKLM\\System\\State\\Harnova\\FMRadio\\Preference\n",
        &status);
    EXPECT_EQ(qvsim::kExitOk, status);
    EXPECT_EQ("  Status = dword 536936448\n"
              "  EarjackStatus = dword 1\n"
              "  Mute = dword 0\n"
              "  Sound = sz \"*vibrate*\"\n"
              "  Script = sz \"pw3r\"\n"
              "  Region = dword 2\n"
              "  CSC_Operator = dword 18\n"
              "  RadioOn = dword 1\n"
              "  Preference\\\n"
              "  PlayStatus = dword 2\n"
              "  Status = dword 0\n"
              "  Mute = dword 1\n"
              "  Sound = sz \"\\Windows\\Ring.mp3\"\n"
              "  Script = sz \"pw3r\"\n",
              output);
}

TEST(DeviceCommands, ApplicationsAndFilesReachTheHandset) {
    std::ostringstream out;
    qvsim::Session session(out);
    ASSERT_EQ(qvsim::kExitOk, Play(session, "fmradio stopped\nmediaplayer playing\ncamera open\nfile \"\\My Documents\\Song.mp3\" bad\n"));
    handset::OtherApps& apps = session.handset().apps();
    // A stopped radio still counts as open; only "fmradio closed" closes it.
    EXPECT_TRUE(apps.fmRadio().IsOpen());
    EXPECT_TRUE(apps.mediaPlayer().IsOpen());
    EXPECT_TRUE(apps.camera().IsOpen());
    EXPECT_EQ(S_OK, session.handset().devices().soundLibrary().ValidateSound(0, u"*none*", 0, 0));
    // A file declared bad makes ValidateSound return a negative HRESULT. Only the sign is checked,
    // so the exact failure code is free to change.
    EXPECT_LT(session.handset().devices().soundLibrary().ValidateSound(0, u"\\My Documents\\Song.mp3", 0, 0), 0);

    // The same path is declared again without "bad", which must replace the earlier mark, as the
    // S_OK below shows.
    ASSERT_EQ(qvsim::kExitOk, Play(session, "fmradio closed\nmediaplayer closed\ncamera closed\nfile \"\\My Documents\\Song.mp3\"\n"));
    EXPECT_FALSE(apps.fmRadio().IsOpen());
    EXPECT_FALSE(apps.mediaPlayer().IsOpen());
    EXPECT_FALSE(apps.camera().IsOpen());
    EXPECT_EQ(S_OK, session.handset().devices().soundLibrary().ValidateSound(0, u"\\My Documents\\Song.mp3", 0, 0));
    EXPECT_EQ("", out.str());
}

}  // namespace
