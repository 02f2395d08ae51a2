// The resource tables of the program, as the resource compiler would lay them
// out for the phone.
#include "resources/Resources.h"

namespace {

// LoadResourceText returns an empty string for an id without an entry here, so a new IDS_ constant
// needs its row too.
const RESOURCE_STRING kStrings[] = {
    {IDS_RING, u"Ring"},
    {IDS_FMRADIO, u"FM Radio"},
    {IDS_VIBRATE, u"Vibrate"},
    {IDS_SYSTEM, u"System"},
    {IDS_FMWARNING_HTML,
     u"<html><body><p>Earphone not connected.<br>Unable to use FM radio as alert tone.</p><body></html>"},
    {IDS_MEMORIAL_DAY, u"Memorial day"},
    {IDS_ALARM, u"Alarm"},
    {IDS_BIRTHDAY, u"Birthday"},
};

const RESOURCE_MENU_ITEM kAlarmMenuItems[] = {
    {IDM_ALARM_DISMISS, u"Dismiss"},
    {IDM_ALARM_SNOOZE, u"Snooze"},
};
const RESOURCE_MENU_ITEM kFmWarningMenuItems[] = {
    {IDM_FMWARNING_OK, u"OK"},
};
// OnMDayCommand does not look at the item id, so a second item added here would dismiss the alert
// just as OK does.
const RESOURCE_MENU_ITEM kMDayMenuItems[] = {
    {IDM_MDAY_OK, u"OK"},
};

// The counts come from the arrays themselves, so an item added above needs no change here.
const RESOURCE_MENU kMenus[] = {
    {IDR_ALARM_MENU, kAlarmMenuItems, sizeof kAlarmMenuItems / sizeof kAlarmMenuItems[0]},
    {IDR_FMWARNING_MENU, kFmWarningMenuItems, sizeof kFmWarningMenuItems / sizeof kFmWarningMenuItems[0]},
    {IDR_MDAY_MENU, kMDayMenuItems, sizeof kMDayMenuItems / sizeof kMDayMenuItems[0]},
};

const RESOURCE_ICON kIcons[] = {
    {IDI_ALARM_ALERT, u"alarm clock"},
    {IDI_MDAY_ALERT, u"memorial day"},
    {IDI_FMWARNING_ALERT, u"fm radio warning"},
};

}  // namespace

// The extern declaration in Resources.h gives this const object external linkage; without that
// include it would be local to this file.
const PROGRAM_RESOURCES g_QuorvaleResources = {
    kStrings, sizeof kStrings / sizeof kStrings[0],
    kMenus,   sizeof kMenus / sizeof kMenus[0],
    kIcons,   sizeof kIcons / sizeof kIcons[0],
};
