// A handset with the real service booted, for the notifier's alerts: the
// test plays the Clock application (alarms and memorial days written to the
// registry), the user (soft keys, keys, calls, the earphone) and the clock,
// and reads the trace, the events and the bubbles the shell shows.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "apps/PhoneSettings.h"
#include "support/HandsetFixture.h"

namespace qvtest {

// DWORD values of a setting, by value name.
using SettingValues = std::initializer_list<std::pair<const char16_t*, DWORD>>;

class AlertFixture : public HandsetFixture {
protected:
    AlertFixture();

    // Sets the clock quietly (before Boot, to stage a scene).
    void At(int year, unsigned month, unsigned day, unsigned hour, unsigned minute);
    void Boot();

    // The Clock writes the entry (its DWORD values and its name) and adds 1
    // to the root's "Changed".
    void Alarm(const std::u16string& number, const std::u16string& name, SettingValues values);
    void MDay(const std::u16string& number, const std::u16string& name, SettingValues values);
    void DeleteAlarm(const std::u16string& number);

    // Lets handset time pass up to hh:mm:ss of the current day.
    void WaitUntil(unsigned hour, unsigned minute, unsigned second = 0);
    void Wait(uint64_t ms) { hs.RunFor(ms); }

    // The user chooses a soft key; false when the bubble or key is not there.
    bool Choose(DWORD id, const std::u16string& label);
    void Key(UINT vk, bool systemKey = false);
    void Call(handset::CallState state);
    void Earphone(bool plugged);
    // A WM_COMMAND with that item id and alert id reaches the notifier window
    // as if the shell had sent it (for commands no bubble offers).
    void Command(WORD itemId, DWORD alertId);
    void PowerIdle();
    void SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value);

    // The bubbles shown, as qvsim's `bubbles` prints them (without indent).
    std::vector<std::string> Bubbles();
    // Lines printed so far that contain text.
    size_t Count(const std::string& text) const;
    // The notifications pending now (as qvsim's `notifications` lists them)
    // that contain text.
    size_t CountPending(const std::string& text);
    // The handset events printed so far that begin with text (and contain
    // containing), without their time stamp ("@ 2026-01-05 09:01:00 bubble
    // ..." -> "bubble ...").
    std::vector<std::string> Events(const std::string& text, const std::string& containing = "") const;
    // The time stamps ("09:01:00") of the events that begin with text.
    std::vector<std::string> EventTimes(const std::string& text) const;
};

}  // namespace qvtest
