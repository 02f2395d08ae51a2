/*
 * Turns the registry values a script wrote into alarm timings and memorial-day rules, and works
 * out when each is due. TimingOf and RuleOf give none when a required value is missing, or one is
 * of the wrong kind or out of range, so the functions that take their results can rely on the
 * hour, minute and date. NextDueMinute searches with DueAtMinute, and MayRingAt measures with
 * MinutesPast; for memorial days, NextOccurrence steps from date to date and NoticeOf gives the
 * moment of notice.
 */
#include "ClockRules.h"

namespace qvsimcheck {

namespace {

// A value as a number, when it is one; nullopt when missing; false in ok when odd.
std::optional<uint32_t> NumberOf(const std::map<std::string, WrittenValue>& values, const char* name, bool* ok) {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    // A missing value leaves ok alone, so the caller may use a default; one of another type clears
    // it and sinks the whole entry.
    if (!it->second.isNumber) {
        *ok = false;
        return std::nullopt;
    }
    return it->second.number;
}

}  // namespace

std::optional<AlarmTiming> TimingOf(const std::map<std::string, WrittenValue>& values) {
    bool ok = true;
    const auto hour = NumberOf(values, "Hour", &ok);
    const auto minute = NumberOf(values, "Minute", &ok);
    const auto use = NumberOf(values, "Use", &ok);
    const auto repeat = NumberOf(values, "Repeat", &ok);
    const auto mask = NumberOf(values, "RepeatMask", &ok);
    const auto snooze = NumberOf(values, "Snooze", &ok);
    if (!ok || !hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    AlarmTiming timing;
    timing.hour = static_cast<int>(*hour);
    timing.minute = static_cast<int>(*minute);
    timing.use = use.value_or(1);
    timing.repeat = repeat.value_or(0);
    timing.mask = mask.value_or(0);
    timing.snooze = snooze.value_or(1);
    return timing;
}

int MinutesPast(const AlarmTiming& timing, LocalMs t) {
    int past = MinuteOfDay(t) - (timing.hour * 60 + timing.minute);
    // Folds across midnight: an alarm at 23:58 seen at 00:01 gives 1 - 1438 = -1437, which becomes
    // 3 minutes past.
    if (past > 720) past -= 1440;
    if (past < -720) past += 1440;
    return past;
}

bool MayRingAt(const AlarmTiming& timing, LocalMs t) {
    if (!timing.on()) return false;
    if (timing.weekly() && (timing.mask & (1u << WeekdayOf(t))) == 0) return false;
    const int past = MinutesPast(timing, t);
    return past >= 0 && past <= 5;
}

bool DueAtMinute(const AlarmTiming& timing, LocalMs t) {
    if (!timing.on() || MinuteOfDay(t) != timing.hour * 60 + timing.minute) return false;
    return !timing.weekly() || (timing.mask & (1u << WeekdayOf(t))) != 0;
}

std::optional<LocalMs> NextDueMinute(const AlarmTiming& timing, LocalMs t) {
    // Starts at the minute after t's own, so an alarm due in the current minute is found only at
    // its next turn. Eight days cover a full week for a weekly alarm; a mask with none of bits 0
    // to 6 finds nothing.
    for (LocalMs m = FloorToMinute(t) + kMinute; m <= FloorToMinute(t) + 8 * kDay; m += kMinute)
        if (DueAtMinute(timing, m)) return m;
    return std::nullopt;
}

std::optional<int64_t> SnoozeSeconds(uint32_t code) {
    switch (code) {
    case 0: return std::nullopt;
    case 1: return 60;
    case 2: return 180;
    case 3: return 300;
    case 4: return 420;
    case 5: return 600;
    // An unknown code gives 0, to be kept apart from none, the answer for an alarm without snooze.
    default: return 0;
    }
}

std::optional<MDayRule> RuleOf(const std::map<std::string, WrittenValue>& values) {
    bool ok = true;
    const auto year = NumberOf(values, "Year", &ok);
    const auto month = NumberOf(values, "Month", &ok);
    const auto day = NumberOf(values, "Day", &ok);
    const auto hour = NumberOf(values, "Hour", &ok);
    const auto minute = NumberOf(values, "Minute", &ok);
    const auto notify = NumberOf(values, "Notify", &ok);
    const auto period = NumberOf(values, "Repeat", &ok);
    if (!ok || !year || !month || !day || !hour || !minute) return std::nullopt;
    if (*year < 1700 || *year > 9000 || *month > 12 || *hour > 23 || *minute > 59) return std::nullopt;
    // Also refuses month 0 and a day the month lacks; a day too big for int turns negative in the
    // cast and fails the lower bound.
    if (!IsValidDate(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day))) return std::nullopt;
    if (period.value_or(0) > 2) return std::nullopt;
    MDayRule rule;
    rule.year = static_cast<int>(*year);
    rule.month = static_cast<int>(*month);
    rule.day = static_cast<int>(*day);
    rule.hour = static_cast<int>(*hour);
    rule.minute = static_cast<int>(*minute);
    rule.notify = notify.value_or(0);
    rule.period = period.value_or(0);
    return rule;
}

int LeadDays(uint32_t notify) {
    switch (notify) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 7;
    default: return 0;
    }
}

std::optional<CivilDate> NextOccurrence(const MDayRule& rule, const CivilDate& date) {
    if (rule.period == 2) return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + 7);
    if (rule.period == 1) {
        // The next month that has the entry's day, looking two months on.
        for (int ahead = 1; ahead <= 2; ++ahead) {
            // Counting in months lets December roll over: one ahead of December 2026 is 24324,
            // which gives year 2027 and month 1. Two steps are enough, because no two neighbouring
            // months both lack a day: from 31 January, February is skipped and 31 March returned.
            const int index = date.year * 12 + (date.month - 1) + ahead;
            const int year = index / 12, month = index % 12 + 1;
            if (rule.day <= DaysInMonth(year, month)) return CivilDate{year, month, rule.day};
        }
        return std::nullopt;
    }
    // Yearly: the next year with that date; a 29 February waits up to four years.
    const int tries = (rule.month == 2 && rule.day == 29) ? 4 : 1;
    // Four tries can still find nothing: from 29 February 2096 the fourth is 2100, which is not a
    // leap year.
    for (int ahead = 1; ahead <= tries; ++ahead)
        if (IsValidDate(date.year + ahead, rule.month, rule.day)) return CivilDate{date.year + ahead, rule.month, rule.day};
    return std::nullopt;
}

LocalMs NoticeOf(const MDayRule& rule, const CivilDate& occurrence) {
    // The lead comes off the day count, so it crosses month ends: notify 2 for 2 March 2026 gives
    // 27 February at the rule's hour and minute.
    return (DaysFromCivil(occurrence.year, occurrence.month, occurrence.day) - LeadDays(rule.notify)) * kDay +
           rule.hour * kHour + rule.minute * kMinute;
}

}  // namespace qvsimcheck
