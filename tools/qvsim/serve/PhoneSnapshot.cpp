/*
 * Builds the JSON text of the handset's state out of three pieces, so that a call does not have to
 * rebuild all of it. The Clock's settings and the bubbles are kept as text and built again only
 * when the change count of the registry or the shell has moved; the rest is read from the handset
 * on each call. Describe compares each piece with its last text, and joins them and raises the
 * version only when one differs. The helpers above it turn one area of the phone each into JSON,
 * and the joining works on text, without parsing the kept pieces again.
 */
#include "serve/PhoneSnapshot.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Handset.h"
#include "Programs.h"
#include "apps/ClockApp.h"
#include "apps/OtherApps.h"
#include "apps/PhoneSettings.h"
#include "devices/Devices.h"
#include "kernel/Calendar.h"
#include "notify/UserNotifications.h"
#include "power/PowerManager.h"
#include "registry/ControllerRegistry.h"
#include "registry/RegistryData.h"
#include "shell/ShellManager.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace qvsim {

namespace {

using nlohmann::json;

std::string ClsidText(const CLSID& clsid) {
    // The text is 38 characters with braces and hyphens, 39 with the NUL, so it fits.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(clsid.Data1), clsid.Data2, clsid.Data3, clsid.Data4[0], clsid.Data4[1],
                  clsid.Data4[2], clsid.Data4[3], clsid.Data4[4], clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
    return text;
}

// A DWORD as a number, a text value as its text (without the NUL), anything
// else as its type and bytes.
json ValueJson(DWORD type, const std::vector<BYTE>& data) {
    DWORD number;
    // A REG_DWORD whose data does not convert falls through to the type and bytes below, as does a
    // text with an odd number of bytes, so malformed values still show up.
    if (type == REG_DWORD && handset::DwordFromData(data, &number)) return number;
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && data.size() % 2 == 0) {
        std::u16string text;
        // Two bytes make one UTF-16 unit, low byte first: 41 00 is "A". Only NULs at the end are
        // removed below; one inside the text stays.
        for (size_t i = 0; i + 1 < data.size(); i += 2)
            text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        while (!text.empty() && text.back() == u'\0') text.pop_back();
        return handset::ToUtf8(text);
    }
    return json{{"type", type}, {"hex", handset::HexBytes(data)}};
}

// The Clock's entries of kind as its list shows them.
json SettingsJson(handset::ControllerRegistry& registry, handset::ClockEntryKind kind) {
    json entries = json::array();
    for (const handset::ClockApp::Entry& entry : handset::ClockApp(registry).Entries(kind)) {
        json values = json::object();
        // Values are keyed by name, so if a name came twice the later one would stand.
        for (const handset::RegistryValue& value : entry.values)
            values[handset::ToUtf8(value.name)] = ValueJson(value.type, value.data);
        entries.push_back({{"key", handset::ToUtf8(entry.name)}, {"values", values}});
    }
    return entries;
}

DWORD DwordOr(const handset::ControllerRegistry& registry, HKEY root, const std::u16string& key, const std::u16string& name,
              DWORD fallback) {
    DWORD value;
    // value is read only after GetDword succeeds, since it has no initial value.
    return registry.GetDword(root, key, name, &value) ? value : fallback;
}

