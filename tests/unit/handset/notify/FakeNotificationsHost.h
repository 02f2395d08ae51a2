// A stand-in for the rest of the handset, for the notification store's
// tests: a test sets the clock and says whether a program calls; it reads
// back the event lines, the last error, the programs started and the named
// events set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notify/NotificationsHost.h"

namespace handset::testing {

struct StartedNotification {
    std::u16string path;
    std::u16string cmdLine;
    bool operator==(const StartedNotification&) const = default;
};

class FakeNotificationsHost : public NotificationsHost {
public:
    void Event(const std::string& what) override { events.push_back(what); }
    void SetLastError(DWORD error) override { lastError = error; }
    bool CalledByProgram() override { return byProgram; }
    WallMs LocalNow() override { return now; }
    uint64_t Tick() override { return tick; }
    void StartProgram(const std::u16string& path, const std::u16string& cmdLine) override {
        started.push_back(StartedNotification{path, cmdLine});
    }
    void SetNamedEvent(const std::u16string& name) override { namedEvents.push_back(name); }

    // Lets ms pass on both clocks.
    void Pass(int64_t ms) {
        now += ms;
        tick += static_cast<uint64_t>(ms);
    }

    WallMs now = WallFromParts(2026, 1, 5, 9, 0, 0);
    uint64_t tick = 1000;
    bool byProgram = true;

    std::vector<std::string> events;
    DWORD lastError = 0;
    std::vector<StartedNotification> started;
    std::vector<std::u16string> namedEvents;
};

}  // namespace handset::testing
