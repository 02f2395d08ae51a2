// A program for the shell's tests, in the place of the service: its image
// carries the soft-key menus bubbles take their keys from, its sink window
// reports on the debug port what the shell delivers to it, and its entry
// point runs the test's body. Used by the bubble and qvsim command tests.
//
// The sink's lines:
//   sink WM_COMMAND wParam=0x........ lParam=0x........
//   sink WM_NOTIFY wParam=0x........ code=N idFrom=0x........ lParam=N
#pragma once

#include <functional>

#include "app/platform/Platform.h"

namespace handset {
class Handset;
}

namespace shelltest {

constexpr UINT kAlarmMenu = 203;  // 32772 "Dismiss", 32773 "Snooze"
constexpr UINT kOkMenu = 210;     // 32775 "OK"
constexpr UINT kDismissItem = 32772;
constexpr UINT kSnoozeItem = 32773;
constexpr UINT kOkItem = 32775;

constexpr CLSID kAlarmClass = {0xCF9FB5FC, 0x8301, 0x45E5, {0xA9, 0xDE, 0x2D, 0x43, 0x0A, 0x30, 0xAC, 0xC1}};
constexpr CLSID kOtherClass = {0x444663C3, 0x64BF, 0x4009, {0x9E, 0x74, 0x70, 0x8F, 0xEF, 0x3B, 0xD6, 0xD5}};

// Registers the program on hs (replacing an earlier body) and starts it;
// the process id. The caller runs the handset.
DWORD StartBubbleProgram(handset::Handset& hs, std::function<int()> body);

// In the calling thread: a window that reports what it receives.
HWND CreateSink();
// Pumps the calling thread's messages until WM_QUIT.
int Pump();
// A bubble record as the service fills one; a non-null menu sets SHNF_HASMENU.
SHNOTIFICATIONDATA MakeBubble(DWORD id, const CLSID& clsid, HWND sink, HMENU menu, LPCWSTR title, LPCWSTR html);

}  // namespace shelltest
