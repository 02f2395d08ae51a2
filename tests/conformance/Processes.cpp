// Kernel objects across processes: the program starts copies of itself and
// looks at the command line each one receives, its exit code while running
// and after, named mutexes and events seen from both sides, a mutex left
// owned by a process that ended, a named object that goes with the last
// handle to it, and a message a child posts to the parent's window.
//
// A child is told what to do by its command line's first word. The parent
// prints only after the child has ended or signalled, and a child prints only
// while its parent waits for it, so the lines come in one order.
#include "Report.h"
#include "WindowClass.h"

using namespace conformance;

namespace {

const WCHAR kMutex[] = u"QvConformanceMutex";
const WCHAR kEvent[] = u"QvConformanceEvent";
const WCHAR kGo[] = u"QvConformanceGo";
const WCHAR kOwnedMutex[] = u"QvConformanceOwned";
const WCHAR kLeftMutex[] = u"QvConformanceLeft";
// Held by the parent while it runs: a start with an empty command line that
// finds it is a child.
const WCHAR kParentEvent[] = u"QvConformanceParent";
// The parent's window, which a child finds and posts to.
const WCHAR kClass[] = u"QvConformanceProcesses";
const WCHAR kTitle[] = u"QvConformanceProcessesWindow";
const UINT WM_FROM_CHILD = WM_APP + 50;

bool StartsWith(LPCWSTR psz, LPCWSTR pszPrefix) {
    while (*pszPrefix != 0)
        if (*psz++ != *pszPrefix++) return false;
    return true;
}

bool HasError(DWORD dwError) { return GetLastError() == dwError; }

// ---- the children ---------------------------------------------------------------

int ShowCommandLine(LPCWSTR pszCmdLine) {
    NKDbgPrintfW(u"child.command line: [%s]\r\n", pszCmdLine);
    return 0;
}

int MeetNamedObjects() {
    SetLastError(0);
    HANDLE hMutex = CreateMutexW(nullptr, FALSE, kMutex);
    SayYes(u"child.mutex.already exists", hMutex != nullptr && HasError(ERROR_ALREADY_EXISTS));
    SayHex(u"child.mutex.wait while parent owns it", WaitForSingleObject(hMutex, 0));
    SetLastError(0);
    HANDLE hEvent = CreateEventW(nullptr, FALSE, FALSE, kEvent);
    SayYes(u"child.event.already exists", hEvent != nullptr && HasError(ERROR_ALREADY_EXISTS));
    HANDLE hGo = CreateEventW(nullptr, TRUE, FALSE, kGo);
    SetEvent(hEvent);
    WaitForSingleObject(hGo, INFINITE);
    CloseHandle(hGo);
    CloseHandle(hEvent);
    CloseHandle(hMutex);
    return 23;
}

// As a later start of the service hands its argument over: find the running
// one's window by class and title and post to it.
int PostToParent() {
    HWND hWnd = FindWindowW(kClass, kTitle);
    SayYes(u"child.finds the parent's window", hWnd != nullptr);
    SetLastError(0);
    SayResult(u"child.post to it", PostMessageW(hWnd, WM_FROM_CHILD, 268435456, 7) != FALSE);
    return 1;
}

int TakeMutexAndEnd() {
    HANDLE hMutex = CreateMutexW(nullptr, TRUE, kOwnedMutex);
    CreateMutexW(nullptr, FALSE, kLeftMutex);
    return hMutex != nullptr ? 5 : 6;
}

// ---- the parent ---------------------------------------------------------------

struct Child {
    PROCESS_INFORMATION pi = {};
    bool bStarted = false;
};

Child Start(LPCWSTR pszImage, LPCWSTR pszCmdLine) {
    WCHAR szCmdLine[MAX_PATH] = {};
    if (pszCmdLine != nullptr) StringCchPrintfW(szCmdLine, MAX_PATH, u"%s", pszCmdLine);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    Child child;
    child.bStarted = CreateProcessW(pszImage, pszCmdLine != nullptr ? szCmdLine : nullptr, nullptr, nullptr, FALSE,
                                    0, nullptr, nullptr, &si, &child.pi) != FALSE;
    return child;
}

DWORD WaitAndClose(Child& child) {
    DWORD dwCode = 0xFFFFFFFFu;
    if (!child.bStarted) return dwCode;
    WaitForSingleObject(child.pi.hProcess, INFINITE);
    GetExitCodeProcess(child.pi.hProcess, &dwCode);
    CloseHandle(child.pi.hThread);
    CloseHandle(child.pi.hProcess);
    return dwCode;
}

void CommandLines(LPCWSTR pszImage) {
    const LPCWSTR cases[] = {u"show AppArgCheckRun", u"show", u"show  two  spaces ", u"show \"quoted words\" tail"};
    for (LPCWSTR pszCase : cases) {
        Child child = Start(pszImage, pszCase);
        SayResult(u"start", child.bStarted);
        WaitAndClose(child);
    }
    // The service starts itself with one word; such a child takes the
    // command line as a request of its own and prints it too.
    Child child = Start(pszImage, u"AppArgCheckRun");
    SayResult(u"start", child.bStarted);
    WaitAndClose(child);
    child = Start(pszImage, nullptr);
    SayResult(u"start with no command line", child.bStarted);
    WaitAndClose(child);
}

LRESULT CALLBACK ParentWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void PostAcrossProcesses(HINSTANCE hInstance, LPCWSTR pszImage) {
    RegisterProbeClass(hInstance, kClass, &ParentWndProc);
    HWND hWnd = CreateWindowExW(0, kClass, kTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, hInstance, nullptr);
    Child child = Start(pszImage, u"post");
    SayNumber(u"post.child's exit code", static_cast<LONG>(WaitAndClose(child)));
    MSG msg = {};
    const bool bGot = PeekMessageW(&msg, hWnd, WM_FROM_CHILD, WM_FROM_CHILD, PM_REMOVE) != FALSE;
    SayYes(u"post.from a child.arrived", bGot);
    NKDbgPrintfW(u"post.from a child.wParam lParam: %lu %ld\r\n", static_cast<DWORD>(msg.wParam),
                 static_cast<LONG>(msg.lParam));
    DestroyWindow(hWnd);
}

void NamedObjects(LPCWSTR pszImage) {
    SetLastError(0);
    HANDLE hMutex = CreateMutexW(nullptr, TRUE, kMutex);
    SayYes(u"mutex.created new", hMutex != nullptr && !HasError(ERROR_ALREADY_EXISTS));
    HANDLE hEvent = CreateEventW(nullptr, FALSE, FALSE, kEvent);
    HANDLE hGo = CreateEventW(nullptr, TRUE, FALSE, kGo);
    Child child = Start(pszImage, u"meet");
    SayHex(u"event.set by child", WaitForSingleObject(hEvent, 10000));
    DWORD dwCode = 0;
    GetExitCodeProcess(child.pi.hProcess, &dwCode);
    SayHex(u"exit code.while running", dwCode);
    SayHex(u"process.wait while running", WaitForSingleObject(child.pi.hProcess, 0));
    SetEvent(hGo);
    SayNumber(u"exit code.after", static_cast<LONG>(WaitAndClose(child)));
    CloseHandle(hGo);
    CloseHandle(hEvent);
    ReleaseMutex(hMutex);
    CloseHandle(hMutex);

    SetLastError(0);
    hMutex = CreateMutexW(nullptr, FALSE, kMutex);
    SayYes(u"mutex.created new after every handle closed", hMutex != nullptr && !HasError(ERROR_ALREADY_EXISTS));
    CloseHandle(hMutex);

    HANDLE hOwned = CreateMutexW(nullptr, FALSE, kOwnedMutex);
    child = Start(pszImage, u"take");
    SayNumber(u"exit code.of a child that ends owning a mutex", static_cast<LONG>(WaitAndClose(child)));
    SayHex(u"mutex.wait after its owner ended", WaitForSingleObject(hOwned, 1000));
    SayHex(u"mutex.wait again, now owned here", WaitForSingleObject(hOwned, 0));
    ReleaseMutex(hOwned);
    ReleaseMutex(hOwned);
    CloseHandle(hOwned);
    SetLastError(0);
    HANDLE hLeft = CreateMutexW(nullptr, FALSE, kLeftMutex);
    SayYes(u"mutex.of an ended process.created new", hLeft != nullptr && !HasError(ERROR_ALREADY_EXISTS));
    CloseHandle(hLeft);

    child = Start(pszImage, u"fail");
    SayHex(u"exit code.negative", WaitAndClose(child));
    SetLastError(0);
    child = Start(u"\\Windows\\QvNoSuchProgram.exe", u"show");
    SayResult(u"start.no such program", child.bStarted);
}

}  // namespace

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int) {
    LPCWSTR pszCmdLine = lpCmdLine != nullptr ? lpCmdLine : u"";
    if (StartsWith(pszCmdLine, u"show") || StartsWith(pszCmdLine, u"AppArg")) return ShowCommandLine(pszCmdLine);
    if (StartsWith(pszCmdLine, u"meet")) return MeetNamedObjects();
    if (StartsWith(pszCmdLine, u"take")) return TakeMutexAndEnd();
    if (StartsWith(pszCmdLine, u"post")) return PostToParent();
    if (StartsWith(pszCmdLine, u"fail")) return E_FAIL;
    SetLastError(0);
    HANDLE hParent = CreateEventW(nullptr, TRUE, FALSE, kParentEvent);
    if (*pszCmdLine != 0 || HasError(ERROR_ALREADY_EXISTS)) {
        CloseHandle(hParent);
        return ShowCommandLine(pszCmdLine);
    }

    Say(u"family", u"processes");
    WCHAR szImage[MAX_PATH] = {};
    SayYes(u"module file name.given", GetModuleFileNameW(nullptr, szImage, MAX_PATH) > 0);
    CommandLines(szImage);
    NamedObjects(szImage);
    PostAcrossProcesses(hInstance, szImage);
    Say(u"end", u"processes");
    CloseHandle(hParent);
    return 0;
}
