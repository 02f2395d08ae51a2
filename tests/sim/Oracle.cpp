#include "Oracle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "AlertJudges.h"
#include "CivilTime.h"
#include "ClockRules.h"
#include "FaultCalls.h"
#include "FaultJudge.h"
#include "InstanceJudge.h"
#include "JudgingGate.h"
#include "LeakInvariant.h"
#include "MDayJudge.h"
#include "NoticeJudge.h"
#include "NotificationsJudge.h"
#include "OneTimeDeleteJudge.h"
#include "RingJudge.h"
#include "ScriptText.h"
#include "SnoozeAcrossClock.h"
#include "SnoozeJudge.h"
#include "SoundJudge.h"
#include "StepMarker.h"

namespace qvsimcheck {

namespace {

const char kAlarmRoot[] = "HKCU\\Software\\Harnova\\Clock\\Alarm\\";

// A subkey name the oracle can follow: the plain decimal the service prints.
bool IsPlainNumber(const std::string& name) {
    if (name.empty() || name.size() > 9 || name[0] == '0') return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number the service reads from any subkey name: a leading number, blanks
// and sign allowed, kept to 32 bits as it prints it.
std::string NumberNameOf(const std::string& name) {
    const long long value = std::strtoll(name.c_str(), nullptr, 10);
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// One key of the Clock's, as the script left it.
struct SettingKey {
    bool exists = false;
    bool odd = false;  // written in a way the oracle does not follow
    std::map<std::string, WrittenValue> values;
};

struct AlarmModel {
    SettingKey key;
    std::vector<TimingSince> history;
    bool skipNext = false;    // the first due minute after a fault may be the one it hit
    bool waitReload = false;  // a failed read holds until the settings are read again
};

// A line the phone printed, taken apart.
struct PrintedLine {
    bool isEvent = false;
    LocalMs time = 0;
    std::string what;  // the event after its time, or the whole debug line
};

PrintedLine Parse(const std::string& line) {
    PrintedLine parsed;
    parsed.what = line;
    if (line.size() > 22 && line[0] == '@' && line[1] == ' ') {
        LocalMs t;
        if (ParseStamp(line.substr(2, 10), line.substr(13, 8), &t)) {
            parsed.isEvent = true;
            parsed.time = t;
            parsed.what = line.substr(22);
        }
    }
    return parsed;
}

class Replay {
public:
    explicit Replay(Verdict& verdict) : m_verdict(verdict) {}

    void Run(const std::vector<ScriptCommand>& commands, const std::string& output) {
        std::vector<std::string> preamble;
        std::map<long, std::vector<std::string>> segments;
        std::vector<std::string>* current = &preamble;
        const std::string answerPrefix = kMarkerAnswerPrefix;
        for (const std::string& line : SplitLines(output)) {
            if (line.starts_with(answerPrefix)) {
                current = &segments[std::strtol(line.c_str() + answerPrefix.size(), nullptr, 10)];
                continue;
            }
            current->push_back(line);
        }
        const std::vector<std::string> none;
        bool preambleSeen = false;
        for (const ScriptCommand& command : commands) {
            const std::vector<std::string>* segment = &none;
            if (command.marker >= 0) {
                if (!preambleSeen) {
                    _Observe(preamble);
                    preambleSeen = true;
                }
                const auto it = segments.find(command.marker);
                if (it == segments.end()) {
                    _Violate("output", "the output ends before step " + std::to_string(command.marker) + " (line " +
                                           std::to_string(command.lineNumber) + ": " + command.text + ")");
                    return;
                }
                segment = &it->second;
            }
            m_stepTime = m_now;
            m_stepElapsed = m_elapsed;
            m_step = command.marker;
            m_segment = segment;
            m_lastVerb = command.words[0];
            _Apply(command);
            m_alertJudges.BeginStep(command.words, m_armed.empty() && !m_gate.Holds(Reason::InstancesUnbounded));
            // Within a step the clock moves only by waiting: an event's local
            // time tells how far into the step it came.
            m_stepLocalBase = command.words[0] == "wait" ? m_stepTime : m_now;
            if (command.marker >= 0) _Observe(*segment);
            _AfterStep();
        }
        _Finish();
    }

private:
    // ---- the script's side ---------------------------------------------------
    void _Apply(const ScriptCommand& command) {
        const std::vector<std::string>& w = command.words;
        const std::string& verb = w[0];
        if (verb == "time" && w.size() == 3) {
            LocalMs t;
            if (ParseStamp(w[1], w[2], &t)) m_now = t;
            if (m_booted) m_gate.Raise(Reason::ClockSetUntold);
        } else if (verb == "wait") {
            _Wait(w);
        } else if (verb == "settime" && w.size() == 3) {
            LocalMs t;
            if (!ParseStamp(w[1], w[2], &t)) return;
            m_notices.EndJudging(m_elapsed);
            m_now = t;
            if (m_systemEventsUnsure) m_gate.Raise(Reason::ClockChangeUnheard);
            _ClockChanged(!m_systemEventsUnsure);
        } else if (verb == "setzone" && w.size() == 2) {
            const int zone = _ZoneMinutes(w[1]);
            m_now += static_cast<int64_t>(zone - m_zone) * kMinute;
            m_zone = zone;
            if (m_systemEventsUnsure) m_gate.Raise(Reason::ClockChangeUnheard);
            _ZoneChanged(!m_systemEventsUnsure);
        } else if (verb == "boot") {
            if (!m_booted) {
                m_booted = true;
                m_gate.Clear(Reason::NotBooted);
                m_notices.EvaluateEveryLife(m_now, m_elapsed);
            }
        } else if (verb == "start") {
            const std::string args = w.size() > 1 ? command.text.substr(command.text.find("start") + 6) : "";
            if (args == "AppArgTimeChanged") _ClockChanged(true);
            if (args == "AppArgTzChanged") _ZoneChanged(true);
        } else if (verb == "close" && w.size() == 3 && w[1] == "QVWND:MainClass") {
            m_lastClose = m_now;
            m_snoozes.Break(m_generation, {SnoozeBreak::InstanceEnded, m_elapsed, m_now});
        } else if (verb == "alarm" && w.size() >= 3) {
            _ClockWrites(m_alarmKeys, w, true);
        } else if (verb == "mday" && w.size() >= 3) {
            _ClockWrites(m_mdayKeys, w, false);
        } else if (verb == "reg" && w.size() >= 3 && w[1] != "show") {
            _RawWrite(w);
        } else if (verb == "fail" && w.size() >= 2) {
            const unsigned long count = w.size() >= 3 ? std::strtoul(w[2].c_str(), nullptr, 0) : 1;
            count == 0 ? _Disarm(w[1]) : _Arm(w[1], count);
        } else if (verb == "newest" && w.size() >= 2) {
            _Newest(w);
        } else if (verb == "resources") {
            _Resources();
        } else if (verb == "call" && w.size() == 2) {
            m_sounds.CallState(w[1], m_elapsed, m_armed.empty());
        }
    }

    // What the handset holds, for the leak invariant: the service is expected
    // back at its baseline when it runs and no fault is armed.
    void _Resources() {
        const std::optional<HeldResources> held = ReadResources(*m_segment);
        if (!held) return;
        LeakMoment moment;
        moment.servicePid = m_instanceAlive ? m_instancePid : -1;
        moment.quiet = m_gate.May(judging::kQuietEnd, m_now);
        moment.faultFree = !m_gate.Holds(Reason::InstanceMetFault);
        moment.when = FormatStamp(m_now);
        moment.step = m_step;
        m_leaks.Observe(*held, moment, &m_verdict.violations);
        m_verdict.judgedQuietEnds = m_leaks.judgedQuietMoments();
    }

    int _ZoneMinutes(const std::string& text) {
        if (text.size() != 6) return m_zone;
        const int minutes = std::atoi(text.substr(1, 2).c_str()) * 60 + std::atoi(text.substr(4, 2).c_str());
        return text[0] == '-' ? -minutes : minutes;
    }

    void _Wait(const std::vector<std::string>& w) {
        LocalMs target = m_now;
        if (w.size() >= 2 && w[1] == "until") {
            LocalMs t;
            if (w.size() == 4 && ParseStamp(w[2], w[3], &t)) {
                target = t;
            } else if (w.size() == 3 && ParseStamp(FormatDate(m_now), w[2], &t)) {
                target = t > m_now ? t : t + kDay;
            }
        } else if (w.size() == 2) {
            target = m_now + _Duration(w[1]);
        }
        if (target <= m_now) return;
        m_verdict.simulatedMinutes += (target - m_now) / kMinute;
        _PassTime(m_now, target);
        m_elapsed += target - m_now;
        m_now = target;
    }

    static int64_t _Duration(const std::string& text) {
        int64_t total = 0;
        size_t i = 0;
        while (i < text.size()) {
            size_t j = i;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            const int64_t n = std::atoll(text.substr(i, j - i).c_str());
            if (text.compare(j, 2, "ms") == 0) {
                total += n;
                j += 2;
            } else if (j < text.size()) {
                const char unit = text[j++];
                total += n * (unit == 's' ? kSecond : unit == 'm' ? kMinute : unit == 'h' ? kHour : kDay);
            }
            i = j;
        }
        return total;
    }

    // Time flows from t0 to t1: the alarms due on the minutes passed must ring,
    // the memorial-day notices falling due must be given.
    void _PassTime(LocalMs t0, LocalMs t1) {
        if (m_booted) m_notices.Passed(t0, t1, m_elapsed);
        if (const std::optional<Reason> why = m_gate.WhyNot(judging::kDueMinutes, m_now)) {
            _CountUnjudgedMinutes(t0, t1, *why);
            return;
        }
        for (LocalMs minute = FloorToMinute(t0) + kMinute; minute <= t1; minute += kMinute) {
            if (minute - m_lastClose < 10 * kSecond) continue;
            for (auto& [name, alarm] : m_alarms) {
                const std::optional<AlarmTiming> timing = _TimingNow(name);
                if (!timing || alarm.waitReload || !DueAtMinute(*timing, minute)) continue;
                // While a fault is armed, and for each alarm's first minute
                // after, a ring may be the one a failed call cost.
                int episode = -1;
                if (!m_armed.empty() || alarm.skipNext) episode = m_faults.Current();
                if (m_armed.empty()) alarm.skipNext = false;
                const std::optional<LocalMs> faultEnded = m_faults.LastEnded();
                const bool afterFault = faultEnded && minute - *faultEnded < 3 * kDay;
                m_rings.Due({name, minute, afterFault, m_step, _PlainName(alarm.key), episode, m_elapsed + (minute - t0)});
            }
        }
    }

    // The alarm minutes from t0 to t1 the gate kept from being judged, by its reason.
    void _CountUnjudgedMinutes(LocalMs t0, LocalMs t1, Reason why) {
        for (LocalMs minute = FloorToMinute(t0) + kMinute; minute <= t1; minute += kMinute)
            for (const auto& [name, alarm] : m_alarms) {
                const std::optional<AlarmTiming> timing = _TimingNow(name);
                if (timing && DueAtMinute(*timing, minute)) ++m_verdict.unjudgedMinutes[NameOf(why)];
            }
    }

    // The name an alarm's trace line shows, when it is plain words.
    static std::string _PlainName(const SettingKey& key) {
        const auto it = key.values.find("Name");
        if (it == key.values.end() || it->second.isNumber || it->second.text.empty()) return "";
        for (char c : it->second.text)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') return "";
        return it->second.text;
    }

    // An alarm's timing now, when the oracle can follow it: its values are the
    // Clock's own, and no other subkey name reads as the same number.
    std::optional<AlarmTiming> _TimingNow(const std::string& name) const {
        const auto it = m_alarms.find(name);
        if (it == m_alarms.end()) return std::nullopt;
        const SettingKey& key = it->second.key;
        if (!key.exists || key.odd || m_oddNumbers.count(name)) return std::nullopt;
        return TimingOf(key.values);
    }

    void _RecordTiming(const std::string& name) {
        AlarmModel& alarm = m_alarms[name];
        TimingSince entry{m_elapsed, TimingSince::Gone, {}};
        if (alarm.key.exists) {
            const std::optional<AlarmTiming> timing = _TimingNow(name);
            entry.state = timing ? TimingSince::Known : TimingSince::Unknown;
            if (timing) entry.timing = *timing;
        }
        alarm.history.push_back(entry);
    }

    void _ClockWrites(std::map<std::string, SettingKey>& keys, const std::vector<std::string>& w, bool isAlarm) {
        const std::string& name = w[1];
        SettingKey& key = keys[name];
        const bool wasThere = key.exists;
        bool timingTouched = false;
        bool markWritten = false;
        if (w.size() == 3 && w[2] == "delete") {
            key = SettingKey{};
        } else {
            key.exists = true;
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t equals = w[i].find('=');
                if (equals == std::string::npos) continue;
                const std::string value = w[i].substr(0, equals);
                const std::string data = w[i].substr(equals + 1);
                WrittenValue written;
                if (value == "Name" || value == "RingToneName" || value == "RingTonePath") {
                    written.text = data;
                } else {
                    written.isNumber = true;
                    written.number = static_cast<uint32_t>(std::strtoull(data.c_str(), nullptr, 0));
                    (value == "LastNotified" ? markWritten : timingTouched) = true;
                }
                key.values[value] = written;
            }
        }
        if (!IsPlainNumber(name)) m_oddNumbers.insert(NumberNameOf(name));
        if (isAlarm) {
            if (IsPlainNumber(name)) {
                m_alarms[name].key = key;
                _RecordTiming(name);
            }
            _AlarmsReread();
            return;
        }
        m_notices.MarkForgotten(name);
        // A memorial day: a new entry starts a new life; a change of anything
        // but its name leaves the oracle unable to follow it.
        if (!key.exists) {
            m_notices.EndLife(name, m_elapsed);
            return;
        }
        // A written "LastNotified" alone says exactly where the entry's notices
        // have got: the entry is followed afresh from it.
        if (wasThere && (timingTouched || !markWritten)) {
            if (timingTouched) _UnjudgeMDay(name);
            return;
        }
        _StartMDayLife(name);
    }

    void _RawWrite(const std::vector<std::string>& w) {
        const std::string& path = w[2];
        const bool deletesKey = w[1] == "delete" && w.size() == 3;
        for (int isAlarm = 0; isAlarm < 2; ++isAlarm) {
            const std::string root = isAlarm ? kAlarmRoot : kMDayRoot;
            if (!path.starts_with(root)) continue;
            const std::string name = path.substr(root.size());
            auto& keys = isAlarm ? m_alarmKeys : m_mdayKeys;
            if (keys[name].exists || !deletesKey) keys[name].odd = true;
            if (!deletesKey && w[1] != "delete") keys[name].exists = true;
            if (isAlarm && IsPlainNumber(name)) {
                m_alarms[name].key = keys[name];
                _RecordTiming(name);
            } else if (isAlarm) {
                m_oddNumbers.insert(NumberNameOf(name));
            } else {
                deletesKey ? m_notices.EndLife(name, m_elapsed) : _UnjudgeMDay(name);
                m_notices.MarkForgotten(name);
            }
        }
    }

    // A new life of an entry: as the Clock wrote it (its "LastNotified", if
    // written, says where its notices have got), or after a clock change,
    // which the service answers by starting every entry over.
    // `judgeable`: false when the oracle cannot know where the service's
    // notices of the entry go on from.
    void _StartMDayLife(const std::string& name, bool withWrittenMark = true, bool judgeable = true) {
        const SettingKey& key = m_mdayKeys[name];
        NotifiedMark mark;
        const std::optional<MDayRule> rule = IsPlainNumber(name) && !key.odd ? RuleBesideMark(key.values, &mark) : std::nullopt;
        if (!withWrittenMark) mark = NotifiedMark{};
        m_notices.StartLife(name, rule, mark, judgeable && m_gate.May(judging::kNewNoticeSeries, m_now), m_now,
                            m_elapsed, m_booted);
    }

    // The entry goes on, but the oracle no longer follows it.
    void _UnjudgeMDay(const std::string& name) {
        if (!m_notices.HasLife(name)) return _StartMDayLife(name);
        m_notices.Unfollow(name, m_elapsed);
    }

    // `told`: the service hears of it for certain (the time-change start
    // itself); else it hears through the system event it registered.
    void _ClockChanged(bool told) {
        ++m_span;
        m_snoozes.Break(m_generation, {told ? SnoozeBreak::ClockSet : SnoozeBreak::Unsure, m_elapsed, m_now});
        m_notices.MarksForgotten();
        // With no instance running nobody hears the change: the start it
        // brings becomes the instance and goes on from the marks the last one
        // wrote, which the oracle does not follow across instances.
        const bool unheard = m_booted && !m_instanceAlive;
        if (unheard) m_notices.EndJudging(m_elapsed);
        // Every memorial day starts over, as if seen for the first time.
        std::vector<std::string> names = m_notices.Followed();
        for (const auto& [name, key] : m_mdayKeys)
            if (key.exists && !m_notices.HasLife(name)) names.push_back(name);
        for (const std::string& name : names)
            if (m_mdayKeys[name].exists) _StartMDayLife(name, false, !unheard);
    }

    void _ZoneChanged(bool told) {
        ++m_span;
        m_snoozes.Break(m_generation, {told ? SnoozeBreak::ZoneChanged : SnoozeBreak::Unsure, m_elapsed, m_now});
        if (told) _NotificationsInstalled();
        _AlarmsReread();
        if (m_booted) m_notices.EvaluateCurrent(m_now, m_elapsed);
    }

    void _AlarmsReread() {
        if (m_armed.empty()) {
            m_gate.Clear(Reason::SettingsUnreadSinceFault);
            for (auto& [name, alarm] : m_alarms) alarm.waitReload = false;
        }
    }

    // The service registers for the clock and zone events at its start and at
    // each zone change; a registration the system refused (its result is not
    // checked) leaves the service deaf to them until the next one.
    // A service that may have missed a clock or zone change keeps its own idea
    // of the last evaluation and its timers; the rules then say nothing of its
    // rings until it starts afresh (a new instance or a zone change it hears).
    void _NotificationsInstalled() {
        m_systemEventsUnsure = m_armed.count("CeSetUserNotificationEx") > 0;
        m_gate.Clear(Reason::ClockChangeUnheard);
    }

    LocalMs _ElapsedOf(LocalMs local) const { return m_stepElapsed + std::max<LocalMs>(0, local - m_stepLocalBase); }

    void _Arm(const std::string& call, unsigned long count) {
        // A start that cannot make the mutex, or cannot find the running
        // instance's window in its 25 tries, runs as an instance of its own,
        // as the rules say; such instances live on after the fault, so neither
        // one instance nor one ring per minute can be promised from then on.
        if (count > kLongestStretch && (call == "CreateMutexW" || call == "FindWindowW"))
            m_gate.Raise(Reason::InstancesUnbounded);
        m_faults.Armed(call, count, m_now);
        m_armed.insert(call);
        m_gate.Raise(Reason::FaultArmed);
        m_gate.Raise(Reason::SettingsUnreadSinceFault);
        m_gate.Raise(Reason::InstanceMetFault);
        m_snoozes.EndJudging(m_elapsed);
        m_notices.EndJudging(m_elapsed);
    }

    void _Disarm(const std::string& call) {
        if (!m_armed.erase(call) || !m_armed.empty()) return;
        const bool healsAtNextRead = m_faults.CurrentHealsAtNextRead();
        m_faults.Disarmed(m_now);
        m_gate.Clear(Reason::FaultArmed);
        m_gate.FaultEnded(m_now);
        // After a stretch every alarm rings on time.
        const bool stretch = m_faults.CurrentIsStretch();
        for (auto& [name, alarm] : m_alarms) {
            alarm.skipNext = !stretch;
            if (healsAtNextRead) alarm.waitReload = true;
        }
    }

    void _Newest(const std::vector<std::string>& w) {
        uint32_t id = 0;
        for (const std::string& line : *m_segment)
            if (line.starts_with("  0x")) {
                id = static_cast<uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 16));
                break;
            }
        if (id == 0) return;
        if (w[1] == "dismiss") {
            m_snoozes.BubbleClosed(id, m_generation, m_elapsed);
            return;
        }
        if (w.size() < 3 || w[2] != "Dismiss") return;
        const Alert* alert = m_snoozes.Dismissed(id, m_generation, m_elapsed);
        if (!alert) return;
        // A one-time alarm is deleted exactly when its alert is dismissed,
        // unless its values changed since it rang.
        const std::optional<AlarmTiming> timing = _TimingNow(alert->alarm);
        const bool judged = alert->judged && m_gate.May(judging::kAlertsAndDeletes, m_now) && timing;
        m_deletes.Dismissed(alert->alarm, judged, judged && !alert->timing.weekly() && *timing == alert->timing, m_elapsed);
    }

