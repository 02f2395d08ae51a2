// LoadStringW, LoadIconW and LoadMenuW from the program's own resource tables
// (PROGRAM_IMAGE), as the phone's loader gives them; the desktop would look
// in the executable's resource section, which the service's image does not
// use. Menus are the bridge's own objects, so a bubble can read its soft keys.
#include <algorithm>
#include <mutex>
#include <set>

#include "ProgramImage.h"
#include "windows/MenuItems.h"

namespace {

#define QV_ERROR_RESOURCE_NAME_NOT_FOUND 1814L

const PROGRAM_RESOURCES* Resources() { return bridge::ThisProgram().pResources; }

// The address of this object is the HMENU the caller gets. It owns its own list of items, and
// lives from LoadMenuW to DestroyMenu.
struct MenuObject {
    std::vector<RESOURCE_MENU_ITEM> items;
};

std::mutex g_menusMutex;
std::set<MenuObject*>& Menus() {
    static std::set<MenuObject*> menus;
    return menus;
}

// Compares the handle with the live menus before anything reads through it, so a foreign or
// already destroyed handle gives nullptr and not an access to freed memory. The caller must hold
// g_menusMutex.
MenuObject* FindMenu(HMENU hMenu) {
    auto* menu = reinterpret_cast<MenuObject*>(hMenu);
    return Menus().count(menu) != 0 ? menu : nullptr;
}

// Icons are tokens: the resource id in the handle, below the pointer range.
constexpr ULONG_PTR kIconBase = 0x51C00000u;

}  // namespace

namespace bridge {

// The lock covers the lookup only. The pointer leads into the live menu, so the caller must keep
// the menu from being destroyed or changed while it reads the items.
const std::vector<RESOURCE_MENU_ITEM>* MenuItems(HMENU hMenu) {
    std::lock_guard<std::mutex> hold(g_menusMutex);
    MenuObject* menu = FindMenu(hMenu);
    return menu != nullptr ? &menu->items : nullptr;
}

}  // namespace bridge

int WINAPI LoadStringW(HINSTANCE, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    const PROGRAM_RESOURCES* resources = Resources();
    const RESOURCE_STRING* found = nullptr;
    if (resources != nullptr)
        for (UINT i = 0; i < resources->cStrings && found == nullptr; ++i)
            if (resources->pStrings[i].uID == uID) found = &resources->pStrings[i];
    if (lpBuffer == nullptr || cchBufferMax < 0) return 0;
    if (found == nullptr || found->pszText == nullptr) {
        if (cchBufferMax > 0) lpBuffer[0] = 0;
        Win32_SetLastError(QV_ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const size_t length = WideLength(found->pszText);
    // Here lpBuffer is really the address of a pointer, so it must have room for one, and no
    // characters are copied.
    if (cchBufferMax == 0) {
        // The buffer receives a read-only pointer to the resource text.
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = found->pszText;
        return static_cast<int>(length);
    }
    // Room is kept for the terminator: a text of 10 characters with cchBufferMax 4 gives 3
    // characters and a zero, and returns 3. With cchBufferMax 1 the result is an empty string and
    // 0.
    const size_t copied = std::min<size_t>(length, static_cast<size_t>(cchBufferMax) - 1);
    std::copy_n(found->pszText, copied, lpBuffer);
    lpBuffer[copied] = 0;
    return static_cast<int>(copied);
}

// Only numeric ids are looked up; a name given as text returns nullptr with the last error
// untouched. Id 5, when listed, gives the handle 0x51C00005.
HICON WINAPI LoadIconW(HINSTANCE, LPCWSTR lpIconName) {
    const PROGRAM_RESOURCES* resources = Resources();
    if (resources == nullptr || !IS_INTRESOURCE(lpIconName)) return nullptr;
    const UINT uID = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpIconName));
    for (UINT i = 0; i < resources->cIcons; ++i)
        if (resources->pIcons[i].uID == uID) return reinterpret_cast<HICON>(kIconBase + uID);
    Win32_SetLastError(QV_ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// There is nothing to free, since an icon handle is just a number; the result says only whether it
// lies above the base.
BOOL WINAPI DestroyIcon(HICON hIcon) { return reinterpret_cast<ULONG_PTR>(hIcon) > kIconBase; }

HMENU WINAPI LoadMenuW(HINSTANCE, LPCWSTR lpMenuName) {
    const PROGRAM_RESOURCES* resources = Resources();
    if (resources == nullptr || !IS_INTRESOURCE(lpMenuName)) return nullptr;
    const UINT uID = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpMenuName));
    for (UINT i = 0; i < resources->cMenus; ++i) {
        const RESOURCE_MENU& menu = resources->pMenus[i];
        if (menu.uID != uID) continue;
        // Each load makes a new object with a copy of the item list, so removing an item from one
        // menu changes neither the resource table nor another menu loaded from the same id.
        auto* object = new MenuObject{{menu.pItems, menu.pItems + menu.cItems}};
        std::lock_guard<std::mutex> hold(g_menusMutex);
        Menus().insert(object);
        return reinterpret_cast<HMENU>(object);
    }
    Win32_SetLastError(QV_ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    std::lock_guard<std::mutex> hold(g_menusMutex);
    MenuObject* menu = FindMenu(hMenu);
    if (menu == nullptr) {
        Win32_SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Taken out of the set before it is freed, both under the lock, so no other call can find a
    // menu that is going away. A second DestroyMenu fails with ERROR_INVALID_HANDLE.
    Menus().erase(menu);
    delete menu;
    return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    std::lock_guard<std::mutex> hold(g_menusMutex);
    MenuObject* menu = FindMenu(hMenu);
    if (menu == nullptr) {
        Win32_SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return handset::RemoveMenuItem(&menu->items, uPosition, uFlags);
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
    std::lock_guard<std::mutex> hold(g_menusMutex);
    MenuObject* menu = FindMenu(hMenu);
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
    std::lock_guard<std::mutex> hold(g_menusMutex);
    MenuObject* menu = FindMenu(hMenu);
    // An unknown menu gives all bits set, the counterpart of the -1 from GetMenuItemCount.
    return menu != nullptr ? handset::MenuItemIdAt(menu->items, nPos) : 0xFFFFFFFFu;
}
