// The program's entry point and the single-instance rule: every start passes
// through _tWinMain; a start that finds a running instance hands its argument
// over and exits, the others become the running instance, run the scheduler
// window's loop and, when it ends, start the program again.
#pragma once

#include "app/platform/Platform.h"

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

// Negative: the mutex could not be created; 1: an instance runs and this
// process must exit; 0: this process becomes the running instance.
HRESULT CheckPreviousInstance(HINSTANCE hInstance, LPCWSTR lpCmdLine);

// Runs the scheduler window's loop; its WM_QUIT's wParam, or 0 when the window
// could not be created. A start for the alarm timer's id makes the first alarm
// evaluation count the start minute as due.
int RunMainWindow(LPCWSTR lpCmdLine, int nShowCmd);

// Starts the program's own executable again with "AppArgCheckRun".
void RestartSelf();