    // ---- the phone's side ----------------------------------------------------
    void _Observe(const std::vector<std::string>& segment) {
        LocalMs lastTime = std::max(m_lastEventTime, m_stepTime);
        for (const std::string& line : segment) {
            const PrintedLine printed = Parse(line);
            if (printed.isEvent) {
                lastTime = printed.time;
                m_lastEventTime = printed.time;
                _ResolvePending(printed.time);
                _Event(printed);
            } else {
                _DebugLine(printed.what, lastTime);
            }
            m_sounds.Observe(printed.what, _ElapsedOf(lastTime), m_step, &m_verdict.violations);
            m_alertJudges.Observe(printed.what);
            // A sound that meets a failed call may rightly go otherwise.
            if (!m_armed.empty()) {
                m_sounds.Unsure();
                m_alertJudges.Unsure();
            }
        }
        _ResolvePending(lastTime);
    }

    void _ResolvePending(LocalMs t) {
        for (const PendingFire& fire : m_pendingFires) _Fired(fire, t);
        m_pendingFires.clear();
        m_snoozes.Resolve(m_generation, t, _ElapsedOf(t));
    }

    struct PendingFire {
        bool isAlarm;
        std::string id;
    };

    void _DebugLine(const std::string& line, LocalMs lastTime) {
        const std::string info = "[QV][A/I] ";
        const std::string text = line.starts_with(info) ? line.substr(info.size()) : "";
        // Starts are counted, not flagged: under a thread schedule two starts
        // interleave, and a start that found the mutex but no window (the
        // instance it belongs to is still ending) tries again and may become
        // the instance.
        if (text.starts_with("_tWinMain Start TickCount")) {
            ++m_startsUnsettled;
        } else if (line.starts_with("[QV][A/D] ERROR_ALREADY_EXISTS")) {
            if (m_startsUnsettled > 0) --m_startsUnsettled;
        } else if (line.starts_with("[QV][A/D] Colud not find Window")) {
            ++m_startsUnsettled;
        } else if (text.starts_with("CreateMutex failed: ") && m_startsUnsettled > 0) {
            // That start exits at once: it will never be the instance.
            --m_startsUnsettled;
        }
        // A process that found no instance sweeps first: a new instance. The
        // same sweep follows a time-zone change inside the running instance.
        if (text.find(" garbages cleared") != std::string::npos && m_startsUnsettled > 0) {
            --m_startsUnsettled;
            m_snoozes.Break(m_generation, {SnoozeBreak::InstanceEnded, _ElapsedOf(lastTime), lastTime});
            _NotificationsInstalled();
            ++m_generation;
            // A fault still armed touches the new instance too: its sweep can
            // leave a notification it could not read or clear, as the rules allow.
            m_gate.Set(Reason::InstanceMetFault, !m_armed.empty());
            ++m_span;
            m_instancePid = m_newestPid;
            m_sounds.InstanceEnded();
            m_alertJudges.InstanceEnded();
            m_instanceAlive = true;
            m_gate.Clear(Reason::NoInstance);
            _AlarmsReread();
        } else if (text.starts_with("_OnSystemTimeChanged: ")) {
            // However many times the service hears of a clock change (a
            // registration left over by a failed sweep is heard too), each
            // starts "LastNotified" afresh.
            m_notices.MarksForgotten();
        } else if (line.starts_with("[QV][A/E] Alarm lost, ")) {
            m_rings.Lost(line.substr(line.rfind(' ') + 1), lastTime, _ElapsedOf(lastTime));
        } else if (text.starts_with("OnFireAlarm: ") || text.starts_with("OnFireMDay: ")) {
            const size_t space = text.rfind(' ');
            m_pendingFires.push_back({text.starts_with("OnFireAlarm"), text.substr(space + 1)});
        }
        m_snoozes.DebugLine(line, m_generation, m_step, &m_verdict.violations);
    }

