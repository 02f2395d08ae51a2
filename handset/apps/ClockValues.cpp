// The Clock's tables of an entry's values, apart from its writes, so that a
// program that only needs to know the values (the Windows build's phone
// driver) takes them without the handset's registry.
#include "apps/ClockApp.h"

#include "text/AsciiCase.h"

namespace handset {

namespace {

// Text for a reader, not a usable path: the default depends on the operator code, so no single
// file name could stand here.
constexpr const char* kDefaultTone =
    "the default tone, \"\\Windows\\Harnova Tune .mp3\" (\"\\Windows\\Alarm_128.mp3\" under operator 18)";

// Row order matters, since ClockApp::Entries lists an entry's values in it. The defaults are
// display text: string defaults carry their own quotes, and those of Hour and Minute are phrases,
// so a default cannot simply be parsed as a number. In RepeatMask, 0x3e is 2 + 4 + 8 + 16 + 32,
// bits 1 to 5, and 0x41 is 1 + 64, bits 0 and 6.
constexpr ClockValue kAlarmValues[] = {
    {"Name", true, "\"Alarm\"", "the label the alert shows"},
    {"Use", false, "1", "0: the alarm is off and never fires; any other value: on"},
    {"Repeat", false, "0",
     "0: one-shot, rings at its time whatever the weekday and is deleted when dismissed; any other value: weekly, "
     "on the weekdays of RepeatMask"},
    {"RepeatMask", false, "0",
     "the weekdays of a weekly alarm: bit 0 Sunday, bit 1 Monday ... bit 6 Saturday (0x3e: Monday to Friday, "
     "0x41: the weekend); bits 7 to 31 are ignored"},
    {"Snooze", false, "1",
     "snooze interval code: 0 no snooze, 1 60 s, 2 180 s, 3 300 s, 4 420 s, 5 600 s, any other 0 s; a snoozed "
     "alarm comes back at most five times"},
    {"Sound Profile", false, "0", "alert kind: 0 ring-tone file, 1 FM radio, 2 vibration only, 3 system sound"},
    {"RadioChannel", false, "8750", "FM frequency in units of 10 kHz (8750: 87.50 MHz), for Sound Profile 1"},
    {"RingToneName", true, "\"\"", "display name of the tone; carried along, nothing depends on it"},
    {"RingTonePath", true, kDefaultTone, "the sound file played for Sound Profile 0 and 3"},
    {"Hour", false, "the hour at which the alarm is read", "hour of the alarm, 0 to 23"},
    {"Minute", false, "the minute at which the alarm is read", "minute of the alarm, 0 to 59"},
    {"Vibrate", false, "0", "carried along; nothing depends on it (vibration is Sound Profile 2)"},
};

// Names shared with the alarm table can carry other codes: Repeat 0 is yearly here but one-shot
// there, and Sound Profile 1 is vibration here but FM radio there. Look a value up under its own
// kind. LastNotified can hold flags and dates in one DWORD because a date of year 1 or later is at
// least 65536. For 2026-05-17 the sum is 2026 x 65536 + 5 x 256 + 17 = 132777233, or 0x07EA0511.
constexpr ClockValue kMDayValues[] = {
    {"Name", true, "\"Birthday\"", "the label the notice shows"},
    {"Notify", false, "0",
     "notice lead: 0 no notice (the entry is ignored), 1 one day before, 2 three days before, 3 seven days "
     "before, any other value at the occurrence itself"},
    {"Repeat", false, "0", "period: 0 yearly, 1 monthly, 2 weekly"},
    {"Sound Profile", false, "0",
     "alert kind: 0 ring-tone file, 1 vibration only, 2 system sound (not the alarms' numbering)"},
    {"RingToneName", true, "\"\"", "display name of the tone; carried along, nothing depends on it"},
    {"RingTonePath", true, kDefaultTone, "the sound file played for Sound Profile 0 and 2"},
    {"Year", false, "the year at which the entry is read", "year of the first occurrence"},
    {"Month", false, "the month at which the entry is read", "month of the first occurrence, 1 to 12"},
    {"Day", false, "the day at which the entry is read", "day of the month of the first occurrence, 1 to 31"},
    {"Hour", false, "the hour at which the entry is read", "hour of the occurrences and their notices, 0 to 23"},
    {"Minute", false, "the minute at which the entry is read",
     "minute of the occurrences and their notices, 0 to 59"},
    {"Vibrate", false, "0", "carried along; nothing depends on it"},
    {"LastNotified", false, "0",
     "how far the notices have got, written by the service: below 65536 with a low byte of 0, nothing notified "
     "yet; below 65536 otherwise (1), armed: the first occurrence was seen before its notice time and is "
     "notified even when late; 65536 or more, a packed date year x 65536 + month x 256 + day (0x07EA0511 is "
     "2026-05-17): that occurrence was notified or passed over"},
};

}  // namespace

const char16_t* ClockApp::Root(ClockEntryKind kind) {
    return kind == ClockEntryKind::Alarm ? kClockAlarmRoot : kClockMDayRoot;
}

// The span views a table with static storage, so it and pointers into it stay valid for the whole
// run. Its length comes from the array type, so a new row needs no count changed. The two returns
// stay separate because the tables differ in length: a conditional expression would turn both into
// bare pointers and lose the size.
std::span<const ClockValue> ClockApp::Values(ClockEntryKind kind) {
    if (kind == ClockEntryKind::Alarm) return kAlarmValues;
    return kMDayValues;
}

// The loop variable refers to the table row itself, so the returned address outlives the temporary
// span. "repeatmask" finds RepeatMask among the alarm values, while "Year" gives null there
// because only memorial days have it.
const ClockValue* ClockApp::FindValue(ClockEntryKind kind, std::string_view name) {
    for (const ClockValue& value : Values(kind))
        if (EqualsAsciiNoCase(name, value.name)) return &value;
    return nullptr;
}

}  // namespace handset