json IndicatorsJson(const handset::ControllerRegistry& registry) {
    const DWORD status = DwordOr(registry, HKEY_LOCAL_MACHINE, handset::kPhoneStateKey, u"Status", 0);
    const bool incoming = (status & handset::kPhoneIncomingCallBit) != 0;
    const bool talking = (status & handset::kPhoneCallTalkingBit) != 0;
    // The two bits are independent: a call coming in during another sets both, and must be tested
    // for first or it would show as "incoming" alone.
    const char* call = incoming && talking ? "both" : incoming ? "incoming" : talking ? "talking" : "none";
    // "Mute": bit 0 clear is muted; a missing value is not.
    const bool muted = (DwordOr(registry, HKEY_CURRENT_USER, handset::kVolumeKey, u"Mute", 1) & 1) == 0;
    return {
        {"nextAlarm", registry.GetValue(HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", u"Next", nullptr, nullptr)},
        {"mute", muted},
        {"call", call},
        {"earphone", DwordOr(registry, HKEY_LOCAL_MACHINE, handset::kEarjackKey, u"EarjackStatus", 0) != 0},
        {"lock", DwordOr(registry, HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", 0) != 0},
    };
}

json BubblesJson(const handset::ShellManager& shell) {
    json bubbles = json::array();
    for (const handset::ShellManager::Bubble& bubble : shell.Bubbles()) {
        json keys = json::array();
        for (const handset::ShellManager::SoftKey& key : bubble.softKeys) keys.push_back(handset::ToUtf8(key.label));
        bubbles.push_back({{"id", handset::HexId(bubble.id)},
                           {"clsid", ClsidText(bubble.clsid)},
                           {"title", handset::ToUtf8(bubble.title)},
                           {"html", handset::ToUtf8(bubble.html)},
                           {"text", handset::ToUtf8(bubble.text)},
                           {"titleTime", (bubble.flags & SHNF_TITLETIME) != 0},
                           {"softKeys", keys}});
    }
    return bubbles;
}

json AppsJson(handset::Handset& handset) {
    const handset::ControllerRegistry& registry = handset.registry();
    handset::OtherApps& apps = handset.apps();
    // IsOpen is tested before the registry, so a RadioOn value left behind by a closed radio does
    // not show as playing. The media player below follows the same order, and any PlayStatus but
    // playing counts as paused.
    const char* radio = !apps.fmRadio().IsOpen() ? "closed"
                        : DwordOr(registry, HKEY_LOCAL_MACHINE, handset::kFmRadioKey, u"RadioOn", 0) != 0 ? "playing"
                                                                                                          : "stopped";
    const DWORD play = DwordOr(registry, HKEY_LOCAL_MACHINE, handset::kMediaPlayerKey, u"PlayStatus", 0);
    const char* player = !apps.mediaPlayer().IsOpen()            ? "closed"
                         : play == handset::kMediaPlayerPlaying ? "playing"
                                                                 : "paused";
    return {{"fmradio", radio}, {"mediaplayer", player}, {"camera", apps.camera().IsOpen() ? "open" : "closed"}};
}

std::string PowerName(DWORD flags) {
    // Several flags may be set at once and the first match wins: on comes before idle, idle before
    // unattended. Flags with none of these bits are given as their number.
    if (flags & POWER_STATE_ON) return "on";
    if (flags & (POWER_STATE_IDLE | POWER_STATE_USERIDLE)) return "idle";
    if (flags & POWER_STATE_UNATTENDED) return "unattended";
    return handset::HexId(flags);
}

std::string ZoneText(int minutes) {
    char text[8];
    // The sign is taken off before dividing, or both parts would come out negative: -210 gives
    // 210, then 3 and 30, "-03:30". The % 100 holds the hours to two digits, so the text fits its
    // 8 bytes.
    const int magnitude = minutes < 0 ? -minutes : minutes;
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60 % 100, magnitude % 60);
    return text;
}

// The service's own timers the system holds for it ("AppArgTimer:ID"), in
// the order they are due: the next alarm, the next memorial-day notice, and
// a snooze (its id is the alert's with 0x20000000), which names the alert
// (the bubble's id) it brings back.
json PendingJson(const handset::UserNotifications& notifications) {
    std::vector<std::pair<std::string, json>> pending;
    const std::u16string prefix = u"AppArgTimer:";
    for (const handset::UserNotifications::Record& record : notifications.Records()) {
        if (record.type != CNT_TIME || !record.arguments.starts_with(prefix)) continue;
        const std::string digits = handset::ToUtf8(record.arguments.substr(prefix.size()));
        // std::stoull throws on text without digits and on overflow, so both are ruled out first:
        // ten digits always fit in 64 bits. The check after it drops ids beyond 32 bits, such as
        // 4294967296.
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const unsigned long long id = std::stoull(digits);
        if (id > 0xFFFFFFFFull) continue;
        json entry = {{"at", handset::FormatWall(handset::WallFromSystemTime(record.start))}, {"timer", handset::HexId(uint32_t(id))}};
        // The top four bits of the id tell the kind and the low 28 carry the rest: 536870917 is
        // 0x20000005, a snooze for alert 5.
        switch (id >> 28) {
        case 1: entry["what"] = "alarm"; break;
        case 2: entry["what"] = "snooze"; entry["alert"] = handset::HexId(uint32_t(id & 0x0FFFFFFF)); break;
        case 3: entry["what"] = "memorial day"; break;
        default: entry["what"] = "timer"; break;
        }
        pending.emplace_back(entry["at"].get<std::string>(), std::move(entry));
    }
    // The order is that of the "at" texts, so it follows time only as long as FormatWall writes
    // texts that sort as their times do. Entries due at the same time keep the order of Records().
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    json list = json::array();
    for (auto& [at, entry] : pending) list.push_back(std::move(entry));
    return list;
}

// Invalid UTF-8 in a string is replaced; with the library's default handler dump would throw, and
// one bad text would cost the whole state.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// An object's text without its braces: its members, to be joined with others'.
std::string Members(const json& object) {
    // {"a":1} becomes "a":1. The object must have at least one member, since JoinState puts a
    // comma after the text whatever it holds.
    const std::string text = Dump(object);
    return text.substr(1, text.size() - 2);
}

// The Clock's alarms and memorial days, as the members of an object.
std::string SettingsMembers(handset::ControllerRegistry& registry) {
    return Members({{"alarms", SettingsJson(registry, handset::ClockEntryKind::Alarm)},
                    {"mdays", SettingsJson(registry, handset::ClockEntryKind::MemorialDay)}});
}

// Everything of the state but the Clock's settings and the bubbles, as an object.
json StateWithoutKeptParts(handset::Handset& handset, const PaceInfo& pace, bool eventsView) {
    // Ticks are turned into wall time by their distance from now: at tick 5000, something due at
    // 8000 is shown as the local time plus 3000. Something already overdue is shown as due now, as
    // the unsigned difference would wrap. UINT64_MAX stands for nothing due and gives null.
    const uint64_t due = handset.NextDueTick();
    const uint64_t tick = handset.Tick();
    json sound = nullptr;
    if (const handset::SoundLibrary::Sound* audible = handset.devices().soundLibrary().Audible())
        sound = {{"sound", handset::ToUtf8(audible->sound)},
                 {"script", handset::ToUtf8(audible->script)},
                 {"event", handset::ToUtf8(audible->event)}};
    const handset::FmRadioDriver& radio = handset.devices().fmRadio();
    json state = {
        {"clock",
         {{"local", handset::FormatWall(handset.LocalNow())},
          {"zone", ZoneText(handset.ZoneOffsetMinutes())},
          {"rate", pace.rate},
          {"nextDue", due == UINT64_MAX ? json(nullptr)
                                        : json(handset::FormatWall(handset.LocalNow() +
                                                                   static_cast<handset::WallMs>(due > tick ? due - tick : 0)))}}},
        {"screen",
         {{"width", GetSystemMetrics(SM_CXSCREEN)},
          {"height", GetSystemMetrics(SM_CYSCREEN)},
          {"caption", GetSystemMetrics(SM_CYCAPTION)},
          {"menu", GetSystemMetrics(SM_CYMENU)}}},
        {"indicators", IndicatorsJson(handset.registry())},
        {"sound", sound},
        {"radio", {{"on", radio.IsOn()}, {"frequency", radio.Frequency()}}},
        {"apps", AppsJson(handset)},
        {"power", PowerName(handset.power().StateFlags())},
        {"service", ServiceRunning(handset) ? "running" : "stopped"},
        {"pending", PendingJson(handset.notifications())},
        {"view", eventsView ? "events" : "trace"},
    };
    return state;
}

// One object of the kept parts' members and the rest's, written over state
// (its buffer kept: the text is as long as the last one, give or take).
void JoinState(const std::string& settings, const std::string& bubbles, const std::string& rest, std::string& state) {
    state.clear();
    // append(rest, 1) takes rest from index 1 to its end: the opening brace is skipped, having
    // been written already, and the closing one ends the joined object.
    state.append("{").append(settings).append(",").append(bubbles).append(",").append(rest, 1);
}

}  // namespace

template <class Build>
bool PhoneSnapshot::Refresh(KeptPart& part, uint64_t changes, Build build) {
    // The change count must move with every change that build would show, or the old text stays.
    // It was read before build runs, so a change made meanwhile is picked up by the next call.
    if (part.readAt == changes) return false;
    std::string text = build();
    part.readAt = changes;
    // readAt has moved on even when the text is the same, so a change that does not show, such as
    // one elsewhere in the registry, costs one build and does not count as a change of state.
    if (text == part.text) return false;
    part.text = std::move(text);
    return true;
}

const std::string& PhoneSnapshot::Describe(handset::Handset& handset, const PaceInfo& pace, bool eventsView) {
    bool changed = Refresh(m_settings, handset.registry().ChangeCount(),
                           [&] { return SettingsMembers(handset.registry()); });
    // Refresh stands to the left of || so that it runs even when the settings have changed; the
    // other way round it would be skipped and the joined state would carry old bubbles.
    changed = Refresh(m_bubbles, handset.shell().ChangeCount(),
                      [&] { return Members({{"bubbles", BubblesJson(handset.shell())}}); }) ||
              changed;
    std::string rest = Dump(StateWithoutKeptParts(handset, pace, eventsView));
    if (rest != m_rest) {
        m_rest = std::move(rest);
        changed = true;
    }
    // The empty test makes the first call build the text in any case. The reference returned is to
    // m_state, which a later call overwrites in place, so a caller that needs the text longer must
    // copy it.
    if (changed || m_state.empty()) {
        JoinState(m_settings.text, m_bubbles.text, m_rest, m_state);
        ++m_version;
    }
    return m_state;
}

}  // namespace qvsim
