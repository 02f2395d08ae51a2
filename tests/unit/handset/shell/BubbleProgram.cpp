/*
 * Runs a test's function as a program on the simulated handset. StartBubbleProgram stores the
 * function in a static slot, registers the image and starts it; the entry point then calls
 * whatever the slot holds. Inside that program the function can load the image's menus, call
 * CreateSink for a window whose procedure prints what reaches it, and call Pump to dispatch
 * messages to that window.
 */
#include "unit/handset/shell/BubbleProgram.h"

#include <cstdio>
#include <string>

#include "Handset.h"
#include "kernel/Scheduler.h"
#include "text/Utf.h"

namespace shelltest {

namespace {

const char16_t kPath[] = u"\\Windows\\BubbleTest.exe";

const RESOURCE_MENU_ITEM kAlarmItems[] = {{kDismissItem, u"Dismiss"}, {kSnoozeItem, u"Snooze"}};
const RESOURCE_MENU_ITEM kOkItems[] = {{kOkItem, u"OK"}};
const RESOURCE_MENU kMenus[] = {{kAlarmMenu, kAlarmItems, 2}, {kOkMenu, kOkItems, 1}};
const PROGRAM_RESOURCES kResources = {nullptr, 0, kMenus, 2, nullptr, 0};

// One slot serves every start. It is read when the entry point runs, so a body stored before then
// replaces the one an earlier start was given.
std::function<int()>& Body() {
    static std::function<int()> body;
    return body;
}

int WINAPI BubbleWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return Body()(); }

const PROGRAM_IMAGE kImage = {&BubbleWinMain, &kResources};

void Report(const char* text) { NKDbgPrintfW(u"%s\r\n", handset::FromUtf8(text).c_str()); }

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    char line[160];
    if (msg == WM_COMMAND) {
        std::snprintf(line, sizeof line, "sink WM_COMMAND wParam=0x%08x lParam=0x%08x", static_cast<unsigned>(wParam),
                      static_cast<unsigned>(lParam));
        Report(line);
        return 0;
    }
    if (msg == WM_NOTIFY) {
        // For WM_NOTIFY, lParam is a pointer to the record. The lParam printed is the record's own
        // field, the value given when the bubble was added.
        const NMSHN* record = reinterpret_cast<const NMSHN*>(lParam);
        std::snprintf(line, sizeof line, "sink WM_NOTIFY wParam=0x%08x code=%d idFrom=0x%08x lParam=%ld",
                      static_cast<unsigned>(wParam), static_cast<int>(record->hdr.code),
                      static_cast<unsigned>(record->hdr.idFrom), static_cast<long>(record->lParam));
        Report(line);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

DWORD StartBubbleProgram(handset::Handset& hs, std::function<int()> body) {
    hs.scheduler().ObserveFromController();  // the body is the test's, shared with the program
    Body() = std::move(body);
    hs.RegisterProgram(kPath, &kImage);
    return hs.StartProgram(kPath, u"");
}

HWND CreateSink() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = u"BubbleSink";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"BubbleSink", u"Sink", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

int Pump() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // GetMessageW fills msg for WM_QUIT too, so wParam is the exit code passed to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

SHNOTIFICATIONDATA MakeBubble(DWORD id, const CLSID& clsid, HWND sink, HMENU menu, LPCWSTR title, LPCWSTR html) {
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = id;
    data.npPriority = SHNP_INFORM;
    data.csDuration = 0xFFFFFFFF;
    // SHNF_HASMENU follows the handle, so a test wanting the flag without a menu sets it
    // afterwards.
    data.grfFlags = SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT | SHNF_TITLETIME | (menu ? SHNF_HASMENU : 0);
    data.clsid = clsid;
    data.hwndSink = sink;
    data.pszHTML = html;
    data.pszTitle = title;
    data.skm.hMenu = menu;
    return data;
}

}  // namespace shelltest
