// A busy phone's life as a qvsim script, for the benchmarks: six alarms a
// day, each snoozed with its soft key, silenced by a key when it rings again
// (which snoozes it too) and dismissed at its third ring, and a call a day.
// The alert ids are counted here as the service hands them out (one per
// fire, a snoozed alert keeping its own), so every command finds its bubble.
#pragma once

#include <string>

namespace qvbench {

class BusyPhoneScript {
public:
    // The lines that set up the alarms and start the service, on the morning of 2026-01-05.
    std::string Setup();
    // One year of days from the day after the last one written (365 days).
    std::string NextYear();
    // One day.
    std::string NextDay();

private:
    int m_dayIndex = 0;      // days written so far
    unsigned m_alertSeq = 0;  // alert ids handed out so far
};

}  // namespace qvbench
