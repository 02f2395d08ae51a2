/*
 * Writes from a seed the script of a phone's life: a start time, some alarms and memorial days, a
 * boot, a number of days of events and a quiet end. ScriptBuilder appends the text to m_out and
 * carries its own elapsed and local time along with each command that waits or moves the clock, so
 * that later events can be aimed at the alarms it has written. After the opening lines, commands
 * go through _Step, which puts a numbered marker before each. The choices come from the one m_rng
 * in turn, so a draw added or moved can change the rest of a seed's script.
 */
#include "Generator.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "CivilTime.h"
#include "FaultCalls.h"
#include "FaultJudge.h"
#include "Random.h"
#include "StepMarker.h"

namespace qvsimcheck {

namespace {

const char kAlarmKey[] = "HKCU\\Software\\Harnova\\Clock\\Alarm\\";
const char kMDayKey[] = "HKCU\\Software\\Harnova\\Clock\\Memorial Day\\";

// At the quiet end: answers per soft key, more than the bubbles the alarms and
// memorial days of a life can show at once; and the pause after each round,
// longer than the longest snooze interval (ten minutes).
constexpr int kEndAnswers = 12;
constexpr int64_t kEndPause = 11 * kMinute;

struct PendingDisarm {
    // Counted on the elapsed clock, so settime and setzone do not move the end of a fault.
    int64_t elapsed;
    std::string call;
};

// One script being written: the generator's own idea of the clock (elapsed
// time and local time, which jumps with settime and setzone) and of which
// alarms and memorial days exist, so that its choices fall where they matter.
class ScriptBuilder {
public:
    ScriptBuilder(uint64_t seed, int days) : m_rng(seed), m_seed(seed), m_days(days) {}

    // Meant to run once per builder, since it appends to m_out and starts from zeroed clocks.
    // Alarms and memorial days are written before the boot, so they are already there when the
    // service first starts.
    std::string Build() {
        char head[160];
        std::snprintf(head, sizeof head, "# A phone's life, written by qvsimcheck from seed %llu over %d days.\n",
                      static_cast<unsigned long long>(m_seed), m_days);
        m_out += head;
        m_out += "# Each command follows a marker (HKLM\\QvSim Step) that lines the output up with it.\n";
        const int year = static_cast<int>(m_rng.Between(2026, 2030));
        const int month = static_cast<int>(m_rng.Between(1, 12));
        const int day = static_cast<int>(m_rng.Between(1, DaysInMonth(year, month)));
        const int hour = static_cast<int>(m_rng.Between(5, 7));
        const int minute = static_cast<int>(m_rng.Between(0, 59));
        m_local = MakeLocal(year, month, day, hour, minute);
        char when[64];
        std::snprintf(when, sizeof when, "time %04d-%02d-%02d %02d:%02d\n", year, month, day, hour, minute);
        // The start time and the first wait are written without a marker; numbering begins with
        // the first _Step.
        m_out += when;
        // Commands fall half a second past the second, timers on it: never together.
        m_out += "wait 500ms\n";
        m_local += 500;
        m_elapsed = 500;

        const int initialAlarms = static_cast<int>(m_rng.Between(1, 3));
        // The ids are drawn independently and may coincide, so the script can start with fewer
        // alarms than initialAlarms.
        for (int i = 0; i < initialAlarms; ++i) _WriteNewAlarm(static_cast<int>(m_rng.Between(1, 6)));
        if (m_rng.Percent(60)) _WriteNewMDay(static_cast<int>(m_rng.Between(1, 4)));
        _OtherAppsAtStart();
        _Step("boot");
        // What the handset holds for the freshly booted service: the baseline.
        _Step("resources");
        for (int d = 0; d < m_days; ++d) _Day(d);
        _QuietEnd();
        _Step("notifications");
        return m_out;
    }

private:
    void _Step(const std::string& command) {
        m_out += MarkerLines(++m_step);
        m_out += command + "\n";
    }