    void _Fired(const PendingFire& fire, LocalMs t) {
        if (!fire.isAlarm) return _MDayFired(fire.id, t);
        ++m_verdict.observedFires;
        m_rings.Rang(fire.id, t, _ElapsedOf(t));
        m_snoozes.Rang(fire.id, std::nullopt);
        if (const std::optional<Reason> why = m_gate.WhyNot(judging::kFires, m_now)) {
            ++m_verdict.unjudgedFires[NameOf(*why)];
            return;
        }
        AlarmAtRing settings{AlarmAtRing::Unfollowed, {}};
        const auto it = m_alarms.find(fire.id);
        if (it == m_alarms.end() || !it->second.key.exists) {
            if (!m_oddNumbers.count(fire.id)) settings.state = AlarmAtRing::Missing;
        } else if (const std::optional<AlarmTiming> timing = _TimingNow(fire.id)) {
            settings = {AlarmAtRing::Known, *timing};
            m_snoozes.Rang(fire.id, *timing);
        }
        m_rings.JudgeRing(fire.id, t, settings, m_span, m_step, &m_verdict.violations);
    }

    void _MDayFired(const std::string& id, LocalMs t) {
        const bool complainIfUnknown = !m_notices.HasLife(id) && m_gate.May(judging::kFires, m_now) && IsPlainNumber(id) &&
                                       !m_mdayKeys[id].odd;
        m_notices.Noticed(id, t, _ElapsedOf(t), m_booted, complainIfUnknown, m_step, &m_verdict.violations);
    }

