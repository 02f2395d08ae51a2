/*
 * Holds the fixed, sorted table of call names and answers membership by binary search, so the
 * order of the table is part of its correctness.
 */
#include "faults/FaultableCalls.h"

#include <algorithm>

namespace handset {

namespace {

// The order is by character code, not dictionary order: capitals come before small letters.
// "RegSetValueExW" therefore precedes "RegisterClassW" ('S' is 0x53, 'i' is 0x69), and
// "SHNotificationAdd" precedes "SendMessageW". A name inserted out of this order could be missed
// by IsFaultableCall, or hide its neighbours from it.
constexpr std::string_view kFaultableCalls[] = {
    "CallNextHookEx",
    "CeClearUserNotification",
    "CeGetUserNotification",
    "CeGetUserNotificationHandles",
    "CeSetUserNotificationEx",
    "CloseHandle",
    "CloseMsgQueue",
    "CoCreateInstance",
    "CoInitializeEx",
    "CreateEventW",
    "CreateFileW",
    "CreateMsgQueue",
    "CreateMutexW",
    "CreateProcessW",
    "CreateThread",
    "CreateWindowExW",
    "DeviceIoControl",
    "EventModify",
    "FindWindowW",
    "GetDateFormatW",
    "GetMessageW",
    "GetModuleFileNameW",
    "GetProcAddressW",
    "GetTimeFormatW",
    "InitCommonControlsEx",
    "LoadIconW",
    "LoadLibraryW",
    "LoadMenuW",
    "LoadStringW",
    "MsgWaitForMultipleObjectsEx",
    "PeekMessageW",
    "PlaySoundScript",
    "PostMessageW",
    "PostThreadMessageW",
    "QASetWindowsJournalHook",
    "QAUnhookWindowsJournalHook",
    "ReadMsgQueue",
    "RegCloseKey",
    "RegCreateKeyExW",
    "RegDeleteKeyW",
    "RegDeleteValueW",
    "RegEnumKeyExW",
    "RegFlushKey",
    "RegOpenKeyExW",
    "RegQueryValueExW",
    "RegSetValueExW",
    "RegisterClassW",
    "RegistryCloseNotification",
    "RegistryGetDWORD",
    "RegistryGetString",
    "RegistryNotifyApp",
    "RegistryNotifyCallback",
    "RegistryNotifyWindow",
    "RegistrySetDWORD",
    "RegistrySetString",
    "RegistryStopNotification",
    "RequestPowerNotifications",
    "SHNotificationAdd",
    "SHNotificationRemove",
    "SendMessageW",
    "SetSystemPowerState",
    "SetTimer",
    "StopEventSounds",
    "StopPowerNotifications",
    "SystemIdleTimerReset",
    "TerminateThread",
    "ValidateSound",
    "WaitForMultipleObjects",
    "WaitForSingleObject",
    "WriteMsgQueue",
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and needs no copy.
std::span<const std::string_view> FaultableCalls() { return kFaultableCalls; }

// The match is exact and case-sensitive: "closehandle" is not found. The allocation name "new" is
// not in the table either, so it gives false here.
bool IsFaultableCall(std::string_view name) {
    return std::binary_search(std::begin(kFaultableCalls), std::end(kFaultableCalls), name);
}

}  // namespace handset
