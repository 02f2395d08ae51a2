#include "ShellManager.h"

#include "../../src/app/platform/Platform.h"

namespace handset {

void ShellManager::OnProcessEnd(Process&) {}

}  // namespace handset

// The shell's window helpers keep the input panel and activation in step; the
// handset has neither, so they only report success.
BOOL WINAPI SHInitExtraControls() { return TRUE; }
BOOL WINAPI SHHandleWMActivate(HWND, WPARAM, LPARAM, SHACTIVATEINFO* psai, DWORD) { return psai != nullptr; }
BOOL WINAPI SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* psai) { return psai != nullptr; }
