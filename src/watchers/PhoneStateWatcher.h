// The phone's call state: whether a call is ringing in and whether one is
// being talked, read from the phone's "Status" state value, and the two
// registry watches that post a message to the notifier window whenever
// either answer changes. The notifier registers the watches when its window
// is created and asks the queries when the call state changes or a key is
// seen; the sound manager asks them whenever it starts a ring-tone sound.
// Callers always ask IsIncomingCall first and IsCallTalking only when it is
// false.
#pragma once

#include "app/platform/Platform.h"

// HKEY_LOCAL_MACHINE "System\State\Phone" "Status" and its two call bits.
#define PHONE_STATE_KEY u"System\\State\\Phone"
#define PHONE_STATE_VALUE u"Status"
constexpr DWORD SN_PHONEINCOMINGCALL_BITMASK = 0x00010000;
constexpr DWORD SN_PHONECALLTALKING_BITMASK = 0x20000000;

// A value that cannot be read counts as no call.
BOOL IsIncomingCall();
BOOL IsCallTalking();

// Holds the two watches on "Status". One per process, created on first use
// (by the notifier's WM_CREATE); the entry point's teardown closes the
// watches and deletes it.
class CPhoneStateWatcher {
public:
    static CPhoneStateWatcher* GetInstance();

    CPhoneStateWatcher();
    ~CPhoneStateWatcher();
    CPhoneStateWatcher(const CPhoneStateWatcher&) = delete;
    CPhoneStateWatcher& operator=(const CPhoneStateWatcher&) = delete;

    // Each posts uMsg to hWnd whenever its bit of "Status" changes.
    void RegisterCallTalking(HWND hWnd, UINT uMsg);
    void RegisterIncomingCall(HWND hWnd, UINT uMsg);
    // Closes each watch that is open, the talking one first.
    void CloseNotifications();

    HREGNOTIFY m_hCallTalkingNotify;
    HREGNOTIFY m_hIncomingCallNotify;
};