    void _WaitUntilElapsed(int64_t target) {
        // Rounds to the nearest whole second: from 500 to 10500 gives 10. Waiting whole seconds
        // only keeps the local clock at half past the second. A target already passed gives 0 or
        // less and writes nothing, as can happen after _SetTime has spent an extra 500 ms.
        const int64_t seconds = (target - m_elapsed + 500) / 1000;
        if (seconds <= 0) return;
        _Step("wait " + std::to_string(seconds) + "s");
        m_elapsed += seconds * 1000;
        m_local += seconds * 1000;
    }

    void _Day(int d) {
        m_out += "# day " + std::to_string(d + 1) + "\n";
        // A day here is 24 hours of elapsed time from the script's start, not a calendar day;
        // settime can move the local date without changing it.
        const int64_t dayStart = static_cast<int64_t>(d) * kDay + 500;
        // Each moment with what falls there: any action; a change of the
        // clock, the zone or the service while a ring's snooze series may be
        // running; or what the person and the phone do while an alert sounds.
        std::vector<std::pair<int64_t, Moment>> times;
        // Some days are quiet: the alarms must keep ringing with nobody touching them.
        const int actions = static_cast<int>(m_rng.Percent(25) ? m_rng.Between(0, 2) : m_rng.Between(6, 16));
        for (int i = 0; i < actions; ++i) times.push_back({dayStart + m_rng.Between(0, 86399) * 1000, Moment::Any});
        // Answers to the alarms that ring today: a little after their minute.
        for (const auto& [id, alarm] : m_alarms) {
            if (!alarm.exists) continue;
            // Aimed with the clock and the alarms as they stand at the start of the day: an alarm
            // written later today gets no moments of its own, and a settime before the ring leaves
            // the moment where it was. Use and the weekday mask are not looked at, so some moments
            // may meet no ring.
            const int64_t ring = m_elapsed + _MsUntilNext(alarm.hour, alarm.minute);
            if (m_rng.Percent(70)) times.push_back({ring + m_rng.Between(2, 400) * 1000, Moment::Any});
            if (m_rng.Percent(35)) times.push_back({ring + m_rng.Between(5, 1800) * 1000, Moment::AcrossSnooze});
            if (m_rng.Percent(45)) times.push_back({ring + m_rng.Between(1, 50) * 1000, Moment::WhileSounding});
        }
        // Pairs sort by time and then by Moment's declared order, so equal times have a fixed
        // order too. The loop needs them in time order, because _WaitUntilElapsed cannot go back.
        std::sort(times.begin(), times.end());
        for (const auto& [at, moment] : times) {
            // A late alarm can put its moments past the day's end; they are dropped, not carried
            // over.
            if (at >= dayStart + kDay) continue;
            _DisarmDueBefore(at);
            _WaitUntilElapsed(at);
            if (moment == Moment::AcrossSnooze)
                _ChangeAcrossSnooze();
            else if (moment == Moment::WhileSounding)
                _WhileSounding();
            else
                _Action(at);
        }
        // Faults that end in the rest of the day are disarmed at their own time, before the
        // closing wait would pass over them.
        _DisarmDueBefore(dayStart + kDay);
        _WaitUntilElapsed(dayStart + kDay);
    }

    // The end of the life: every fault disarmed, every bubble answered, twice,
    // with time enough between for each snoozed alert to come back and for
    // every snooze timer of an answered alert to run out; then what the
    // handset holds is asked again, for the leak check at a quiet moment.
    // Draws nothing from the seed's numbers.
    void _QuietEnd() {
        m_out += "# the quiet end\n";
        // Faults due to end after the last day are disarmed at once, without waiting for their
        // time, so that they do not reach into the answers below.
        for (const PendingDisarm& disarm : m_disarms) _Step("fail " + disarm.call + " 0");
        m_disarms.clear();
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < kEndAnswers; ++i) _Step("newest softkey Dismiss");
            for (int i = 0; i < kEndAnswers; ++i) _Step("newest softkey OK");
            _WaitUntilElapsed(m_elapsed + kEndPause);
        }
        _Step("resources");
    }