    void _Event(const PrintedLine& printed) {
        const std::string& what = printed.what;
        const std::vector<std::string> words = SplitWords(what);
        if (words.empty()) return;
        if (words[0] == "start" && words.size() >= 2) {
            const long pid = std::strtol(words[1].c_str(), nullptr, 10);
            m_live[pid] = printed.time;
            m_newestPid = pid;
        } else if (words[0] == "exit" && words.size() >= 2) {
            const long pid = std::strtol(words[1].c_str(), nullptr, 10);
            m_live.erase(pid);
            if (pid == m_instancePid) {
                m_instanceAlive = false;
                m_gate.Raise(Reason::NoInstance);
                m_sounds.InstanceEnded();
                m_alertJudges.InstanceEnded();
            }
            // A start that has ended has settled, whatever it printed last
            // (one whose CreateMutexW failed ends without another word).
            const size_t others = m_live.size() - (m_instanceAlive && m_live.count(m_instancePid) > 0 ? 1 : 0);
            m_startsUnsettled = std::min(m_startsUnsettled, static_cast<int>(others));
        } else if (words[0] == "bubble" && words.size() >= 2) {
            const uint32_t id = static_cast<uint32_t>(std::strtoul(words[1].c_str(), nullptr, 16));
            m_snoozes.Bubble(id, m_generation, printed.time, _ElapsedOf(printed.time),
                             m_gate.May(judging::kAlertsAndDeletes, m_now));
        } else if (words[0] == "unbubble" && words.size() >= 2) {
            m_snoozes.Unbubble(static_cast<uint32_t>(std::strtoul(words[1].c_str(), nullptr, 16)));
        } else if (words[0] == "delete" && words.size() == 2 && words[1].starts_with(kAlarmRoot)) {
            const std::string name = words[1].substr(std::string(kAlarmRoot).size());
            m_deletes.Deleted(name, printed.time, _ElapsedOf(printed.time), m_gate.May(judging::kAlertsAndDeletes, m_now),
                              m_step, &m_verdict.violations);
            m_alarmKeys[name] = SettingKey{};
            if (IsPlainNumber(name)) {
                m_alarms[name].key = SettingKey{};
                _RecordTiming(name);
            }
            _AlarmsReread();
        } else if (words[0] == "write" && words.size() == 5 && words[2] == "LastNotified" && words[3] == "dword") {
            const uint32_t value = static_cast<uint32_t>(std::strtoul(words[4].c_str(), nullptr, 10));
            m_notices.MarkWritten(words[1], value, printed.time, m_step, &m_verdict.violations);
        }
    }

