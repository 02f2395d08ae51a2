/*
 * Holds a constant table that pairs a command's name with a script line using it, and hands it out
 * as a read-only view. The help code walks the whole table for each command and picks the entries
 * whose name matches, so a command may have several entries. Nothing is built or changed at run
 * time.
 */
#include "CommandExamples.h"

namespace qvsim {

namespace {

// The first text must equal the full name help builds, prefix included: "reg set", not "set". An
// entry whose name matches no row is simply not shown. Entries of one command are printed in the
// order they have here. Backslashes and quotes are escaped for C++, so "HKCU\\System" here is
// HKCU\System in the script.
constexpr CommandExample kExamples[] = {
    {"time", "time 2026-01-05 06:58"},
    {"wait", "wait 5m"},
    {"wait", "wait 1h30m"},
    {"wait", "wait until 07:00:10"},
    {"wait", "wait until 2026-01-06 07:20"},
    {"start", "start AppArgTimer:268435456"},
    {"start", "start AppArgTimeChanged"},
    {"settime", "settime 2026-01-08 08:50"},
    {"setzone", "setzone +02:00"},
    {"boot", "boot"},
    {"notifications", "notifications"},
    {"close", "close QVWND:MainClass QVWND:MainWindow"},
    {"reg set", "reg set HKLM\\System\\State\\Phone Status dword 4"},
    {"reg set", "reg set \"HKCU\\ControlPanel\\Sounds\\RingTone0\" Sound sz \"\\Windows\\Ring.mp3\""},
    {"reg setraw", "reg setraw HKCU\\System\\State\\Shell\\Alarms Next 3 07000000"},
    {"reg delete", "reg delete \"HKCU\\Software\\Harnova\\Clock\\Alarm\\1\""},
    {"reg show", "reg show \"HKCU\\Software\\Harnova\\Clock\\Alarm\\1\""},
    {"reg export", "reg export \"HKCU\\Software\\Harnova\\Clock\" clock.reg"},
    {"reg import", "reg import clock.reg"},
    {"key", "key 0x41"},
    {"key", "key 0x73 system"},
    {"tap", "tap 120 160"},
    {"lock", "lock on"},
    {"power", "power idle"},
    {"alarm", "alarm 1 Hour=7 Minute=0 Snooze=3 Name=\"Wake up\""},
    {"alarm", "alarm 2 Hour=7 Minute=20 Repeat=1 RepeatMask=0x3e \"Sound Profile=2\""},
    {"alarm", "alarm 1 delete"},
    {"mday", "mday 1 Name=\"Wedding anniversary\" Year=2025 Month=1 Day=5 Hour=7 Minute=10 Notify=4"},
    {"mday", "mday 1 delete"},
    {"call", "call incoming"},
    {"earphone", "earphone in"},
    {"mute", "mute on"},
    {"ringtone", "ringtone \"\\Windows\\Ring.mp3\" apw3r"},
    {"ringtone", "ringtone *vibrate*"},
    {"fmradio", "fmradio playing"},
    {"mediaplayer", "mediaplayer paused"},
    {"camera", "camera open"},
    {"fmregion", "fmregion 2"},
    {"operator", "operator 18"},
    {"imeicountry", "imeicountry 32"},
    {"file", "file \"\\My Documents\\Song.mp3\" bad"},
    {"bubbles", "bubbles"},
    {"softkey", "softkey 0x01000001 Snooze"},
    {"dismiss", "dismiss 0x01000001"},
    {"newest", "newest softkey Dismiss"},
    {"newest", "newest dismiss"},
    {"resources", "resources"},
    {"fail", "fail RegOpenKeyExW 2"},
    {"fail", "fail CreateMutexW 1 5"},
    {"fail", "fail new 1 2"},
    {"expect", "expect \"sound stop\""},
    {"expect", "expect no OnFireAlarm"},
    {"say", "say Snooze: the sound stops and the bubble goes"},
    {"now", "now"},
    {"view", "view trace"},
    {"quit", "quit"},
    {"help", "help alarm"},
};

}  // namespace

// The view points straight into kExamples, which lives as long as the program, so callers may keep
// it and no copy is made.
std::span<const CommandExample> CommandExamples() { return kExamples; }

}  // namespace qvsim
