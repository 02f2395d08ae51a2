// What a program brings to the phone besides its code: its entry point and its
// resources (strings, menus, icons), as the resource compiler would lay them
// out. The handset loads them for LoadStringW, LoadMenuW and LoadIconW.
#pragma once

#include "app/platform/Types.h"

typedef int(WINAPI* PFN_WINMAIN)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

struct RESOURCE_STRING {
    UINT uID;
    LPCWSTR pszText;
};

struct RESOURCE_MENU_ITEM {
    UINT uID;
    LPCWSTR pszText;
};

struct RESOURCE_MENU {
    UINT uID;
    const RESOURCE_MENU_ITEM* pItems;
    UINT cItems;
};

struct RESOURCE_ICON {
    UINT uID;
    LPCWSTR pszName;
};

struct PROGRAM_RESOURCES {
    const RESOURCE_STRING* pStrings;
    UINT cStrings;
    const RESOURCE_MENU* pMenus;
    UINT cMenus;
    const RESOURCE_ICON* pIcons;
    UINT cIcons;
};

struct PROGRAM_IMAGE {
    PFN_WINMAIN pfnWinMain;
    const PROGRAM_RESOURCES* pResources;
};