    void _DisarmDueBefore(int64_t at) {
        // m_disarms is sorted by elapsed, so looking at the front is enough. The entry is copied
        // because the erase invalidates references into the vector.
        while (!m_disarms.empty() && m_disarms.front().elapsed <= at) {
            const PendingDisarm disarm = m_disarms.front();
            m_disarms.erase(m_disarms.begin());
            _WaitUntilElapsed(disarm.elapsed);
            _Step("fail " + disarm.call + " 0");
        }
    }

    int64_t _MsUntilNext(int hour, int minute) {
        const int64_t today = DayNumber(m_local) * kDay + hour * kHour + minute * kMinute;
        // A minute that has just begun counts as gone: at 07:30:00.5 an alarm at 07:30 is a day
        // less half a second away, one at 07:31 is 59.5 seconds away.
        return today > m_local ? today - m_local : today + kDay - m_local;
    }

    void _Action(int64_t at) {
        (void)at;
        // The number drawn is a position in this list, so the list and the cases must stay in
        // step. The weights are shares of their sum, 94: _Answer with 22 comes up in about 23 of
        // 100 actions.
        switch (m_rng.Weighted({18, 4, 4, 7, 3, 3, 3, 3, 3, 5, 22, 14, 5})) {
        case 0: _AlarmWrite(); break;
        case 1: _AlarmDelete(); break;
        case 2: _AlarmOdd(); break;
        case 3: _MDayWrite(); break;
        case 4: _MDayOther(); break;
        case 5: _SetTime(); break;
        case 6: _SetZone(); break;
        case 7: _Service(); break;
        case 8: _Start(); break;
        case 9: _Fault(); break;
        case 10: _Answer(); break;
        case 11: _User(); break;
        default: _Devices(); break;
        }
    }

    std::string _Name() {
        // Mostly plain names; the others carry markup, quotes and entities, run to 259 or 260
        // characters, are empty, or hold bytes beyond ASCII. Each comes back with its own quotes,
        // ready to follow Name=.
        switch (m_rng.Weighted({60, 6, 5, 5, 4, 4, 4})) {
        case 0: return "\"" + m_rng.Pick<std::string>({"Wake up", "Gym", "Pills", "Bus", "Call mum", "Standup"}) + "\"";
        case 1: return "\"<b>x</b>&\\\"'\"";
        case 2: return "\"a&amp;b</p><p>c\"";
        case 3: return "\"" + std::string(259, 'x') + "\"";
        case 4: return "\"" + std::string(260, 'y') + "\"";
        case 5: return "\"\"";
        // A hex escape swallows any hex digit that follows it. Here the v and the space end the
        // last escape of each run, so a changed text must not put 0-9 or a-f there.
        default: return "\"R\xc3\xa9veil \xe2\x98\x80 <i>\"";
        }
    }

    // An alarm time that falls within the next hours, so that it rings in the run.
    void _SoonTime(int* hour, int* minute) {
        // Seven in ten fall within 4 hours and the rest within 24, counted from the local clock,
        // so a later settime or setzone can bring the time nearer or push it away.
        const LocalMs when = m_local + m_rng.Between(1, m_rng.Percent(70) ? 240 : 1440) * kMinute;
        *hour = MinuteOfDay(when) / 60;
        *minute = MinuteOfDay(when) % 60;
    }

