#include "watchers/ActionHook.h"

#include "app/Trace.h"

namespace {

constexpr UINT VK_FINAL_KEY = 0x18;

// An entry point found by GetProcAddressW, as the type it really has. Casting
// through void(*)() is the one function pointer conversion that is always
// allowed.
template <class Fn>
Fn EntryPoint(HMODULE hModule, LPCWSTR pszName) {
    FARPROC pfn = hModule != nullptr ? GetProcAddressW(hModule, pszName) : nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(pfn));
}

// The trace name of a message the hook reports; null for any other.
LPCWSTR ReportedMessageName(UINT uMsg) {
    switch (uMsg) {
    case WM_KEYDOWN: return u"[WM_KEYDOWN]";
    case WM_KEYUP: return u"[WM_KEYUP]";
    case WM_SYSKEYDOWN: return u"[WM_SYSKEYDOWN]";
    case WM_SYSKEYUP: return u"[WM_SYSKEYUP]";
    case WM_MOUSEMOVE: return u"[WM_MOUSEMOVE]";
    case WM_LBUTTONDOWN: return u"[WM_LBUTTONDOWN]";
    case WM_LBUTTONUP: return u"[WM_LBUTTONUP]";
    default: return nullptr;
    }
}

// Whether a stylus event at height y counts: the title bar and bubble icons
// above and the soft keys below do not, unless the camera is showing, which
// uses the whole screen.
bool IsCountedTouch(int y, int cyScreen, int cyCaption, int cyMenu) {
    if (FindWindowW(u"KORVCAMERA", nullptr) != nullptr) {
        Trace(TraceLevel::ED, u"bVerifyTouchRegion is false.");
        return true;
    }
    Trace(TraceLevel::ED, u"hWndCamera is NULL.");
    if (y < 2 * cyCaption) {
        Trace(TraceLevel::AI, u"%d is title or bubble icon area. skip this action.", y);
        return false;
    }
    if (y > cyScreen - cyMenu) {
        Trace(TraceLevel::AI, u"%d is soft key area. skip this action.", y);
        return false;
    }
    return true;
}

}  // namespace

CActionHook::CActionHook()
    : m_pfnCallNextHookEx(nullptr),
      m_pfnQASetWindowsJournalHook(nullptr),
      m_pfnQAUnhookWindowsJournalHook(nullptr),
      m_dwAlertId(0),
      m_hNotifyWnd(nullptr),
      m_uNotifyMsg(WM_APP),
      m_hCoreDll(nullptr),
      m_hHook(nullptr),
      m_eventMsg() {
    InitializeCriticalSection(&m_csTarget);
    m_hCoreDll = LoadLibraryW(u"coredll.dll");
    m_pfnCallNextHookEx = EntryPoint<PFN_CallNextHookEx>(m_hCoreDll, u"CallNextHookEx");
    m_pfnQASetWindowsJournalHook = EntryPoint<PFN_QASetWindowsJournalHook>(m_hCoreDll, u"QASetWindowsJournalHook");
    m_pfnQAUnhookWindowsJournalHook =
        EntryPoint<PFN_QAUnhookWindowsJournalHook>(m_hCoreDll, u"QAUnhookWindowsJournalHook");
}

CActionHook::~CActionHook() { DeleteCriticalSection(&m_csTarget); }

CActionHook::Target CActionHook::_GetTarget() {
    EnterCriticalSection(&m_csTarget);
    const Target target{m_hHook, m_hNotifyWnd, m_uNotifyMsg, m_dwAlertId};
    LeaveCriticalSection(&m_csTarget);
    return target;
}

void CActionHook::_SetTarget(const Target& target) {
    EnterCriticalSection(&m_csTarget);
    m_hHook = target.hHook;
    m_hNotifyWnd = target.hNotifyWnd;
    m_uNotifyMsg = target.uNotifyMsg;
    m_dwAlertId = target.dwAlertId;
    LeaveCriticalSection(&m_csTarget);
}

CActionHook* CActionHook::GetInstance() {
    CActionHook*& pInstance = ProcessLocal<CActionHook>::Ref();
    if (pInstance == nullptr) pInstance = new CActionHook();
    return pInstance;
}

