// The lines of the service's alert trace that the alert judges of the
// randomized simulation read, taken apart: the sound manager's calls and
// status, the action hook's start and stop, the notifier's handlers and the
// bubble events. Shared by HookJudge, OtherAppsJudge and SoundChoiceJudge.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace qvsimcheck {

// The rest of `line` after `prefix`, or nullopt when it does not begin so.
inline std::optional<std::string> After(const std::string& line, const std::string& prefix) {
    if (!line.starts_with(prefix)) return std::nullopt;
    return line.substr(prefix.size());
}

inline const char kManagerLine[] = "[QV][A/I] CAlarmSoundManager::";
inline const char kPlayLine[] = "[QV][A/I] CAlarmSoundManager::Play(";
inline const char kSetStatusLine[] = "[QV][A/I] CAlarmSoundManager::SetStatus(";
inline const char kHookStartLine[] = "[QV][E/I] CActionHook::Start(";
inline const char kHookStopLine[] = "[QV][E/I] CActionHook::Stop()";
inline const char kHookProcLine[] = "[QV][E/I] ETL::JournalRecordProc";
inline const char kUserActionLine[] = "[QV][A/I] OnNotifyUserAction(";
inline const char kSoundStopLine[] = "[QV][A/I] OnNotifySoundStop(";
inline const char kPowerOffLine[] = "[QV][E/I] get the power off event";
inline const char kRadioAppOnLine[] = "[QV][A/I] m_bFmRadioOnBefore = 1";
inline const char kSettingsChangedLine[] = "[QV][A/I] Alarm settings changed, notification removed";

constexpr uint32_t kAlertKindMask = 0x0F000000;
constexpr uint32_t kAlarmAlert = 0x01000000;
constexpr uint32_t kMDayAlert = 0x02000000;
constexpr uint32_t kFmWarningAlert = 0x04000000;

// The status `SetStatus` traced (0 stopped, 1 playing, 2 paused), or -1.
inline long TracedStatus(const std::string& line) {
    const std::optional<std::string> rest = After(line, kSetStatusLine);
    return rest ? std::strtol(rest->c_str(), nullptr, 10) : -1;
}

// The alert id a handler traced in "(0x%08x)" after `prefix`, or 0.
inline uint32_t TracedAlertId(const std::string& line, const std::string& prefix) {
    const std::optional<std::string> rest = After(line, prefix);
    return rest ? static_cast<uint32_t>(std::strtoul(rest->c_str(), nullptr, 16)) : 0;
}

// The id of a `bubble 0xID ...` event, or 0.
inline uint32_t BubbleId(const std::string& event) {
    const std::optional<std::string> rest = After(event, "bubble 0x");
    return rest ? static_cast<uint32_t>(std::strtoul(rest->c_str(), nullptr, 16)) : 0;
}

inline std::string HexId(uint32_t id) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(id >> shift) & 0xF];
    return text;
}

}  // namespace qvsimcheck
