#include "MDayJudge.h"

namespace qvsimcheck {

namespace {

// A date whose fields may lie out of range, carried into the larger units by
// plain calendar arithmetic (day 0 is the last day of the month before).
CivilDate Carried(int year, int month, int day) {
    const int64_t index = static_cast<int64_t>(year) * 12 + (month - 1);
    const int64_t wholeYear = (index >= 0 ? index : index - 11) / 12;
    const int carriedMonth = static_cast<int>(index - wholeYear * 12) + 1;
    return CivilFromDays(DaysFromCivil(static_cast<int>(wholeYear), carriedMonth, 1) + (day - 1));
}

// The occurrence after a marked date, which need not be one of the entry's
// own: one period on, carried, and kept only when it falls on the entry's day
// (a monthly entry looks one month further, a yearly 29 February up to four
// years), as the stepping rules say.
std::optional<CivilDate> StepFromMark(const MDayRule& rule, const CivilDate& mark) {
    if (rule.period == 2) return Carried(mark.year, mark.month, mark.day + 7);
    if (rule.period == 1) {
        for (int ahead = 1; ahead <= 2; ++ahead) {
            const CivilDate t = Carried(mark.year, mark.month + ahead, mark.day);
            if (t.day == rule.day) return t;
        }
        return std::nullopt;
    }
    const int tries = (rule.month == 2 && rule.day == 29) ? 4 : 1;
    for (int ahead = 1; ahead <= tries; ++ahead) {
        const CivilDate t = Carried(mark.year + ahead, mark.month, mark.day);
        if (t.month == rule.month && t.day == rule.day) return t;
    }
    return std::nullopt;
}

}  // namespace

NotifiedMark ReadNotifiedMark(uint32_t value) {
    NotifiedMark mark;
    const int year = static_cast<int>(value >> 16);
    const int month = static_cast<int>((value >> 8) & 0xFF);
    const int day = static_cast<int>(value & 0xFF);
    if (year == 0) {
        mark.kind = day == 0 ? NotifiedMark::Fresh : NotifiedMark::Armed;
        return mark;
    }
    // Years the rules of the entries themselves allow, and a day of a month.
    if (year < 1700 || year > 9000 || month < 1 || month > 12 || day < 1 || day > 31) {
        mark.kind = NotifiedMark::Unfollowed;
        return mark;
    }
    mark.kind = NotifiedMark::After;
    mark.date = {year, month, day};
    return mark;
}

std::optional<MDayRule> RuleBesideMark(const std::map<std::string, WrittenValue>& values, NotifiedMark* mark) {
    *mark = NotifiedMark{};
    const auto written = values.find("LastNotified");
    if (written != values.end()) {
        if (!written->second.isNumber) return std::nullopt;
        *mark = ReadNotifiedMark(written->second.number);
    }
    if (mark->kind == NotifiedMark::Unfollowed) return std::nullopt;
    return RuleOf(values);
}

uint32_t PackedMark(const CivilDate& occurrence) {
    return static_cast<uint32_t>(occurrence.year) << 16 | static_cast<uint32_t>(occurrence.month) << 8 |
           static_cast<uint32_t>(occurrence.day);
}

std::optional<CivilDate> FirstToNotify(const MDayRule& rule, const NotifiedMark& mark, LocalMs minute,
                                       std::optional<CivilDate>* handled) {
    const CivilDate first{rule.year, rule.month, rule.day};
    switch (mark.kind) {
    case NotifiedMark::Armed: return first;
    case NotifiedMark::After: return StepFromMark(rule, mark.date);
    case NotifiedMark::Unfollowed: return std::nullopt;
    case NotifiedMark::Fresh: break;
    }
    // Seen for the first time: every occurrence whose notice has gone is
    // passed over.
    std::optional<CivilDate> occurrence = first;
    for (int guard = 0; occurrence && NoticeOf(rule, *occurrence) < minute && guard < 200000; ++guard) {
        *handled = occurrence;
        occurrence = NextOccurrence(rule, *occurrence);
    }
    return occurrence;
}

int NoticesGivenAt(const MDayRule& rule, std::optional<CivilDate>* next, LocalMs minute,
                   std::optional<CivilDate>* handled) {
    int given = 0;
    while (*next && NoticeOf(rule, **next) <= minute) {
        ++given;
        *handled = *next;
        *next = NextOccurrence(rule, **next);
        for (int guard = 0; *next && NoticeOf(rule, **next) < minute && guard < 200000; ++guard) {
            *handled = *next;
            *next = NextOccurrence(rule, **next);
        }
    }
    return given;
}

std::string NoticeTimes(const std::vector<LocalMs>& times) {
    std::string text;
    for (size_t i = 0; i < times.size();) {
        size_t same = 1;
        while (i + same < times.size() && times[i + same] == times[i]) ++same;
        text.append(" ").append(FormatStamp(times[i]));
        if (same > 1) text.append(" (x").append(std::to_string(same)).append(")");
        i += same;
    }
    return text;
}

}  // namespace qvsimcheck