    void _WriteNewAlarm(int id) {
        int hour, minute;
        _SoonTime(&hour, &minute);
        std::string command = "alarm " + std::to_string(id) + " Hour=" + std::to_string(hour) +
                              " Minute=" + std::to_string(minute);
        const bool weekly = m_rng.Percent(50);
        command += std::string(" Repeat=") + (weekly ? (m_rng.Percent(80) ? "1" : "7") : "0");
        if (weekly || m_rng.Percent(20)) {
            // 1 to 127 is any non-empty set of weekdays, bit 0 for Sunday. The odd choices are no
            // weekday, only a bit past Saturday, all seven, and all seven with two bits more.
            const int mask = m_rng.Percent(85) ? static_cast<int>(m_rng.Between(1, 127))
                                               : m_rng.Pick<int>({0, 0x80, 0x7f, 0x1ff});
            command += " RepeatMask=" + std::to_string(mask);
        }
        // Codes 0 to 5 are the ones SnoozeSeconds knows; 6, 9 and 255 fall to its default.
        command += " Snooze=" + std::to_string(m_rng.Percent(90) ? m_rng.Between(0, 5) : m_rng.Pick<int>({6, 9, 255}));
        if (m_rng.Percent(60))
            command += " \"Sound Profile=" + std::to_string(m_rng.Percent(95) ? m_rng.Between(0, 3) : 7) + "\"";
        if (m_rng.Percent(20)) command += " RadioChannel=" + std::to_string(m_rng.Pick<int>({8750, 10105, 9000, 0}));
        if (m_rng.Percent(15))
            command += " RingTonePath=" +
                       m_rng.Pick<std::string>({"\"\\Windows\\Alarm_128.mp3\"", "\"\\My Documents\\missing.mp3\"",
                                                "\"\\Windows\\bad.mp3\"", "\"\""});
        if (m_rng.Percent(10)) command += " Use=0";
        command += " Name=" + _Name();
        _Step(command);
        // Only existence, hour and minute are remembered, for aiming; an alarm written with Use=0
        // is kept like one that is on.
        m_alarms[id] = {true, hour, minute};
    }

    void _AlarmWrite() {
        const int id = static_cast<int>(m_rng.Between(1, 6));
        auto it = m_alarms.find(id);
        // An id never written or since deleted gets a full new alarm, because an edit may carry no
        // hour and minute.
        if (it == m_alarms.end() || !it->second.exists) {
            _WriteNewAlarm(id);
            return;
        }
        std::string command = "alarm " + std::to_string(id);
        const int edits = static_cast<int>(m_rng.Between(1, 3));
        // The same kind may be drawn twice in one command; for the time, m_alarms keeps the last
        // one written.
        for (int i = 0; i < edits; ++i) {
            switch (m_rng.Between(0, 6)) {
            case 0: {
                int hour, minute;
                _SoonTime(&hour, &minute);
                command += " Hour=" + std::to_string(hour) + " Minute=" + std::to_string(minute);
                it->second.hour = hour;
                it->second.minute = minute;
                break;
            }
            case 1: command += " Use=" + std::to_string(m_rng.Percent(50) ? 0 : 1); break;
            case 2: command += " Repeat=" + std::to_string(m_rng.Between(0, 1)); break;
            case 3: command += " RepeatMask=" + std::to_string(m_rng.Between(0, 127)); break;
            case 4: command += " Snooze=" + std::to_string(m_rng.Between(0, 5)); break;
            case 5: command += " \"Sound Profile=" + std::to_string(m_rng.Between(0, 3)) + "\""; break;
            default: command += " Name=" + _Name(); break;
            }
        }
        _Step(command);
    }

    int _ExistingAlarm() {
        std::vector<int> ids;
        for (const auto& [id, alarm] : m_alarms)
            if (alarm.exists) ids.push_back(id);
        // 0 stands for no alarm, which is free because the ids drawn run from 1 to 6.
        return ids.empty() ? 0 : m_rng.Pick(ids);
    }

    void _AlarmDelete() {
        const int id = _ExistingAlarm();
        if (id == 0) return _AlarmWrite();
        _Step("alarm " + std::to_string(id) + " delete");
        m_alarms[id].exists = false;
    }