    // After each step: the delete a dismissal demanded, one instance, and the service up.
    void _AfterStep() {
        m_sounds.Reached(m_elapsed, m_step, &m_verdict.violations);
        m_alertJudges.EndStep(m_step, &m_verdict.violations);
        m_deletes.AfterStep(m_elapsed, m_now, m_step, &m_verdict.violations);
        InstanceMoment moment;
        moment.now = m_now;
        moment.step = m_step;
        moment.running = &m_live;
        moment.countJudged = m_gate.May(judging::kInstanceCount, m_now);
        moment.upJudged = m_gate.May(judging::kServiceUp, m_now);
        moment.everRan = m_generation > 0;
        moment.instanceRunning = m_instanceAlive;
        moment.lastClose = m_lastClose;
        m_instances.AfterStep(moment, &m_verdict.violations);
    }

    // ---- the end of the run --------------------------------------------------
    void _Finish() {
        m_sounds.Finish(m_elapsed, &m_verdict.violations);
        m_verdict.judgedSounds = m_sounds.judgedSounds();
        m_verdict.judgedSoundStarts = m_sounds.judgedStarts();
        m_alertJudges.Finish(&m_verdict.violations);
        m_verdict.judgedAlertRules = m_alertJudges.Judged();
        m_rings.Finish(m_faults, &m_verdict);
        m_snoozes.Finish(m_elapsed, m_step, [this](const std::string& alarm, LocalMs t) { return _TimingAt(alarm, t); },
                         &m_verdict);
        m_notices.Finish(m_elapsed, m_step, &m_verdict);
        _JudgeNotifications();
    }

