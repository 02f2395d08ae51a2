/*
 * Builds each line whole in memory, newline included, and passes it to standard output; an event
 * takes the same path once the local time stands in front of it. One mutex for the process keeps
 * its threads' writes apart. The result of the write is not looked at, so callers never learn that
 * a line failed to go out.
 */
#include "PhoneOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "PhoneClock.h"
#include "Win32Imports.h"
#include "kernel/Calendar.h"

namespace bridge {

namespace {

std::mutex& OutputMutex() {
    static std::mutex mutex;
    return mutex;
}

bool TagsThreads() {
    // Read once, at the first line printed; later changes to the environment have no effect.
    static const bool tags = std::getenv("QV_TRACE_THREADS") != nullptr;
    return tags;
}

}  // namespace

void PrintLine(std::string_view line) {
    std::string text;
    if (TagsThreads()) {
        char tag[48];
        std::snprintf(tag, sizeof tag, "[%lu.%lu] ", static_cast<unsigned long>(Win32_GetCurrentProcessId()),
                      static_cast<unsigned long>(Win32_GetCurrentThreadId()));
        text = tag;
    }
    text.append(line);
    text += '\n';
    // One write a line: lines of other processes on the same pipe never cut into it.
    std::lock_guard<std::mutex> hold(OutputMutex());
    DWORD written = 0;
    Win32_WriteFile(Win32_GetStdHandle(QV_STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                    &written, nullptr);
}

void PrintEvent(std::string_view what) {
    std::string line = "@ " + handset::FormatWall(LocalNowMs()) + " ";
    line.append(what);
    PrintLine(line);
}

}  // namespace bridge
