// Kernel calls: processes, threads, synchronisation objects, point-to-point
// message queues, time, modules and stream devices.
#pragma once

#include "app/platform/Types.h"

// ---- waits -------------------------------------------------------------
#define WAIT_OBJECT_0 0x00000000u
// Added to the index of a handle that is a mutex whose owning thread ended without releasing it.
// The waiter now owns the mutex, but the data it guards may be half changed.
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// With 64 handles the results run from 0 to 63, or from 0x80 to 0xBF for abandoned mutexes, so
// they cannot collide with WAIT_TIMEOUT at 0x102.
#define MAXIMUM_WAIT_OBJECTS 64

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
// The seven bits add up to 0x7F; QS_INPUT alone is 0x07.
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_SENDMESSAGE)
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
// Without this flag the wait ends only for input that is new since the queue was last looked at,
// so a message already peeked at but left in the queue can go unnoticed.
#define MWMO_INPUTAVAILABLE 0x0004

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
// Returns WAIT_OBJECT_0 + nCount when input matching dwWakeMask arrives: with two handles, 0 and 1
// mean a handle and 2 means the message queue. The message itself stays queued, for the caller to
// fetch.
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                         DWORD dwWakeMask, DWORD dwFlags);
void WINAPI Sleep(DWORD dwMilliseconds);

// ---- handles, errors -----------------------------------------------------
BOOL WINAPI CloseHandle(HANDLE hObject);
// The value is kept per thread and later calls may overwrite it, so read it straight after the
// call that failed.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);

// ---- mutexes and events --------------------------------------------------
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// Only the owning thread can release, and once for each wait that gave it the mutex.
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3
// If an event of that name exists, its handle comes back, GetLastError gives ERROR_ALREADY_EXISTS,
// and both bManualReset and bInitialState are ignored.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName);
BOOL WINAPI EventModify(HANDLE hEvent, DWORD func);
inline BOOL SetEvent(HANDLE h) { return EventModify(h, EVENT_SET); }
inline BOOL ResetEvent(HANDLE h) { return EventModify(h, EVENT_RESET); }
// Wakes just the threads waiting at this moment and leaves the event reset; a thread that starts
// to wait a moment later misses it.
inline BOOL PulseEvent(HANDLE h) { return EventModify(h, EVENT_PULSE); }

// ---- critical sections (recursive) ---------------------------------------
struct CRITICAL_SECTION {
    DWORD LockCount;
    HANDLE OwnerThread;
    HANDLE hCrit;
    DWORD needtrap;
    DWORD dwContentions;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// The owning thread may enter again without blocking, but must leave once for each time it entered
// before another thread gets in.
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// ---- threads ---------------------------------------------------------------
typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;
#define CREATE_SUSPENDED 0x00000004
// This is 259, an ordinary number: a thread that returns 259 looks as if it were still running.
// Waiting on the thread handle with a timeout of 0 tells the two apart.
#define STILL_ACTIVE 0x00000103u

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, DWORD dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
// The thread gets no chance to clean up, so a critical section it holds stays locked and its
// memory is not freed.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD WINAPI GetCurrentThreadId();
DWORD WINAPI GetCurrentProcessId();

// ---- processes and modules -----------------------------------------------
struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    WORD wShowWindow, cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

// After a successful start the caller owns both handles and closes each one; closing them does not
// end the process.
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

BOOL WINAPI CreateProcessW(LPCWSTR pszImageName, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES psaProcess,
                           LPSECURITY_ATTRIBUTES psaThread, BOOL fInheritHandles, DWORD fdwCreate,
                           LPVOID pvEnvironment, LPWSTR pszCurDir, LPSTARTUPINFOW psiStartInfo,
                           LPPROCESS_INFORMATION pProcInfo);
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// Once the last reference is gone the code is unmapped, and pointers obtained through
// GetProcAddressW must no longer be called.
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);

// ---- time ------------------------------------------------------------------
DWORD WINAPI GetTickCount();
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);

// ---- point-to-point message queues ---------------------------------------
#define MSGQUEUE_NOPRECOMMIT 0x00000001
#define MSGQUEUE_ALLOW_BROKEN 0x00000002
// Has the same value as MSGQUEUE_NOPRECOMMIT but belongs to the dwFlags of WriteMsgQueue, not to
// those of MSGQUEUEOPTIONS.
#define MSGQUEUE_MSGALERT 0x00000001

struct MSGQUEUEOPTIONS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMaxMessages;
    DWORD cbMaxMessage;
    // A handle works in one direction only: TRUE opens the reading end, FALSE the writing end.
    BOOL bReadAccess;
};
typedef MSGQUEUEOPTIONS* LPMSGQUEUEOPTIONS;

HANDLE WINAPI CreateMsgQueue(LPCWSTR lpName, LPMSGQUEUEOPTIONS lpOptions);
BOOL WINAPI ReadMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbBufferSize, LPDWORD lpNumberOfBytesRead,
                         DWORD dwTimeout, DWORD* pdwFlags);
BOOL WINAPI WriteMsgQueue(HANDLE hMsgQ, LPVOID lpBuffer, DWORD cbDataSize, DWORD dwTimeout, DWORD dwFlags);
BOOL WINAPI CloseMsgQueue(HANDLE hMsgQ);

// ---- stream devices ------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define OPEN_EXISTING 3
#define FILE_DEVICE_UNKNOWN 0x00000022
#define METHOD_BUFFERED 0
#define FILE_ANY_ACCESS 0
// The arguments are not in the order of their bits: Access lies above Function, and Method is
// lowest. For example, device type 0x22 with function 0x800, METHOD_BUFFERED and FILE_ANY_ACCESS
// gives 0x220000 + 0x2000 = 0x222000.
#define CTL_CODE(DeviceType, Function, Method, Access) \
    (((DeviceType) << 16) | ((Access) << 14) | ((Function) << 2) | (Method))

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// Failure is reported as INVALID_HANDLE_VALUE, not null, so a null test does not catch it.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuf, DWORD nInBufSize,
                            LPVOID lpOutBuf, DWORD nOutBufSize, LPDWORD lpBytesReturned,
                            LPOVERLAPPED lpOverlapped);

// ---- the debug port --------------------------------------------------------
// Writes formatted text (the bounded printf of WideFormat.h) to the debug port.
void NKDbgPrintfW(LPCWSTR lpszFmt, ...);