    std::optional<TimingSince> _TimingAt(const std::string& alarm, LocalMs t) {
        const auto it = m_alarms.find(alarm);
        if (it == m_alarms.end()) return std::nullopt;
        std::optional<TimingSince> found;
        for (const TimingSince& entry : it->second.history)
            if (entry.since <= t) found = entry;
        return found;
    }

    // A final listing: each notification pending once, and the timers the
    // service must hold.
    void _JudgeNotifications() {
        // Only a listing ends the run (a shrunk script may end on anything).
        if (!m_gate.May(judging::kPendingList, m_now) || !m_segment || m_lastVerb != "notifications") return;
        const PendingTimers timers = m_notifications.Read(
            *m_segment, m_gate.May(judging::kPendingTwins, m_now),
            [this](uint32_t alert) { return m_snoozes.HasAlert(m_generation, alert); }, m_step, &m_verdict.violations);
        if (!m_gate.May(judging::kPendingTimers, m_now)) return;
        std::vector<std::string> entries;
        for (const auto& [name, key] : m_mdayKeys)
            if (key.exists) entries.push_back(name);
        if (const std::optional<std::optional<LocalMs>> next = m_notices.NextNotice(entries))
            m_notifications.JudgeTimer("memorial-day", "notice", kMDayTimerId, *next, timers.mday, m_step,
                                       &m_verdict.violations);
        m_notices.JudgeMarks(m_step, &m_verdict.violations);
        if (const std::optional<std::optional<LocalMs>> next = _NextAlarmDue())
            m_notifications.JudgeTimer("alarm", "alarm", kAlarmTimerId, *next, timers.alarm, m_step, &m_verdict.violations);
    }

