/*
 * Drives a simulated handset for the alert tests and reads back what it did. The constructor only
 * registers the program; Boot starts it, and entries may be written before or after that. Helpers
 * that act for the Clock or the user let the handset run until idle, so a test can check right
 * after the call, while handset time moves on by the waits. Count, Events and EventTimes search
 * the whole trace gathered so far, whereas Bubbles and CountPending ask for the present state.
 */
#include "unit/service/notifier/AlertFixture.h"

#include "app/QuorvaleImage.h"
#include "apps/ClockApp.h"
#include "input/InputManager.h"
#include "kernel/Calendar.h"
#include "notify/UserNotifications.h"
#include "power/PowerManager.h"
#include "registry/ControllerRegistry.h"
#include "registry/RegistryData.h"
#include "shell/ShellManager.h"
#include "windows/WindowManager.h"

namespace qvtest {

namespace {

// The Clock writes the entry: its name, then each DWORD value.
void WriteEntry(handset::ControllerRegistry& registry, handset::ClockEntryKind kind, const std::u16string& number,
                const std::u16string& name, SettingValues values) {
    // The name goes first as text, then the values as DWORDs in the order given. Nothing runs
    // here; the callers let the handset take notice.
    std::vector<handset::RegistryValue> writes = {{u"Name", REG_SZ, handset::StringData(name)}};
    for (const auto& value : values) writes.push_back({value.first, REG_DWORD, handset::DwordData(value.second)});
    handset::ClockApp(registry).WriteEntry(kind, number, writes);
}

// "@ 2026-01-05 09:01:00 what": the event's time and what.
bool SplitEvent(const std::string& line, std::string* time, std::string* what) {
    // Mark, date and blanks take 13 characters, the time 8, and the event's text begins at 22. The
    // length is tested first because substr throws when its start lies past the end. On false both
    // outputs keep their old contents.
    if (line.size() < 22 || line[0] != '@') return false;
    *time = line.substr(13, 8);
    *what = line.substr(22);
    return true;
}

}  // namespace

AlertFixture::AlertFixture() { hs.RegisterProgram(QV_EXECUTABLE_PATH, &g_QuorvaleImage); }

void AlertFixture::At(int year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
    hs.SetLocalTimeQuietly(handset::WallFromParts(year, month, day, hour, minute, 0));
}

void AlertFixture::Boot() {
    hs.StartProgram(QV_EXECUTABLE_PATH, u"");
    hs.RunUntilIdle();
}

void AlertFixture::Alarm(const std::u16string& number, const std::u16string& name, SettingValues values) {
    WriteEntry(hs.registry(), handset::ClockEntryKind::Alarm, number, name, values);
    hs.RunUntilIdle();
}

void AlertFixture::MDay(const std::u16string& number, const std::u16string& name, SettingValues values) {
    WriteEntry(hs.registry(), handset::ClockEntryKind::MemorialDay, number, name, values);
    hs.RunUntilIdle();
}

void AlertFixture::DeleteAlarm(const std::u16string& number) {
    handset::ClockApp(hs.registry()).DeleteEntry(handset::ClockEntryKind::Alarm, number);
    hs.RunUntilIdle();
}

void AlertFixture::WaitUntil(unsigned hour, unsigned minute, unsigned second) {
    const SYSTEMTIME now = hs.LocalTime();
    const handset::WallMs target = handset::WallFromParts(now.wYear, now.wMonth, now.wDay, hour, minute, second);
    const handset::WallMs from = hs.LocalNow();
    // Without this test a time already past would wrap to an immense wait in the unsigned cast. An
    // earlier time thus returns at once and does not roll over to the next day. At 09:01:10,
    // WaitUntil(9, 1, 20) runs 10000 ms.
    if (target > from) hs.RunFor(static_cast<uint64_t>(target - from));
}

bool AlertFixture::Choose(DWORD id, const std::u16string& label) {
    const bool chosen = hs.shell().ChooseSoftKey(id, label) == handset::ShellManager::ChoiceResult::Chosen;
    hs.RunUntilIdle();
    return chosen;
}

void AlertFixture::Key(UINT vk, bool systemKey) {
    hs.input().Key(vk, systemKey);
    hs.RunUntilIdle();
}

void AlertFixture::Call(handset::CallState state) {
    handset::PhoneSettings(hs.registry()).SetCall(state);
    hs.RunUntilIdle();
}

void AlertFixture::Earphone(bool plugged) {
    handset::PhoneSettings(hs.registry()).SetEarphone(plugged);
    hs.RunUntilIdle();
}

void AlertFixture::Command(WORD itemId, DWORD alertId) {
    HWND notifier = hs.windows().FindWindowByName(u"QVWND:NotifierClass", u"QVWND:NotifierWindow");
    // A missing window ends only this function; the test goes on with the failure noted. The
    // message is posted, not sent, so it is handled while the handset runs until idle.
    ASSERT_NE(notifier, nullptr);
    hs.windows().PostMessage(notifier, WM_COMMAND, itemId, static_cast<LPARAM>(alertId));
    hs.RunUntilIdle();
}

void AlertFixture::PowerIdle() {
    hs.power().Transition(POWER_STATE_IDLE, u"useridle");
    hs.RunUntilIdle();
}

void AlertFixture::SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value) {
    hs.registry().SetDword(root, subKey, name, value);
    hs.RunUntilIdle();
}

std::vector<std::string> AlertFixture::Bubbles() {
    std::vector<std::string> shown;
    // The shell's list has a line saying none when no bubble is up; skipping it makes the result
    // empty then.
    for (const std::string& line : hs.shell().Describe())
        if (line != "  none") shown.push_back(line.substr(2));
    return shown;
}

size_t AlertFixture::Count(const std::string& text) const {
    size_t n = 0;
    // Adds one per line, however often the text stands in it.
    for (const std::string& line : lines) n += line.find(text) != std::string::npos;
    return n;
}

size_t AlertFixture::CountPending(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : hs.notifications().Describe()) n += line.find(text) != std::string::npos;
    return n;
}

// The first argument must open the event, while the second may stand anywhere in it. Lines that
// are not events, such as the service's own trace, are passed over.
std::vector<std::string> AlertFixture::Events(const std::string& text, const std::string& containing) const {
    std::vector<std::string> found;
    std::string time, what;
    for (const std::string& line : lines)
        if (SplitEvent(line, &time, &what) && what.compare(0, text.size(), text) == 0 &&
            what.find(containing) != std::string::npos)
            found.push_back(what);
    return found;
}

// Repeats are kept: two events in the same second give that time twice.
std::vector<std::string> AlertFixture::EventTimes(const std::string& text) const {
    std::vector<std::string> found;
    std::string time, what;
    for (const std::string& line : lines)
        if (SplitEvent(line, &time, &what) && what.compare(0, text.size(), text) == 0) found.push_back(time);
    return found;
}

}  // namespace qvtest
