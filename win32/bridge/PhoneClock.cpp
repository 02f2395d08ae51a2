/*
 * Runs the phone's local clock from two stored values: the local time it was set to (Start) and
 * the real UTC time at that moment (Origin). Now is Start plus the real time passed since Origin,
 * so nothing has to tick, and processes that read the same store agree. The zone offset is stored
 * beside them and is used to get UTC from local time.
 */
#include "PhoneClock.h"

#include "ShimStore.h"
#include "DefaultClock.h"
#include "kernel/Calendar.h"

namespace bridge {

namespace {

int64_t RealUtcMs() {
    FILETIME ft{};
    Win32_GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // FILETIME counts units of 100 ns, so 10000 of them make a millisecond.
    return static_cast<int64_t>(ticks / 10000);
}

}  // namespace

void SetLocalNowMs(int64_t localMs) {
    HKEY key = OpenShimKey(u"Clock");
    if (key == nullptr) return;
    WriteQword(key, u"Start", static_cast<uint64_t>(localMs));
    WriteQword(key, u"Origin", static_cast<uint64_t>(RealUtcMs()));
    Win32_RegCloseKey(key);
}

namespace {

// True only when both values were read; one without the other gives no time.
bool ReadClockStart(uint64_t* start, uint64_t* origin) {
    HKEY key = OpenShimKey(u"Clock");
    const bool set = key != nullptr && ReadQword(key, u"Start", start) && ReadQword(key, u"Origin", origin);
    if (key != nullptr) Win32_RegCloseKey(key);
    return set;
}

}  // namespace

int64_t LocalNowMs() {
    uint64_t start = 0, origin = 0;
    if (!ReadClockStart(&start, &origin)) {
        CShimLock lock;
        // Another process may have set the clock since the read above.
        if (!ReadClockStart(&start, &origin)) {
            const int64_t first = handset::DefaultLocalTime();
            SetLocalNowMs(first);
            return first;
        }
    }
    // With Start 1000 and Origin 5000, a real time of 5250 gives 1250.
    return static_cast<int64_t>(start) + (RealUtcMs() - static_cast<int64_t>(origin));
}

// Moves local time by the change of offset, so UTC stays put: from 60 to 120 minutes the local
// clock jumps an hour ahead. The new local time is worked out before ZoneMinutes is written, as it
// needs the old offset. LocalNowMs may take CShimLock again inside this one, so the lock must
// allow nesting in a thread.
void SetZoneOffsetMinutes(int64_t minutes) {
    CShimLock lock;
    const int64_t local = LocalNowMs() + (minutes - ZoneOffsetMinutes()) * handset::kMsPerMinute;
    HKEY key = OpenShimKey(u"Clock");
    if (key == nullptr) return;
    WriteQword(key, u"ZoneMinutes", static_cast<uint64_t>(minutes));
    Win32_RegCloseKey(key);
    SetLocalNowMs(local);
}

int64_t ZoneOffsetMinutes() {
    HKEY key = OpenShimKey(u"Clock");
    uint64_t minutes = 0;
    if (key != nullptr) {
        ReadQword(key, u"ZoneMinutes", &minutes);
        Win32_RegCloseKey(key);
    }
    // A negative offset survives the round trip through the unsigned value: -300 is read back as
    // -300.
    return static_cast<int64_t>(minutes);
}

}  // namespace bridge

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime != nullptr) *lpSystemTime = handset::SystemTimeFromWall(bridge::LocalNowMs());
}

// UTC is local time less the offset: 12:00 at 120 minutes gives 10:00.
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime != nullptr)
        *lpSystemTime =
            handset::SystemTimeFromWall(bridge::LocalNowMs() - bridge::ZoneOffsetMinutes() * handset::kMsPerMinute);
}