    // What the Clock never writes: wrong types and sizes, numbers out of range,
    // names that are no plain number, a value taken away.
    void _AlarmOdd() {
        // With no alarm (id 0) the first three cases leave the switch and go on to an oddly named
        // alarm instead. Nothing written here is recorded in m_alarms, so _Day goes on aiming at
        // the time the alarm had before.
        const int id = _ExistingAlarm();
        const std::string key = "\"" + std::string(kAlarmKey) + std::to_string(id) + "\"";
        switch (m_rng.Between(0, 5)) {
        case 0:
            if (id == 0) break;
            _Step("reg setraw " + key + " " +
                  m_rng.Pick<std::string>({"Use 1 3000", "Hour 4 0700", "Minute 4 0000000000000000", "Snooze 3 01000000",
                                           "RepeatMask 2 7f000000", "Name 1 4100", "Name 1 410042"}));
            return;
        case 1:
            if (id == 0) break;
            _Step("reg delete " + key + " " + m_rng.Pick<std::string>({"Hour", "Use", "Snooze", "Name"}));
            return;
        case 2:
            if (id == 0) break;
            _Step("alarm " + std::to_string(id) + " " +
                  m_rng.Pick<std::string>({"Hour=24", "Minute=60", "Hour=4294967295", "Snooze=4294967295",
                                           "RepeatMask=0xFFFFFFFF", "\"Sound Profile=99\"", "RadioChannel=4294967295"}));
            return;
        default:
            break;
        }
        int hour, minute;
        _SoonTime(&hour, &minute);
        const std::string name = m_rng.Pick<std::string>({"053", "-54", "55x", "abc", "4294967353", "\" 56\""});
        if (m_rng.Percent(30)) {
            _Step("alarm " + name + " delete");
            return;
        }
        _Step("alarm " + name + " Hour=" + std::to_string(hour) + " Minute=" + std::to_string(minute) +
              " Snooze=" + std::to_string(m_rng.Between(0, 5)) + " Name=Odd");
    }

    void _WriteNewMDay(int id) {
        const CivilDate today = DateOf(m_local);
        // The wanted date lies 0 to 9 days ahead, so that a notice up to seven days earlier can
        // fall within the run. The branches below then vary the first date.
        const LocalMs occurrence = m_local + m_rng.Between(0, 9) * kDay;
        CivilDate date = DateOf(occurrence);
        int repeat = static_cast<int>(m_rng.Weighted({50, 25, 25}));
        if (m_rng.Percent(3)) repeat = 3;
        if (repeat == 0 && m_rng.Percent(25)) date.year = m_rng.Pick<int>({1980, today.year - 1, 1996});
        if (repeat == 1 && m_rng.Percent(30)) {
            date.day = static_cast<int>(m_rng.Between(29, 31));
            // Keeps the date real: day 31 drawn for February 2027 becomes 28.
            if (!IsValidDate(date.year, date.month, date.day)) date.day = DaysInMonth(date.year, date.month);
        }
        if (repeat == 2 && m_rng.Percent(40)) {
            // Whole weeks back keep the weekday, so the weekly entry still falls on the date
            // chosen above.
            const CivilDate earlier = DateOf(occurrence - 7 * kDay * m_rng.Between(1, 5));
            date = earlier;
        }
        if (repeat == 0 && m_rng.Percent(5)) {
            // A real date, 2024 being a leap year; after it NextOccurrence passes over three years
            // and gives 2028.
            date.month = 2;
            date.day = 29;
            date.year = 2024;
        }
        int hour, minute;
        _SoonTime(&hour, &minute);
        // By LeadDays, 1 to 3 give leads of 1, 3 and 7 days, while 4, 0 and 9 give none.
        const int notify = static_cast<int>(m_rng.Percent(8) ? m_rng.Pick<int>({0, 9}) : m_rng.Between(1, 4));
        std::string command = "mday " + std::to_string(id) + " Name=" + _Name() + " Year=" + std::to_string(date.year) +
                              " Month=" + std::to_string(date.month) + " Day=" + std::to_string(date.day) +
                              " Hour=" + std::to_string(hour) + " Minute=" + std::to_string(minute) +
                              " Notify=" + std::to_string(notify) + " Repeat=" + std::to_string(repeat);
        if (m_rng.Percent(40)) command += " \"Sound Profile=" + std::to_string(m_rng.Between(0, 2)) + "\"";
        _Step(command);
        m_mdays[id] = true;
    }

