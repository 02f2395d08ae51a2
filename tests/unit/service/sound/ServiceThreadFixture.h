// A handset with one service process whose main thread owns a sink window
// and pumps messages, as the notifier thread does. The test runs service code
// on that thread with OnServiceThread and lets handset time pass with
// hs.RunFor, so window-less timers, waits and posted messages behave as they
// do for the notifier. The sink records every private message it gets.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/HandsetFixture.h"

namespace qvtest {

class ServiceThreadFixture : public HandsetFixture {
protected:
    ServiceThreadFixture();

    // Runs fn on the service thread, then runs the handset until it is idle
    // (without moving the clock: fn may still be waiting when this returns).
    void OnServiceThread(std::function<void()> fn);

    // The lines printed since the last call (or since the start).
    std::vector<std::string> TakeLines();
    // Drops the time stamp of an event line: "@ 2026-01-05 09:00:00 sound stop" -> "@ sound stop".
    static std::string WithoutTime(const std::string& line);
    std::vector<std::string> TakeLinesWithoutTime();
    // Whether any line printed so far contains text, counted.
    size_t CountLines(const std::string& text) const;

    // Registry values as the controller reads and writes them.
    void SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name, DWORD value);
    void SetString(HKEY root, const std::u16string& subKey, const std::u16string& name, const std::u16string& text);
    std::optional<DWORD> GetDword(HKEY root, const std::u16string& subKey, const std::u16string& name);

    HWND sink = nullptr;
    DWORD servicePid = 0;
    // The private messages (WM_APP and up) the sink received, in order.
    std::vector<MSG> received;
    // The lParam of each WM_NOTIFY_SOUND_STOP received.
    std::vector<LPARAM> SoundStops() const;
    size_t CountReceived(UINT message) const;

private:
    static LRESULT CALLBACK SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    int _Main();

    std::deque<std::function<void()>> m_work;  // kept alive until the fixture goes
    size_t m_taken = 0;
};

}  // namespace qvtest