    // The next minute an alarm is due (an empty inner value: none is), when
    // the oracle follows every alarm there is; nothing when it does not.
    std::optional<std::optional<LocalMs>> _NextAlarmDue() const {
        for (const auto& [name, key] : m_alarmKeys)
            if (key.exists && (!IsPlainNumber(name) || key.odd)) return std::nullopt;
        std::optional<LocalMs> next;
        for (const auto& [name, alarm] : m_alarms) {
            if (!alarm.key.exists) continue;
            const std::optional<AlarmTiming> timing = _TimingNow(name);
            if (!timing) return std::nullopt;
            const std::optional<LocalMs> due = NextDueMinute(*timing, m_now);
            if (due && (!next || *due < *next)) next = due;
        }
        return next;
    }

    void _Violate(const std::string& invariant, const std::string& message) {
        m_verdict.violations.push_back({invariant, message, m_step, {}});
    }

    void _Violate(const std::string& invariant, const std::string& message, long step, std::vector<std::string> expects) {
        m_verdict.violations.push_back({invariant, message, step, std::move(expects)});
    }

    Verdict& m_verdict;
    LocalMs m_now = MakeLocal(2026, 1, 5, 9, 0);
    int m_zone = 0;
    LocalMs m_stepTime = 0;
    long m_step = -1;  // the marker of the step being replayed
    LocalMs m_elapsed = 0;  // the script's waits added up: never jumps
    LocalMs m_stepElapsed = 0;
    LocalMs m_stepLocalBase = 0;
    LocalMs m_lastEventTime = 0;
    const std::vector<std::string>* m_segment = nullptr;
    std::string m_lastVerb;
    bool m_booted = false;
    JudgingGate m_gate;
    long m_span = 0;
    LocalMs m_lastClose = std::numeric_limits<LocalMs>::min() / 2;

    std::map<std::string, SettingKey> m_alarmKeys;
    std::map<std::string, SettingKey> m_mdayKeys;
    std::map<std::string, AlarmModel> m_alarms;
    std::set<std::string> m_oddNumbers;
    RingJudge m_rings;

    std::set<std::string> m_armed;
    FaultEpisodes m_faults;

    bool m_systemEventsUnsure = false;
    int m_generation = 0;
    long m_instancePid = -1;
    long m_newestPid = -1;
    bool m_instanceAlive = false;
    int m_startsUnsettled = 0;  // starts that may still become the instance
    std::map<long, LocalMs> m_live;

    std::vector<PendingFire> m_pendingFires;
    SnoozeJudge m_snoozes;
    OneTimeDeleteJudge m_deletes;
    InstanceJudge m_instances;

    NoticeJudge m_notices;
    NotificationsJudge m_notifications;
    LeakInvariant m_leaks;
    SoundJudge m_sounds;
    AlertJudges m_alertJudges;
};

}  // namespace

Verdict Judge(const std::string& script, const std::string& output) {
    Verdict verdict;
    Replay(verdict).Run(ReadScript(script), output);
    return verdict;
}

}  // namespace qvsimcheck