    void _MDayWrite() {
        const int id = static_cast<int>(m_rng.Between(1, 4));
        // operator[] adds an id not seen yet as false. An entry in place is deleted first, and in
        // seven of ten cases a new one takes its id at once.
        if (m_mdays[id]) {
            _Step("mday " + std::to_string(id) + " delete");
            m_mdays[id] = false;
            if (m_rng.Percent(30)) return;
        }
        _WriteNewMDay(id);
    }

    void _MDayOther() {
        std::vector<int> ids;
        for (const auto& [id, exists] : m_mdays)
            if (exists) ids.push_back(id);
        if (ids.empty()) return _MDayWrite();
        const int id = m_rng.Pick(ids);
        switch (m_rng.Between(0, 4)) {
        case 0: _Step("mday " + std::to_string(id) + " Name=" + _Name()); break;
        case 1: _Step("mday " + std::to_string(id) + " Hour=" + std::to_string(m_rng.Between(0, 23))); break;
        case 2: _Step("mday " + std::to_string(id) + " LastNotified=" + std::to_string(m_rng.Pick<int>({0, 1, 132776974})));
            break;
        case 3:
            _Step("reg setraw \"" + std::string(kMDayKey) + std::to_string(id) + "\" " +
                  m_rng.Pick<std::string>({"LastNotified 1 3100", "Notify 4 01", "Day 4 1f000000", "Month 4 0d000000"}));
            break;
        default:
            // RuleOf refuses Month=13, Day=0, Repeat=3 and Year=0; Day=31 depends on the entry's
            // month, and Notify=0 only means no lead.
            _Step("mday " + std::to_string(id) + " " +
                  m_rng.Pick<std::string>({"Day=31", "Month=13", "Day=0", "Repeat=3", "Notify=0", "Year=0"}));
            break;
        }
    }

    void _SetTime() {
        int64_t delta;
        switch (m_rng.Between(0, 3)) {
        case 0: delta = m_rng.Between(1, 180) * kMinute; break;
        case 1: delta = -m_rng.Between(1, 180) * kMinute; break;
        case 2: delta = m_rng.Between(-2, 2) * kDay + m_rng.Between(-30, 30) * kMinute; break;
        default: delta = m_rng.Between(1, 10) * kMinute; break;
        }
        // Cut to a whole second because the settime text carries nothing smaller: 07:00:00.500
        // plus ten minutes is written as 07:10:00, and m_local must say the same. Elapsed time
        // moves only by the 500 ms wait below.
        const LocalMs target = (m_local + delta) / kSecond * kSecond;
        if (DateOf(target).year < 2001 || DateOf(target).year > 2098) return;
        _Step("settime " + FormatStamp(target));
        m_local = target;
        // Back to half a second past the second.
        _Step("wait 500ms");
        m_local += 500;
        m_elapsed += 500;
    }

    void _SetZone() {
        static const std::vector<int> kZones = {0, 60, -300, 330, 540, -480, 840, -720, 120, 345};
        const int zone = m_rng.Pick(kZones);
        if (zone == m_zone) return;
        char text[16];
        // The zones are in minutes: -300 prints as -05:00 and 345 as +05:45.
        std::snprintf(text, sizeof text, "%c%02d:%02d", zone < 0 ? '-' : '+', std::abs(zone) / 60, std::abs(zone) % 60);
        _Step(std::string("setzone ") + text);
        // The local clock moves by the difference between the zones, 270 minutes from 60 to 330,
        // while elapsed time stands still.
        m_local += static_cast<int64_t>(zone - m_zone) * kMinute;
        m_zone = zone;
    }

    // What moves a pending snooze timer or drops it: the clock set, the zone
    // changed, the service closed, or the system's own time-change starts.
    void _ChangeAcrossSnooze() {
        // _SetTime and _SetZone bring m_local along themselves; closing the window and the two
        // starts leave both of the builder's clocks as they are.
        switch (m_rng.Weighted({45, 25, 15, 15})) {
        case 0: _SetTime(); break;
        case 1: _SetZone(); break;
        case 2: _Step("close QVWND:MainClass QVWND:MainWindow"); break;
        default: _Step(m_rng.Percent(70) ? "start AppArgTimeChanged" : "start AppArgTzChanged"); break;
        }
    }

