/*
 * Lets a test run functions inside a simulated service process and look at what came out. The
 * constructor starts the process, whose main function creates the sink window and pumps its
 * messages. OnServiceThread queues a function and posts its address to the sink, where the window
 * procedure calls it. Other private messages end up in a list that the counting helpers search,
 * while further helpers cut up the printed lines and access the registry.
 */
#include "unit/service/sound/ServiceThreadFixture.h"

#include "app/Messages.h"
#include "apps/PhoneSettings.h"
#include "registry/ControllerRegistry.h"
#include "windows/WindowManager.h"

namespace qvtest {

namespace {

// Reserved on the sink window: its wParam is called as a function pointer, so no other sender may
// use this number there.
constexpr UINT kRunWork = WM_APP + 1;

}  // namespace

ServiceThreadFixture::ServiceThreadFixture() {
    servicePid = RunProcess([this](LPWSTR) { return _Main(); });
}

int ServiceThreadFixture::_Main() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &SinkProc;
    wc.lpszClassName = u"SoundTestSink";
    RegisterClassW(&wc);
    sink = CreateWindowExW(0, u"SoundTestSink", u"Sink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Until this is set the window procedure finds no fixture, so messages sent during creation
    // get default handling.
    SetWindowLongPtrW(sink, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

LRESULT CALLBACK ServiceThreadFixture::SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ServiceThreadFixture*>(GetWindowLongPtrW(hwnd, GWL_USERDATA));
    // Has to come before the range check below, since kRunWork lies in that range and would
    // otherwise be recorded instead of run.
    if (self != nullptr && message == kRunWork) {
        (*reinterpret_cast<std::function<void()>*>(wParam))();
        return 0;
    }
    if (self != nullptr && message >= WM_APP) {
        // The time is the tick count on arrival here, not when the message was posted.
        self->received.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void ServiceThreadFixture::OnServiceThread(std::function<void()> fn) {
    // A deque doesn't move its elements on push_back, so addresses posted earlier stay valid even
    // while an earlier function is still waiting.
    m_work.push_back(std::move(fn));
    hs.windows().PostMessage(sink, kRunWork, reinterpret_cast<WPARAM>(&m_work.back()), 0);
    hs.RunUntilIdle();
}

void ServiceThreadFixture::SetDword(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                    DWORD value) {
    hs.registry().SetDword(root, subKey, name, value);
}

void ServiceThreadFixture::SetString(HKEY root, const std::u16string& subKey, const std::u16string& name,
                                     const std::u16string& text) {
    hs.registry().SetString(root, subKey, name, text);
}

// Gives no value unless the type is REG_DWORD and the data is exactly 4 bytes. The lowest byte
// comes first: BA 27 00 00 is 0x27BA, or 10170.
std::optional<DWORD> ServiceThreadFixture::GetDword(HKEY root, const std::u16string& subKey,
                                                    const std::u16string& name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!hs.registry().GetValue(root, subKey, name, &type, &data) || type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    return static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
           static_cast<DWORD>(data[3]) << 24;
}

std::vector<LPARAM> ServiceThreadFixture::SoundStops() const {
    std::vector<LPARAM> stops;
    for (const MSG& msg : received)
        if (msg.message == WM_NOTIFY_SOUND_STOP) stops.push_back(msg.lParam);
    return stops;
}

size_t ServiceThreadFixture::CountReceived(UINT message) const {
    size_t count = 0;
    for (const MSG& msg : received)
        if (msg.message == message) ++count;
    return count;
}

// The position is shared with TakeLinesWithoutTime, so a line taken through one is not returned by
// the other. CountLines ignores it and searches from the start.
std::vector<std::string> ServiceThreadFixture::TakeLines() {
    std::vector<std::string> taken(lines.begin() + static_cast<std::ptrdiff_t>(m_taken), lines.end());
    m_taken = lines.size();
    return taken;
}

// Lines that are shorter or don't begin with '@' come back unchanged.
std::string ServiceThreadFixture::WithoutTime(const std::string& line) {
    // "@ YYYY-MM-DD HH:MM:SS " is 22 characters.
    if (line.size() >= 22 && line[0] == '@') return "@ " + line.substr(22);
    return line;
}

std::vector<std::string> ServiceThreadFixture::TakeLinesWithoutTime() {
    std::vector<std::string> taken = TakeLines();
    for (auto& line : taken) line = WithoutTime(line);
    return taken;
}

size_t ServiceThreadFixture::CountLines(const std::string& text) const {
    size_t count = 0;
    for (auto& line : lines)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

}  // namespace qvtest
