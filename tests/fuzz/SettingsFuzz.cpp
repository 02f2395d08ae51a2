// Fuzz target "settings": the alarm and memorial-day settings as the Clock
// could leave them in the registry, any of it wrong: entries of any name,
// values of any type and size, numbers out of every range, long and odd
// names. The service starts on them at some moment, then time passes over
// several evaluations, the Clock says the settings changed and the clock
// jumps, so the loaders, both evaluations, the next-alarm indicator and the
// alerts all read them. The service must not crash, trip a sanitizer or end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "Handset.h"
#include "Session.h"
#include "apps/ClockApp.h"
#include "registry/ControllerRegistry.h"

namespace {

using qvfuzz::FuzzInput;

const std::u16string kRoots[] = {handset::kClockAlarmRoot, handset::kClockMDayRoot};

const char16_t* const kValueNames[] = {
    u"Name",  u"Use",   u"Repeat", u"RepeatMask", u"Snooze", u"Sound Profile", u"RadioChannel", u"RingToneName",
    u"RingTonePath", u"Hour", u"Minute", u"Vibrate", u"Notify", u"Year", u"Month", u"Day", u"LastNotified",
    u"Changed"};

const char16_t* const kEntryNames[] = {u"1", u"2", u"3", u"-1", u"0", u"2147483647", u"4294967295", u"007",
                                       u"12x", u""};

const DWORD kTypes[] = {REG_DWORD, REG_SZ, REG_BINARY, REG_EXPAND_SZ, REG_MULTI_SZ, 11 /* REG_QWORD */, 0, 77};

// Stops the run with what the phone printed, so that a reproducer explains itself.
void Check(bool ok, const std::ostringstream& out, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "%s\n--- what the phone printed:\n%s", what.c_str(), out.str().c_str());
    std::abort();
}

std::vector<BYTE> ValueData(FuzzInput& in, DWORD type) {
    std::vector<BYTE> data;
    switch (in.Below(4)) {
    case 0: {  // a well-formed number: small, at an edge, or any
        const uint32_t edges[] = {0, 1, 5, 6, 7, 12, 23, 24, 29, 31, 59, 60, 127, 128, 0x7F, 0xFF, 0x7FFFFFFF,
                                  0x80000000, 0xFFFFFFFF};
        const uint32_t value = in.Byte() & 1 ? edges[in.Below(sizeof edges / sizeof edges[0])] : in.Dword();
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(value >> (8 * i)));
        break;
    }
    case 1: {  // text, terminated or not, up to past the 260-character buffers
        std::u16string text = in.Byte() & 1 ? std::u16string(in.Below(2) ? 300 : 259, u'x') : in.Wide(40);
        if (in.Byte() & 1) text.push_back(u'\0');
        for (char16_t c : text) {
            data.push_back(static_cast<BYTE>(c));
            data.push_back(static_cast<BYTE>(c >> 8));
        }
        if (in.Below(4) == 0) data.push_back(0);  // an odd size
        break;
    }
    default: {
        const std::string bytes = in.Bytes(12);
        data.assign(bytes.begin(), bytes.end());
    }
    }
    (void)type;
    return data;
}

void WriteSettings(FuzzInput& in, handset::Handset& phone) {
    const size_t writes = in.Below(24);
    for (size_t w = 0; w < writes && !in.Empty(); ++w) {
        const std::u16string& root = kRoots[in.Below(2)];
        std::u16string entry = kEntryNames[in.Below(sizeof kEntryNames / sizeof kEntryNames[0])];
        if (in.Below(8) == 0) entry = in.Wide(6);
        const std::u16string key = entry.empty() ? root : root + u"\\" + entry;
        std::u16string name = kValueNames[in.Below(sizeof kValueNames / sizeof kValueNames[0])];
        if (in.Below(16) == 0) name = in.Wide(4);
        const DWORD type = in.Below(3) ? (name == u"Name" || name.rfind(u"RingTone", 0) == 0 ? REG_SZ : REG_DWORD)
                                       : kTypes[in.Below(sizeof kTypes / sizeof kTypes[0])];
        phone.registry().SetValue(HKEY_CURRENT_USER, key, name, type, ValueData(in, type));
    }
}

// Plays one line of qvsim script; every line here is well formed.
void Play(qvsim::Session& session, const std::ostringstream& out, const std::string& line) {
    std::istringstream in(line);
    const int status = session.Run(in);
    Check(status == qvsim::kExitOk, out, "\"" + line + "\" ended with status " + std::to_string(status));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::ostringstream out;
    qvsim::Session session(out);
    handset::Handset& phone = session.handset();

    const char* starts[] = {"time 2026-01-05 06:58", "time 2026-02-28 23:59", "time 2024-02-29 08:00",
                            "time 2026-12-31 23:57", "time 2038-01-19 03:14"};
    Play(session, out, starts[in.Below(5)]);
    WriteSettings(in, phone);
    Play(session, out, "boot");
    const char* steps[] = {"wait 3m", "wait 1h", "wait 1d", "alarm 1 Use=1", "mday 1 Notify=1",
                           "settime 2026-03-01 00:00", "setzone +09:00", "softkey 0x1 Snooze", "wait until 07:00"};
    const size_t count = in.Below(6);
    for (size_t i = 0; i < count; ++i) {
        const size_t step = in.Below(sizeof steps / sizeof steps[0]);
        if (step == 7) {
            // A bubble may or may not be up: only a bad command would be a fault.
            std::istringstream line(steps[step]);
            Check(session.Run(line) != qvsim::kExitBadCommand, out, "a bubble's soft key was a bad command");
            continue;
        }
        WriteSettings(in, phone);
        Play(session, out, steps[step]);
    }
    // The service still runs: another start finds its window and hands over.
    Play(session, out, "start AppArgCheckRun");
    Check(out.str().find("Previous instance exists, exit") != std::string::npos, out,
          "the service no longer runs");
    return 0;
}