bool CActionHook::Start(HWND hNotifyWnd, UINT uNotifyMsg, DWORD dwAlertId) {
    Trace(TraceLevel::EI, u"CActionHook::Start(%d, %d, %d)", static_cast<int>(TraceHandle(hNotifyWnd)),
          static_cast<int>(uNotifyMsg), static_cast<int>(dwAlertId));
    if (m_hHook != nullptr) return false;
    // Without the entry point the hook cannot be installed: the same as a refusal.
    if (m_pfnQASetWindowsJournalHook == nullptr) return false;
    m_eventMsg = EVENTMSG();
    // The procedure may run as soon as the hook is in: it finds the alert's
    // target already there, and the hook's handle once the call returns.
    const UINT uOldMsg = m_uNotifyMsg;
    _SetTarget(Target{nullptr, hNotifyWnd, uNotifyMsg, dwAlertId});
    HHOOK hHook = m_pfnQASetWindowsJournalHook(WH_JOURNALRECORD, ETL::JournalRecordProc, &m_eventMsg);
    if (hHook == nullptr) {
        _SetTarget(Target{nullptr, nullptr, uOldMsg, 0});
        return false;
    }
    _SetTarget(Target{hHook, hNotifyWnd, uNotifyMsg, dwAlertId});
    return true;
}

void CActionHook::Stop() {
    Trace(TraceLevel::EI, u"CActionHook::Stop()");
    if (m_hHook == nullptr) return;
    if (m_pfnQAUnhookWindowsJournalHook != nullptr) m_pfnQAUnhookWindowsJournalHook(WH_JOURNALRECORD);
    // The procedure may still be running on its own thread.
    _SetTarget(Target{nullptr, nullptr, m_uNotifyMsg, 0});
}

bool IsDeviceLocked() {
    DWORD dwLock = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &dwLock)) || dwLock == 0)
        return false;
    Trace(TraceLevel::AI, u"Device is locked.");
    return true;
}

namespace ETL {

LRESULT CALLBACK JournalRecordProc(int nCode, WPARAM wParam, LPARAM lParam) {
    CActionHook* pHook = CActionHook::GetInstance();
    Trace(TraceLevel::EI, u"ETL::JournalRecordProc");
    // One consistent copy, taken once, for the post and the next hook alike.
    const CActionHook::Target target = pHook->_GetTarget();

    const EVENTMSG* pEvent = reinterpret_cast<const EVENTMSG*>(lParam);
    if (nCode == HC_ACTION && !IsDeviceLocked() && pEvent != nullptr) {
        const int cyScreen = GetSystemMetrics(SM_CYSCREEN);
        const int cyCaption = GetSystemMetrics(SM_CYCAPTION);
        const int cyMenu = GetSystemMetrics(SM_CYMENU);

        bool bReport = false;
        switch (pEvent->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            bReport = true;
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            bReport = IsCountedTouch(HIWORD(pEvent->paramL), cyScreen, cyCaption, cyMenu);
            break;
        default:
            break;
        }

        if (bReport) {
            Trace(TraceLevel::ED, ReportedMessageName(pEvent->message));
            UINT uKey = 0;
            if (pEvent->message == WM_SYSKEYDOWN || pEvent->message == WM_SYSKEYUP) {
                uKey = pEvent->paramH;
                Trace(TraceLevel::EI, u"nVirtKey = (0x%x)", uKey);
                if (uKey == VK_FINAL_KEY) {
                    Trace(TraceLevel::EI, u"Skip VK_FINAL key code");
                    bReport = false;
                }
            }
            if (bReport) {
                PostMessageW(target.hNotifyWnd, target.uNotifyMsg, static_cast<WPARAM>(uKey),
                             static_cast<LPARAM>(target.dwAlertId));
            }
        }
    }

    if (pHook->m_pfnCallNextHookEx == nullptr) return 0;
    return pHook->m_pfnCallNextHookEx(target.hHook, nCode, wParam, lParam);
}

}  // namespace ETL
