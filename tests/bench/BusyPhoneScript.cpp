/*
 * Builds script text only; playing it is the caller's job. One object must supply the set-up and
 * then the days in order, because the date and the alert number both run on from day to day.
 */
#include "bench/BusyPhoneScript.h"

#include <cstdio>

#include "kernel/Calendar.h"

namespace qvbench {

namespace {

constexpr int kAlarmHours[] = {6, 8, 10, 12, 16, 20};

std::string DateOfDay(int dayIndex) {
    // The ll suffix keeps the product 64-bit; as a 32-bit int it would overflow from day 25.
    const handset::WallMs day = handset::WallFromParts(2026, 1, 5, 0, 0, 0) + dayIndex * 86400000ll;
    const SYSTEMTIME st = handset::SystemTimeFromWall(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
    return text;
}

}  // namespace

std::string BusyPhoneScript::Setup() {
    std::string lines = "time 2026-01-05 05:00\n";
    for (int i = 0; i < 6; ++i)
        lines += "alarm " + std::to_string(i + 1) + " Hour=" + std::to_string(kAlarmHours[i]) +
                 " Minute=0 Repeat=1 RepeatMask=0x7f Snooze=5 Name=\"Alarm " + std::to_string(i + 1) + "\"\n";
    lines += "boot\n";
    return lines;
}

std::string BusyPhoneScript::NextDay() {
    const std::string date = DateOfDay(m_dayIndex++);
    std::string lines;
    char id[16];
    for (int hour : kAlarmHours) {
        // Incremented once per alarm hour, before use: day one takes 0x01000001 to 0x01000006, day
        // two starts at 0x01000007.
        std::snprintf(id, sizeof id, "0x%08x", 0x01000000u + ++m_alertSeq);
        char at[8];
        std::snprintf(at, sizeof at, "%02d", hour);
        lines += "wait until " + date + " " + at + ":00:10\n";
        lines += "softkey " + std::string(id) + " Snooze\n";
        lines += "wait until " + date + " " + at + ":10:10\n";
        lines += "key 0x41\n";
        lines += "wait until " + date + " " + at + ":20:10\n";
        lines += "softkey " + std::string(id) + " Dismiss\n";
        // Placed after the 12:20:10 dismissal and before 16:00, so the script's times keep rising.
        if (hour == 12) {
            lines += "wait until " + date + " 13:00:00\ncall incoming\nwait 3m\ncall end\n";
        }
    }
    return lines;
}

std::string BusyPhoneScript::NextYear() {
    std::string lines;
    // Leap years are not considered: the fourth year starts on 2029-01-04.
    for (int day = 0; day < 365; ++day) lines += NextDay();
    return lines;
}

}  // namespace qvbench
