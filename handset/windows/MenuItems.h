// What RemoveMenu and GetMenuItemID do to a menu's items, shared by the
// handset's menus and the Windows build's (both load them from the program's
// resource tables).
#pragma once

#include <algorithm>
#include <vector>

#include "app/platform/ProgramImage.h"
#include "app/platform/Windowing.h"

namespace handset {

// By position (MF_BYPOSITION) or by command id; false when there is no such item.
inline bool RemoveMenuItem(std::vector<RESOURCE_MENU_ITEM>* items, UINT uPosition, UINT uFlags) {
    if (uFlags & MF_BYPOSITION) {
        if (uPosition >= items->size()) return false;
        items->erase(items->begin() + uPosition);
        return true;
    }
    auto it = std::find_if(items->begin(), items->end(), [&](const RESOURCE_MENU_ITEM& i) { return i.uID == uPosition; });
    if (it == items->end()) return false;
    items->erase(it);
    return true;
}

// The command id at nPos, or 0xFFFFFFFF when there is none.
inline UINT MenuItemIdAt(const std::vector<RESOURCE_MENU_ITEM>& items, int nPos) {
    if (nPos < 0 || static_cast<size_t>(nPos) >= items.size()) return 0xFFFFFFFFu;
    return items[static_cast<size_t>(nPos)].uID;
}

}  // namespace handset
