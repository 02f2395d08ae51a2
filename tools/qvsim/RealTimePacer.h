// Paces the handset's clock against the wall clock: each look says how many
// whole milliseconds of handset time the wall time since the last look is
// worth at the chosen rate (1 = real time, 60 = a minute a second, 0 =
// paused), carrying what falls below a millisecond on to the next look. Its
// caller hands those milliseconds to the handset, so the phone keeps step
// with the wall however often it looks. `--realtime` waits with it
// (Session), the prompt and the realtime pipe (ReadlineInput, RealtimeInput)
// let time run with it while they wait for a line, and `--serve`'s
// PageController runs the page's pace with it. It never sleeps and reads the
// wall only through the clock it is given, so tests drive it by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace qvsim {

class RealTimePacer {
public:
    using WallClock = std::function<std::chrono::steady_clock::time_point()>;

    // longestLook: the wall time one look counts at most, so that a look
    // that comes late (a long command, a slow machine) is not made up for
    // with an ever longer run; zero counts all of it. Counting starts now.
    explicit RealTimePacer(unsigned rate = 1, std::chrono::milliseconds longestLook = {},
                           WallClock wallClock = std::chrono::steady_clock::now);

    // The handset milliseconds owed for the wall time since the last look;
    // they count as given from here on.
    uint64_t Take();
    // The wall time gone by until now is owed nothing: counting starts again.
    void RestartNow();
    // From now on at that rate; what was owed below a millisecond is dropped.
    void SetRate(unsigned rate);

private:
    WallClock m_wallClock;
    std::chrono::steady_clock::duration m_longestLook;
    unsigned m_rate;
    std::chrono::steady_clock::time_point m_lastLook;
    std::chrono::steady_clock::duration m_owed{};   // handset time not yet given, under a millisecond
};

}  // namespace qvsim
