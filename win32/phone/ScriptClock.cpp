/*
 * Turns script words into what the phone's clock and Clock application need, leaving the parsing
 * to qvsim and the names and calendar sums to handset.
 */
#include "ScriptClock.h"

#include "Parse.h"
#include "apps/ClockApp.h"
#include "kernel/Calendar.h"
#include "text/Utf.h"

namespace phone {

// Splits at the first blank, so any later blank goes to the time parser; *when is written only on
// success.
bool ParseMoment(const std::string& text, int64_t* when, std::string* error) {
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        *error = "want DATE TIME";
        return false;
    }
    qvsim::ScriptDate date;
    qvsim::ScriptTime time;
    // The date goes first: if it fails, the time is not parsed and *error keeps the date's
    // message.
    if (!qvsim::ParseDate(text.substr(0, blank), &date, error) ||
        !qvsim::ParseTime(text.substr(blank + 1), &time, error))
        return false;
    *when = handset::WallFromParts(date.year, date.month, date.day, time.hour, time.minute, time.second);
    return true;
}

namespace {

handset::ClockEntryKind KindOf(bool memorialDay) {
    return memorialDay ? handset::ClockEntryKind::MemorialDay : handset::ClockEntryKind::Alarm;
}

}  // namespace

std::u16string ClockRoot(bool memorialDay) { return handset::ClockApp::Root(KindOf(memorialDay)); }

// An unknown name returns false with both outputs untouched.
bool FindClockValue(bool memorialDay, const std::string& name, std::u16string* valueName, bool* isText) {
    const handset::ClockValue* value = handset::ClockApp::FindValue(KindOf(memorialDay), name);
    if (value == nullptr) return false;
    *valueName = handset::FromUtf8(value->name);
    *isText = value->isText;
    return true;
}

}  // namespace phone
