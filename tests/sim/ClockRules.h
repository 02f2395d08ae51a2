// The alarm and memorial-day rules as the oracle knows them, in its own
// words. An alarm rings at its hour and minute (a weekly one only on the
// weekdays of its mask), and can ring up to five minutes late, never more;
// its snooze brings it back at a fixed interval at most five times. A
// memorial day has a first date, a period (year, month, week) and a lead of
// days; each occurrence is noticed once, at its date less the lead, at the
// entry's hour and minute, and occurrences whose notice had gone when the entry
// was first seen are never noticed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CivilTime.h"

namespace qvsimcheck {

// One registry value as the script wrote it.
struct WrittenValue {
    bool isNumber = false;
    uint32_t number = 0;
    std::string text;
};

// An alarm's values, as far as they decide when it rings.
// The values as written (a change to any of them drops a snoozed alert).
struct AlarmTiming {
    uint32_t use = 1;
    uint32_t repeat = 0;
    uint32_t mask = 0;
    int hour = 0;
    int minute = 0;
    uint32_t snooze = 1;
    bool on() const { return use != 0; }
    bool weekly() const { return repeat != 0; }
    bool operator==(const AlarmTiming&) const = default;
};

// What an alarm's timing was from a moment on (the script's elapsed time):
// gone, known, or not known.
struct TimingSince {
    LocalMs since;
    enum { Gone, Known, Unknown } state;
    AlarmTiming timing;
};

// The timing of an alarm whose values are all of the Clock's own kinds and in
// range; none when the oracle cannot say exactly (a value missing, odd, out of range).
std::optional<AlarmTiming> TimingOf(const std::map<std::string, WrittenValue>& values);
// Whether the alarm may ring at local time t: on, on a weekday its mask
// allows (weekly), and t within the five minutes after its minute.
bool MayRingAt(const AlarmTiming& timing, LocalMs t);
// Whether the alarm is due exactly at minute boundary t.
bool DueAtMinute(const AlarmTiming& timing, LocalMs t);
// Minutes by which t is past the alarm's minute, folded into -720..720.
int MinutesPast(const AlarmTiming& timing, LocalMs t);
// Seconds between the showings of a snoozed alert; none when it has no snooze.
std::optional<int64_t> SnoozeSeconds(uint32_t code);
// The first minute after t at which some on alarm is due, looking eight days ahead.
std::optional<LocalMs> NextDueMinute(const AlarmTiming& timing, LocalMs t);

struct MDayRule {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    uint32_t notify = 0;
    uint32_t period = 0;  // 0 yearly, 1 monthly, 2 weekly
};

std::optional<MDayRule> RuleOf(const std::map<std::string, WrittenValue>& values);
int LeadDays(uint32_t notify);
// The occurrence after date, or none when the entry has no further one.
std::optional<CivilDate> NextOccurrence(const MDayRule& rule, const CivilDate& date);
LocalMs NoticeOf(const MDayRule& rule, const CivilDate& occurrence);

}  // namespace qvsimcheck
