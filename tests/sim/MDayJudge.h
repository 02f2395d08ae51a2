// The oracle's rules for where a memorial day's notices have got and which
// notices one evaluation gives, in its own words. "LastNotified" names the
// last occurrence notified or passed over (year << 16 | month << 8 | day), or
// says the first occurrence is armed (a value below 65536 with a day), or is
// 0 for an entry never looked at. An evaluation gives the next occurrence's
// notice once it has come, however many periods late; the occurrences whose
// notices have gone as well are passed over without a notice, so a long gap
// costs one late notice and the next notice comes on time. Used by the oracle
// (Oracle.cpp) for every memorial day it follows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "ClockRules.h"

namespace qvsimcheck {

struct NotifiedMark {
    enum Kind {
        Fresh,       // 0: occurrences whose notice has gone are passed over
        Armed,       // the first occurrence is notified however late
        After,       // the occurrence after `date` is the next to notify
        Unfollowed,  // a date the oracle does not follow
    } kind = Fresh;
    CivilDate date;
};

NotifiedMark ReadNotifiedMark(uint32_t value);

// The entry's rule from the Clock's values with "LastNotified" left aside, and
// in mark what that value (if any) says.
std::optional<MDayRule> RuleBesideMark(const std::map<std::string, WrittenValue>& values, NotifiedMark* mark);

// The "LastNotified" value that names an occurrence.
uint32_t PackedMark(const CivilDate& occurrence);

// The occurrence the entry is to notify next when first evaluated at minute
// with this mark; none when it has no occurrence left. handled becomes the
// last occurrence passed over, if any.
std::optional<CivilDate> FirstToNotify(const MDayRule& rule, const NotifiedMark& mark, LocalMs minute,
                                       std::optional<CivilDate>* handled);

// One evaluation at minute: the number of notices it gives (the next
// occurrence's once its notice has come; again for one whose notice is this
// very minute); next moves past every occurrence notified or passed over, and
// handled becomes the last of them.
int NoticesGivenAt(const MDayRule& rule, std::optional<CivilDate>* next, LocalMs minute,
                   std::optional<CivilDate>* handled);

// The times of notices for a report, each after a blank; a run of the same
// time is written once with its count ("... (x229)").
std::string NoticeTimes(const std::vector<LocalMs>& times);

}  // namespace qvsimcheck
