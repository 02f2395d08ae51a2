// The notifier thread's start routine: it owns the notifier window and its
// message loop for the life of the thread.
#pragma once

#include "app/platform/Platform.h"

// The parameter is the scheduler; the thread only sets its m_hNotifierReady
// once its window (and so its queue) exists. The exit code is the wParam of
// the WM_QUIT that ended the loop, or 0 when the window could not be created.
DWORD WINAPI NotifierThreadProc(LPVOID lpParameter);