    // The radio application and the media player playing, an earphone in
    // and a region for the radio, so that alerts meet them from the start.
    void _OtherAppsAtStart() {
        if (m_rng.Percent(30)) _Step("fmradio playing");
        if (m_rng.Percent(30)) _Step("mediaplayer playing");
        if (m_rng.Percent(40)) _Step("earphone in");
        if (m_rng.Percent(40)) _Step("fmregion " + std::to_string(m_rng.Between(0, 2)));
    }

    // What meets an alert while it may sound: a key or tap that counts or
    // does not (a band of the screen, VK_FINAL, a locked device, the camera
    // open), the End key during a call, a call that comes and goes, a power
    // event, the sound muted. Several commands at one moment.
    void _WhileSounding() {
        const std::string tap = "tap " + std::to_string(m_rng.Between(0, 239)) + " ";
        // The neighbours 51 and 52, and 294 and 295, put taps on both sides of an edge. This value
        // and the tap's x are drawn even when the case taken has no tap.
        const std::string edgeY = std::to_string(m_rng.Pick<int>({0, 51, 52, 160, 294, 295, 319}));
        switch (m_rng.Weighted({20, 14, 12, 10, 8, 8, 8, 6})) {
        case 0:
            _Step("key " + m_rng.Pick<std::string>({"0x41", "0x0d", "0x73 system", "0x18 system", "0x72 system", "0x25"}));
            break;
        case 1: _Step(tap + edgeY); break;
        case 2: _Step("power " + m_rng.Pick<std::string>({"idle", "unattended", "on"})); break;
        case 3:
            _Step("call " + m_rng.Pick<std::string>({"incoming", "talking", "both"}));
            if (m_rng.Percent(60)) _Step(m_rng.Percent(70) ? "key 0x73 system" : "key 0x41");
            // Three in ten calls are left on, and a fifth of the locks and open cameras below, so
            // later alerts can meet a phone still in that state.
            if (m_rng.Percent(70)) _Step("call end");
            break;
        case 4:
            _Step("lock on");
            _Step(m_rng.Percent(50) ? "key 0x0d" : tap + "160");
            if (m_rng.Percent(80)) _Step("lock off");
            break;
        case 5:
            _Step("camera open");
            _Step(tap + edgeY);
            if (m_rng.Percent(80)) _Step("camera closed");
            break;
        case 6: _Step(std::string("mute ") + (m_rng.Percent(50) ? "on" : "off")); break;
        default:
            _Step(m_rng.Pick<std::string>({"fmradio playing", "mediaplayer playing", "earphone in", "earphone out"}));
            break;
        }
    }

    void _Service() {
        if (m_rng.Percent(60))
            _Step("close QVWND:MainClass QVWND:MainWindow");
        else
            _Step("boot");
    }

    void _Start() {
        _Step("start " + m_rng.Pick<std::string>({"AppArgCheckRun", "", "AppArgTimer:268435456", "AppArgTimer:805306368",
                                                  "AppArgTimeChanged", "AppArgTzChanged", "AppArgTimer:",
                                                  "AppArgTimer:99999999999", "\"quoted\" words"}));
    }

    void _Fault() {
        const std::string call = m_rng.Pick(FaultCalls());
        // A call still armed is not armed again; otherwise the disarm pending for the older fault
        // would end the newer one early.
        for (const PendingDisarm& pending : m_disarms)
            if (pending.call == call) return;
        // Mostly one failure; some a stretch of up to twenty; some for the
        // whole time it is armed.
        const int kind = static_cast<int>(m_rng.Weighted({60, 30, 10}));
        // Kind 0 writes no count. Kind 1 stays within kLongestStretch, so when armed alone it is
        // judged as a stretch; 100000 is far beyond that limit.
        _Step("fail " + call +
              (kind == 0 ? "" : " " + std::to_string(kind == 1 ? m_rng.Between(2, kLongestStretch) : 100000)));
        PendingDisarm disarm{m_elapsed + m_rng.Between(1, 180) * kMinute, call};
        // Inserts before the first later end, keeping the order _DisarmDueBefore reads from the
        // front; equal ends stay in the order they were armed.
        auto where = std::find_if(m_disarms.begin(), m_disarms.end(),
                                  [&disarm](const PendingDisarm& p) { return p.elapsed > disarm.elapsed; });
        m_disarms.insert(where, disarm);
    }

