/*
 * Runs a test body as the entry point of a simulated process and gives it a scheduler whose fire
 * messages and timers it can inspect. RunInService stores the body in a static slot, starts the
 * program the constructor registered, whose entry point calls that slot, and then moves handset
 * time on until the process ends. Within the body an EvaluationRig makes the calling thread the
 * receiver of fired settings, so they can be taken straight from its queue. The other helpers seed
 * and read the registry, the clock and the printed lines around such a run.
 */
#include "unit/service/catalogue/CatalogueFixture.h"

#include <cstdio>

#include "apps/ClockApp.h"
#include "kernel/Calendar.h"
#include "registry/ControllerRegistry.h"
#include "resources/Resources.h"
#include "support/SchedulerTestAccess.h"
#include "text/Utf.h"

namespace qvtest {

const std::u16string kAlarmRoot = handset::kClockAlarmRoot;
const std::u16string kMDayRoot = handset::kClockMDayRoot;

namespace {

const std::u16string kServicePath = u"\\Windows\\catalogue-test.exe";

// A plain entry point cannot carry captures, so the body waits here for ServiceTestMain. There is
// one slot, so runs must not be nested.
std::function<void()>& ServiceBody() {
    static std::function<void()> body;
    return body;
}

int WINAPI ServiceTestMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    ServiceBody()();
    return 0;
}

const PROGRAM_IMAGE kServiceImage = {&ServiceTestMain, &g_QuorvaleResources};

std::string Format(const SYSTEMTIME& st) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    return text;
}

}  // namespace

std::u16string ToU16(const std::string& text) { return handset::FromUtf8(text); }

// ---- EvaluationRig ------------------------------------------------------------------------

EvaluationRig::EvaluationRig() : m_pScheduler(new CAlarmScheduler()) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"CatalogueTimerOwner";
    RegisterClassW(&wc);
    m_pScheduler->m_hWnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                           nullptr, nullptr);
    Inside(*m_pScheduler).ModulePath() = u"\\Windows\\no-such-program.exe";
    // With both flags set, the first evaluation reads the entries from the registry, not from a
    // list an earlier run left in memory.
    Inside(*m_pScheduler).ReloadAlarms() = true;
    Inside(*m_pScheduler).ReloadMDays() = true;
    Inside(*m_pScheduler).LastAlarmCheck() = GetLocalTimeToMinute();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its queue
    Inside(*m_pScheduler).NotifierThreadId() = GetCurrentThreadId();
}

EvaluationRig::~EvaluationRig() {
    // Queued fire messages still own heap copies. Taking them here frees those the test did not
    // collect.
    TakeFiredAlarms();
    TakeFiredMDays();
    DestroyWindow(m_pScheduler->m_hWnd);
}

void EvaluationRig::SetLastAlarmCheck(WORD wYear, WORD wMonth, WORD wDay, WORD wHour, WORD wMinute) {
    SYSTEMTIME st{};
    st.wYear = wYear;
    st.wMonth = wMonth;
    st.wDay = wDay;
    st.wHour = wHour;
    st.wMinute = wMinute;
    NormalizeSystemTime(st);
    Inside(*m_pScheduler).LastAlarmCheck() = st;
}

std::vector<AlarmSetting> EvaluationRig::TakeFiredAlarms() {
    std::vector<AlarmSetting> fired;
    MSG msg;
    // Using one message number for both ends of the filter leaves the other kind of fire message
    // queued, so the two Take methods can be called in either order.
    while (PeekMessageW(&msg, nullptr, WM_FIRE_ALARM, WM_FIRE_ALARM, PM_REMOVE)) {
        // wParam carries a heap copy that now belongs to the receiver; it is freed once its value
        // is in the result.
        std::unique_ptr<AlarmSetting> copy(reinterpret_cast<AlarmSetting*>(msg.wParam));
        fired.push_back(*copy);
    }
    return fired;
}

