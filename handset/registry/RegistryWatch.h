// A change watch on one registry value: where it looks, what it last saw, the
// condition under which a change counts, and whom it tells. RegistryStore keeps
// the watches and decides when to look again; this file only says when a watch fires.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/platform/Registry.h"

namespace handset {

// A value as a watch last saw it; a missing value is its own state.
struct WatchedValue {
    bool exists = false;
    DWORD type = 0;
    std::vector<BYTE> data;

    bool operator==(const WatchedValue& other) const = default;
    bool IsDword() const { return exists && type == REG_DWORD && data.size() == 4; }
    // The DWORD value, or 0 for a missing value or one of another type or size.
    DWORD Dword() const;
};

// When a change of the watched value is reported.
//  - any change: with no mask, every change of existence, type or bytes; with
//    a mask, only a change of the masked bits (a missing value or one that is
//    not a DWORD counts as 0);
//  - a DWORD comparison (equal, greater, ...): a change after which the value
//    is a DWORD whose masked bits (all bits when the mask is 0) compare so to
//    the target's masked bits.
// Text comparisons are not offered.
struct WatchCondition {
    REG_COMPARISONTYPE comparison = REG_CT_ANYCHANGE;
    DWORD mask = 0;
    DWORD target = 0;

    // S_OK, E_NOTIMPL for a text comparison, E_INVALIDARG for an unknown one.
    static HRESULT FromPlatform(const NOTIFICATIONCONDITION* condition, WatchCondition* out);
    bool Fires(const WatchedValue& before, const WatchedValue& after) const;
};

enum class WatchKind { App, Window, Callback };

// One placed watch. Its location is kept as folded names, so it follows the
// value whatever case the writer uses and whether or not the key exists yet.
struct RegistryWatch {
    WatchKind kind = WatchKind::Window;
    HREGNOTIFY handle = nullptr;      // none for a program watch: it goes by name
    DWORD ownerPid = 0;
    HKEY root = nullptr;
    std::vector<std::u16string> keyNames;   // folded
    std::u16string valueName;               // folded
    WatchCondition condition;
    WatchedValue last;
    UINT msg = 0;

    // A program watch.
    std::u16string name;
    std::u16string appPath;
    std::u16string appCmdLine;
    bool hasWindow = false;
    std::u16string windowClass;
    std::u16string windowTitle;

    // A window or callback watch.
    HWND hWnd = nullptr;
    DWORD userData = 0;
    REGISTRYNOTIFYCALLBACK callback = nullptr;
    // Shared with the callback threads started for this watch; false once the
    // watch is closed, so a thread that starts later reports nothing.
    std::shared_ptr<bool> open = std::make_shared<bool>(true);
};

}  // namespace handset