    void _Answer() {
        switch (m_rng.Weighted({45, 25, 20, 10})) {
        case 0: _Step("newest softkey Dismiss"); break;
        case 1: _Step("newest softkey Snooze"); break;
        case 2: _Step("newest softkey OK"); break;
        default: _Step("newest dismiss"); break;
        }
    }

    void _User() {
        switch (m_rng.Between(0, 8)) {
        case 0: _Step("key " + m_rng.Pick<std::string>({"0x41", "0x0d", "0x25", "0x72 system", "0x1b"})); break;
        case 1: _Step("tap " + std::to_string(m_rng.Between(0, 239)) + " " + std::to_string(m_rng.Between(0, 319))); break;
        case 2: _Step(std::string("lock ") + (m_rng.Percent(50) ? "on" : "off")); break;
        // A choice listed twice is twice as likely: a call ends in two of five draws.
        case 3: _Step("call " + m_rng.Pick<std::string>({"incoming", "talking", "both", "end", "end"})); break;
        case 4: _Step("power " + m_rng.Pick<std::string>({"idle", "unattended", "on", "on"})); break;
        case 5: _Step(std::string("earphone ") + (m_rng.Percent(50) ? "in" : "out")); break;
        case 6: _Step(std::string("mute ") + (m_rng.Percent(50) ? "on" : "off")); break;
        case 7: _Step("newest softkey Dismiss"); break;
        default: _Step("key 0x" + std::string(m_rng.Percent(50) ? "0d" : "41")); break;
        }
    }

    void _Devices() {
        switch (m_rng.Between(0, 6)) {
        case 0: _Step("fmradio " + m_rng.Pick<std::string>({"playing", "stopped", "closed"})); break;
        case 1: _Step("mediaplayer " + m_rng.Pick<std::string>({"playing", "paused", "closed"})); break;
        case 2: _Step(std::string("camera ") + (m_rng.Percent(50) ? "open" : "closed")); break;
        case 3:
            _Step("ringtone " + m_rng.Pick<std::string>({"\"\\Windows\\Harnova Tune .mp3\"", "*vibrate*", "*none*",
                                                         "\"\\My Documents\\tone.mp3\" as3pw3r"}));
            break;
        case 4: _Step("file " + m_rng.Pick<std::string>({"\"\\Windows\\bad.mp3\" bad", "\"\\My Documents\\tone.mp3\""})); break;
        case 5: _Step("operator " + m_rng.Pick<std::string>({"18", "0", "2"})); break;
        default: _Step("fmregion " + m_rng.Pick<std::string>({"1", "none", "0"})); break;
        }
    }

    // The order counts: _Day sorts moments of equal time by it.
    enum class Moment { Any, AcrossSnooze, WhileSounding };

    struct GenAlarm {
        bool exists = false;
        int hour = 0;
        int minute = 0;
    };

    Random m_rng;
    uint64_t m_seed;
    int m_days;
    std::string m_out;
    long m_step = 0;
    LocalMs m_local = 0;
    int64_t m_elapsed = 0;
    int m_zone = 0;
    std::map<int, GenAlarm> m_alarms;
    std::map<int, bool> m_mdays;
    // Sorted by elapsed, with at most one entry for each call.
    std::vector<PendingDisarm> m_disarms;
};

}  // namespace

std::string GenerateScript(uint64_t seed, int days) { return ScriptBuilder(seed, days).Build(); }

}  // namespace qvsimcheck