std::vector<MDaySetting> EvaluationRig::TakeFiredMDays() {
    std::vector<MDaySetting> fired;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_FIRE_MDAY, WM_FIRE_MDAY, PM_REMOVE)) {
        std::unique_ptr<MDaySetting> copy(reinterpret_cast<MDaySetting*>(msg.wParam));
        fired.push_back(*copy);
    }
    return fired;
}

std::string EvaluationRig::TimerDue(DWORD dwTimerId) const {
    auto it = Inside(*m_pScheduler).Timers().find(dwTimerId);
    if (it == Inside(*m_pScheduler).Timers().end()) return "none";
    return Format(it->second->stDueTime);
}

// ---- CatalogueFixture -------------------------------------------------------------------

CatalogueFixture::CatalogueFixture() { hs.RegisterProgram(kServicePath, &kServiceImage); }

// The body usually captures the caller's locals by reference. That works because this call returns
// after the process has ended, or after the loop below has given up on it.
void CatalogueFixture::RunInService(std::function<void()> body) {
    ServiceBody() = std::move(body);
    const DWORD pid = hs.StartProgram(kServicePath, u"");
    hs.RunUntilIdle();
    // A body that sleeps needs time to pass: move on to each next deadline
    // until it has returned.
    for (int step = 0; step < 100000 && hs.IsProcessRunning(pid); ++step) {
        const uint64_t next = hs.NextDueTick();
        // No deadline is left, so a body still waiting could not be woken by the passing of time.
        if (next == UINT64_MAX) break;
        hs.RunFor(next > hs.Tick() ? next - hs.Tick() : 0);
    }
    // Drops the captures, which refer to locals of a test that is about to go on or end.
    ServiceBody() = nullptr;
}

// A moment already past returns at once. The wait is in milliseconds and must fit a DWORD, so one
// call can cover about 49 days.
void CatalogueFixture::SleepUntil(int year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
    const handset::WallMs target = handset::WallFromParts(year, month, day, hour, minute, 0);
    const handset::WallMs now = hs.LocalNow();
    if (target > now) Sleep(static_cast<DWORD>(target - now));
}

void CatalogueFixture::At(int year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
    hs.SetLocalTimeQuietly(handset::WallFromParts(year, month, day, hour, minute, 0));
}

void CatalogueFixture::SetValue(const std::u16string& root, const std::string& entry, const std::u16string& name,
                                DWORD type, const std::vector<BYTE>& data) {
    // An empty entry addresses the root key itself.
    const std::u16string key = entry.empty() ? root : root + u"\\" + ToU16(entry);
    ASSERT_EQ(ERROR_SUCCESS, hs.registry().SetValue(HKEY_CURRENT_USER, key, name, type, data));
}

void CatalogueFixture::Alarm(const std::string& entry, DWORD hour, DWORD minute, DWORD repeatMask) {
    SetDword(kAlarmRoot, entry, u"Hour", hour);
    SetDword(kAlarmRoot, entry, u"Minute", minute);
    if (repeatMask != 0) {
        SetDword(kAlarmRoot, entry, u"Repeat", 1);
        SetDword(kAlarmRoot, entry, u"RepeatMask", repeatMask);
    }
}

bool CatalogueFixture::HasValue(const std::u16string& key, const std::u16string& name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    return hs.registry().GetValue(HKEY_CURRENT_USER, key, name, &type, &data);
}

// The result is wider than a DWORD so that -1 cannot be mistaken for data: a stored 0xFFFFFFFF
// comes back as 4294967295. Bytes are joined lowest first, and the top one is widened to unsigned
// before the shift to keep it out of a sign bit.
long long CatalogueFixture::Dword(const std::u16string& key, const std::u16string& name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!hs.registry().GetValue(HKEY_CURRENT_USER, key, name, &type, &data) || type != REG_DWORD ||
        data.size() != 4)
        return -1;
    return static_cast<long long>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
}

size_t CatalogueFixture::CountLines(const std::string& text) const {
    size_t count = 0;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

}  // namespace qvtest
