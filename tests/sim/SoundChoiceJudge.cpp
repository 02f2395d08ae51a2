/*
 * Checks that a followed alert plays the type and sound its values call for, that an alarm's
 * bubble has the right title, and that muting and the earphone warning follow the rules. Script
 * writes fill a table of values per key; a fire copies them into a choice, its bubble files that
 * choice under the alert's id, and the Play after it, like those of later re-shows, is compared
 * with it. BeginStep must precede a step's lines, and EndStep settles what is open. A doubtful
 * step suspends judging until a later quiet one.
 */
#include "SoundChoiceJudge.h"

#include <cstdlib>
#include <utility>

#include "AlertLines.h"

namespace qvsimcheck {

namespace {

const char kAlarmRoot[] = "HKCU\\Software\\Harnova\\Clock\\Alarm\\";
const char kMDayRoot[] = "HKCU\\Software\\Harnova\\Clock\\Memorial Day\\";
const char kFireAlarmLine[] = "[QV][A/I] OnFireAlarm: ";
const char kFireMDayLine[] = "[QV][A/I] OnFireMDay: ";
const char kSnoozeExpiryLine[] = "[QV][A/I] PersTimer/Snooze(";
const char kDefaultChannel[] = "8750";
const char kVibrate[] = "*vibrate*";
const char* const kDefaultTones[] = {"\\Windows\\Harnova Tune .mp3", "\\Windows\\Alarm_128.mp3"};

// These are the types in a Play, not the values of "Sound Profile": for an alarm with the earphone
// in, profile 1 wants type 3 and profile 2 wants type 1.
constexpr long kRing = 0, kVibration = 1, kSystem = 2, kRadio = 3, kNothing = -1;

bool IsDefaultTone(const std::string& name) {
    for (const char* tone : kDefaultTones)
        if (name == tone) return true;
    return false;
}

bool IsPlainNumber(const std::string& name) {
    // Nine digits always fit 32 bits, and refusing a leading zero gives each number one spelling:
    // "7" is followed, "07" and "0" are not.
    if (name.empty() || name.size() > 9 || name[0] == '0') return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number the Clock wrote, as the service prints it back ("%lu").
std::string Unsigned(const std::string& data) {
    // Base 0 takes decimal, hex and octal, and the cast keeps 32 bits: "0x10" becomes "16" and
    // "-1" becomes "4294967295". The later stoul therefore gets plain digits in range.
    return std::to_string(static_cast<uint32_t>(std::strtoull(data.c_str(), nullptr, 0)));
}

// The title of a `bubble 0xID "TITLE" ...` event.
std::string BubbleTitle(const std::string& event) {
    const size_t open = event.find('"');
    const size_t close = open == std::string::npos ? open : event.find('"', open + 1);
    return close == std::string::npos ? "" : event.substr(open + 1, close - open - 1);
}

}  // namespace

void SoundChoiceJudge::BeginStep(const std::vector<std::string>& words, const PhoneState& phone, bool judged) {
    // Kept as a pointer, so the phone must outlive the step's Observe and EndStep calls; earphone
    // and mute are read as they stand when a line is judged.
    m_phone = &phone;
    m_stepUnsure = !judged;
    if (!judged) m_alarmsRead = m_mdaysRead = false;
    _Written(words);
}

// The Clock's writes, and the raw writes that make a key one not followed.
void SoundChoiceJudge::_Written(const std::vector<std::string>& w) {
    if (w.size() >= 3 && (w[0] == "alarm" || w[0] == "mday")) {
        const bool alarm = w[0] == "alarm";
        auto& keys = alarm ? m_alarms : m_mdays;
        // Every write bumps "Changed": the service reads the whole list again.
        (alarm ? m_alarmsRead : m_mdaysRead) = !m_stepUnsure;
        if (!IsPlainNumber(w[1])) return;
        if (w.size() == 3 && w[2] == "delete") {
            keys.erase(w[1]);
            return;
        }
        // Creates the key or adds to it: values this write does not name keep their earlier data,
        // and a key marked odd stays so until it is deleted.
        Values& values = keys[w[1]];
        for (size_t i = 2; i < w.size(); ++i) {
            const size_t equals = w[i].find('=');
            if (equals == std::string::npos) continue;
            const std::string name = w[i].substr(0, equals);
            const std::string data = w[i].substr(equals + 1);
            if (name == "Sound Profile" || name == "RadioChannel") values.text[name] = Unsigned(data);
            if (name == "RingTonePath") values.text[name] = data;
        }
    } else if (w.size() >= 3 && w[0] == "reg") {
        for (int alarm = 0; alarm < 2; ++alarm) {
            const std::string root = alarm ? kAlarmRoot : kMDayRoot;
            if (w[2].rfind(root, 0) != 0) continue;
            const std::string name = w[2].substr(root.size());
            auto& keys = alarm ? m_alarms : m_mdays;
            // Only keys already followed are marked. Their values are no longer known for sure, so
            // their later fires are not judged.
            if (keys.count(name)) keys[name].odd = true;
        }
    }
}

void SoundChoiceJudge::Observe(const std::string& what) {
    // What a line breaks is told at the end of its step, under the step's number.
    _Take(what, -1, &m_found);
    m_sound.Observe(what);
}

void SoundChoiceJudge::_Take(const std::string& what, long step, std::vector<Violation>* violations) {
    const std::optional<std::string> alarmFire = After(what, kFireAlarmLine);
    const std::optional<std::string> mdayFire = After(what, kFireMDayLine);
    const std::optional<std::string> expiry = After(what, kSnoozeExpiryLine);
    if (alarmFire || mdayFire || expiry) {
        // A new fire closes the account of the one before, so its open start and warnings are
        // judged before the state is cleared.
        _JudgeAcceptance(step, violations);
        _JudgeWarnings(step, violations);
        m_firing.reset();
        m_reshowing = 0;
        m_firingTitle = false;
        if (expiry) {
            m_reshowing = static_cast<uint32_t>(std::strtoul(expiry->c_str(), nullptr, 16)) & 0x0FFFFFFF;
            const auto it = m_alerts.find(m_reshowing);
            // A re-show is held to the values copied at the ring, including a fallback to the
            // tone, not to what the script has written since.
            if (it != m_alerts.end()) m_firing = it->second;
        } else {
            const std::string& text = alarmFire ? *alarmFire : *mdayFire;
            const std::string id = text.substr(text.rfind(' ') + 1);
            const auto& keys = alarmFire ? m_alarms : m_mdays;
            const auto it = keys.find(id);
            // Followed only when the service has surely read the list since the last doubt and the
            // key had no raw write. Otherwise m_firing stays empty, and the alert's title and
            // sound go unjudged.
            if (!m_unsure && (alarmFire ? m_alarmsRead : m_mdaysRead) && it != keys.end() && !it->second.odd) {
                Choice choice;
                choice.alarm = alarmFire.has_value();
                const auto& text = it->second.text;
                if (text.count("Sound Profile")) choice.profile = static_cast<uint32_t>(std::stoul(text.at("Sound Profile")));
                choice.channel = text.count("RadioChannel") ? text.at("RadioChannel") : kDefaultChannel;
                if (text.count("RingTonePath")) choice.tone = text.at("RingTonePath");
                m_firing = choice;
                m_firingTitle = choice.alarm;
            }
        }
        // An alert not followed may owe a warning the judge cannot count.
        if (!m_firing) m_warningsJudged = false;
        return;
    }
    if (const uint32_t bubble = BubbleId(what)) {
        const uint32_t kind = bubble & kAlertKindMask;
        if (kind == kFmWarningAlert) {
            // A Play that falls back adds one and a warning takes one away, so either may come
            // first; what is left at the next fire or at the end of a quiet step is judged.
            --m_warningsOwed;
            return;
        }
        if (kind != kAlarmAlert && kind != kMDayAlert) return;
        m_playing = 0;
        if (!m_firing) return;
        // A re-show must not overwrite the stored choice; a new fire does, even when it reuses an
        // id.
        if (m_reshowing == 0) m_alerts[bubble] = *m_firing;
        m_playing = bubble;
        if (!m_firingTitle) return;
        const Choice& choice = *m_firing;
        const uint32_t profile = choice.profile.value_or(0);
        // An alarm with profile 1 but no earphone is titled as a ring. A profile above 3 has no
        // title here, so an empty one is wanted.
        const char* const titles[] = {"Ring", m_phone->earphone() ? "FM Radio" : "Ring", "Vibrate", "System"};
        const std::string want = profile < 4 ? titles[profile] : "";
        ++m_judgedChoices;
        if (BubbleTitle(what) != want)
            violations->push_back({"sound-choice",
                                   "the bubble of alarm alert " + HexId(bubble) + " (\"Sound Profile\" " +
                                       std::to_string(profile) + ", earphone " + (m_phone->earphone() ? "in" : "out") +
                                       ") is titled \"" + BubbleTitle(what) + "\"; the rules say \"" + want + "\"",
                                   step,
                                   {}});
        return;
    }
    if (what.starts_with(kPlayLine)) {
        _JudgeAcceptance(step, violations);
        // A start is judged only from silence. An unmuted phone must start any type; a muted one
        // must start type 1 and must not start type 0, 2 or 3.
        if (!m_sound.sounding() && !m_unsure) {
            const long type = std::strtol(what.c_str() + sizeof kPlayLine - 1, nullptr, 10);
            m_mustStart = !(m_phone->muted() && type != kVibration);
            m_started = false;
        }
        if (m_playing != 0 && m_firing) _JudgePlay(what, step, violations);
        m_firing.reset();
        m_playing = 0;
        return;
    }
    if (TracedStatus(what) == 1 && !m_sound.sounding()) m_started = true;
    if (const std::optional<std::string> key = After(what, "delete ")) {
        // The service deleted a dismissed one-time alarm.
        if (key->rfind(kAlarmRoot, 0) == 0) m_alarms.erase(key->substr(sizeof kAlarmRoot - 1));
    }
}

// The `Play` of a fire or re-show against the alert's values: the type and
// the sound its profile gives.
void SoundChoiceJudge::_JudgePlay(const std::string& play, long step, std::vector<Violation>* violations) {
    // A reference, so that a fallback noted below lasts into the alert's re-shows.
    Choice& choice = m_alerts[m_playing];
    const std::string args = play.substr(sizeof kPlayLine - 1);
    const long type = std::strtol(args.c_str(), nullptr, 10);
    const size_t comma = args.find(", ");
    // Cuts the number, comma and blank in front and one closing character behind: "2, a.mp3)"
    // gives "a.mp3".
    const std::string sound = comma == std::string::npos ? "" : args.substr(comma + 2, args.size() - comma - 3);
    const uint32_t profile = choice.profile.value_or(0);
    long wantType = kNothing;
    std::optional<std::string> wantSound = "";  // nullopt: a default tone
    const std::optional<std::string>& tone = choice.tone;
    // Comes before the profile: once the radio gave way, plugging the earphone in does not bring
    // it back, and re-shows must repeat the tone settled at the fallback.
    if (choice.fellBack) {
        wantType = kSystem;
        wantSound = choice.tone;
    } else if (!choice.alarm) {
        // A tone that was not written is nullopt as well, so either default tone then fits.
        if (profile == 0) wantType = kRing, wantSound = tone;
        if (profile == 1) wantType = kVibration, wantSound = kVibrate;
        if (profile == 2) wantType = kSystem, wantSound = tone;
    } else if (profile == 0) {
        wantType = kRing, wantSound = tone;
    } else if (profile == 1 && m_phone->earphone()) {
        wantType = kRadio, wantSound = choice.channel;
    } else if (profile == 1) {
        // No earphone: the default tone as a system sound, for good, and one warning.
        wantType = kSystem, wantSound = std::nullopt;
        choice.fellBack = true;
        choice.tone = IsDefaultTone(sound) ? sound : kDefaultTones[0];
        ++m_warningsOwed;
    } else if (profile == 2) {
        wantType = kVibration, wantSound = kVibrate;
    } else if (profile == 3) {
        wantType = kSystem, wantSound = tone;
    }
    ++m_judgedChoices;
    const bool soundFits = wantSound ? sound == *wantSound : IsDefaultTone(sound);
    if (type == wantType && soundFits) return;
    violations->push_back({"sound-choice",
                           std::string(choice.alarm ? "alarm" : "memorial-day") + " alert " + HexId(m_playing) +
                               " (\"Sound Profile\" " + std::to_string(profile) +
                               (choice.alarm ? std::string(", earphone ") + (m_phone->earphone() ? "in" : "out") : "") +
                               (choice.fellBack ? ", fallen back to the default tone" : "") + ") asked to play type " +
                               std::to_string(type) + " \"" + sound + "\"; the rules say type " + std::to_string(wantType) +
                               " \"" + (wantSound ? *wantSound : std::string("the default tone")) + "\"",
                           step,
                           {}});
}

// The earphone warnings shown since the last fire: one for each alarm whose
// radio gave way to the tone.
void SoundChoiceJudge::_JudgeWarnings(long step, std::vector<Violation>* violations) {
    if (m_warningsJudged && !m_unsure && m_warningsOwed != 0)
        violations->push_back({"fm-warning",
                               m_warningsOwed > 0
                                   ? "an alarm whose FM radio gave way to the tone (no earphone) showed no earphone warning"
                                   : "an earphone warning showed with no alarm whose FM radio gave way to the tone",
                               step,
                               {}});
    // Cleared even when not judged, so a doubtful count does not spill into the next fire.
    m_warningsOwed = 0;
    m_warningsJudged = !m_unsure;
}

void SoundChoiceJudge::_JudgeAcceptance(long step, std::vector<Violation>* violations) {
    if (!m_mustStart) return;
    const bool must = *m_mustStart;
    m_mustStart.reset();
    if (m_unsure) return;
    ++m_judgedMutes;
    if (must == m_started) return;
    violations->push_back({"mute",
                           must ? std::string("a `Play` ") + (m_phone->muted() ? "of vibration on a muted phone" : "on a phone not muted") +
                                      " with no sound playing started nothing"
                                : "a `Play` of a sound other than vibration started it on a muted phone",
                           step,
                           {}});
}

// Marks only the running step; EndStep turns the mark into the lasting m_unsure, and the next
// BeginStep overwrites it.
void SoundChoiceJudge::Unsure() { m_stepUnsure = true; }

void SoundChoiceJudge::InstanceEnded() {
    m_sound.Reset();
    // Choices are filed by alert id within one instance, so they go; the values in m_alarms and
    // m_mdays stay for the next instance to be judged by.
    m_alerts.clear();
    m_firing.reset();
    m_playing = m_reshowing = 0;
    m_mustStart.reset();
    m_warningsOwed = 0;
    m_warningsJudged = false;
    // A new instance reads both lists as it starts.
    m_alarmsRead = m_mdaysRead = !m_stepUnsure;
}

void SoundChoiceJudge::EndStep(long step, std::vector<Violation>* violations) {
    for (Violation& found : m_found) {
        found.step = step;
        violations->push_back(std::move(found));
    }
    m_found.clear();
    // While the radio app is awaited, an open start or warning carries over to a later step.
    const bool quiet = !m_sound.waitsForRadioApp();
    if (m_stepUnsure) {
        // What fired or played under a failed call may rightly differ.
        m_unsure = true;
        m_alerts.clear();
        m_firing.reset();
        m_mustStart.reset();
        m_warningsJudged = false;
        // The lists count as unread until a write or a new instance comes in a sure step, so fires
        // before that are not followed.
        m_alarmsRead = m_mdaysRead = false;
        return;
    }
    if (!quiet) return;
    // The first sure and quiet step only clears the doubt; its own fires are not judged, and
    // checking resumes with the step after it.
    if (m_unsure) {
        m_unsure = false;
        m_mustStart.reset();
        m_warningsOwed = 0;
        m_warningsJudged = true;
        return;
    }
    _JudgeAcceptance(step, violations);
    _JudgeWarnings(step, violations);
}

}  // namespace qvsimcheck
