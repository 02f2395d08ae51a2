// The seam's kernel calls, as the handset implements them.
#include <algorithm>
#include <array>
#include <cstring>

#include "Handset.h"
#include "faults/CallFaults.h"
#include "faults/Faults.h"
#include "kernel/Calendar.h"
#include "kernel/ModuleList.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "kernel/PlatformCall.h"
#include "kernel/RaceAnnotations.h"
#include "windows/WindowManager.h"

using handset::CallFails;
using handset::Current;
using handset::KernelObject;

namespace {

handset::ProcessTable& Processes() { return Current().processes(); }
handset::Scheduler& Scheduling() { return Current().scheduler(); }
handset::ModuleList& Modules() { return Current().modules(); }

// The last error a failing call leaves: its fault's own code, else usual.
DWORD FaultError(DWORD usual) { return handset::FaultErrorOr(usual); }

// INFINITE maps to UINT64_MAX, the value the deadline heap also gives for no deadline. Otherwise
// the time-out becomes an absolute tick: 250 ms asked at tick 5000 end at 5250, and 0 ms gives a
// deadline that is already reached.
uint64_t DeadlineAfter(DWORD ms) { return ms == INFINITE ? UINT64_MAX : Scheduling().Tick() + ms; }

// The objects of one wait, held for its length so that a handle closed
// meanwhile frees nothing under it; on the waiting thread's stack, so a wait
// allocates nothing.
struct WaitObjects {
    // The capacity is fixed, so LookupAll must check the handle count before it fills this. Only
    // the first count items are set.
    std::array<std::shared_ptr<KernelObject>, MAXIMUM_WAIT_OBJECTS> items;
    DWORD count = 0;

    const std::shared_ptr<KernelObject>* begin() const { return items.data(); }
    const std::shared_ptr<KernelObject>* end() const { return items.data() + count; }
    const std::shared_ptr<KernelObject>& operator[](DWORD i) const { return items[i]; }
    DWORD size() const { return count; }
};

// The objects behind a list of handles; false (ERROR_INVALID_HANDLE) when one is bad.
bool LookupAll(DWORD count, const HANDLE* handles, WaitObjects* objects) {
    // An empty list passes, even with a null pointer, because MsgWaitForMultipleObjectsEx may wait
    // for input alone. WaitForMultipleObjects turns an empty list away itself.
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
        Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        // The first bad handle ends the lookup. Objects found before it stay in the caller's
        // WaitObjects and are let go with it.
        auto object = Processes().Lookup(handles[i]);
        if (!object) {
            Processes().SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        objects->items[objects->count++] = std::move(object);
    }
    return true;
}

// Waits until one object is signalled (or all, with waitAll) or, with
// wakeMask, the thread's message queue has such input. Returns the wait result.
DWORD WaitForObjects(const WaitObjects& objects, bool waitAll, DWORD ms,
                     DWORD wakeMask, bool withQueue, bool onlyNewInput = true) {
    handset::SimThread* self = handset::Scheduler::Current();
    const DWORD count = static_cast<DWORD>(objects.size());
    DWORD result = WAIT_TIMEOUT;
    // The check only tests and notes which result applies. Taking the objects is left to
    // OnWaitSatisfied after Block has succeeded, so a wait that times out has changed none of
    // them.
    auto check = [&]() -> bool {
        // all_of is true for an empty range, so without the count test a wait-all with no handles
        // would succeed at once instead of waiting for input.
        if (waitAll && count > 0) {
            if (std::all_of(objects.begin(), objects.end(), [&](auto& o) { return o->IsSignalledFor(self); })) {
                result = WAIT_OBJECT_0;
                return true;
            }
        } else {
            // The lowest index wins: with objects 1 and 2 both signalled the result is
            // WAIT_OBJECT_0 + 1.
            for (DWORD i = 0; i < count; ++i)
                if (objects[i]->IsSignalledFor(self)) {
                    result = WAIT_OBJECT_0 + i;
                    return true;
                }
        }
        // The queue is asked after the objects, so a signalled object goes before input. Input is
        // reported as the index just past the last handle, for instance WAIT_OBJECT_0 + 3 for
        // three handles.
        if (withQueue && self != nullptr && Current().windows().QueueHasInput(*self, wakeMask, onlyNewInput)) {
            result = WAIT_OBJECT_0 + count;
            return true;
        }
        return false;
    };
    uint64_t deadline = DeadlineAfter(ms);
    // A window-less or window timer falling due ends a wait for QS_TIMER input.
    if (withQueue && self != nullptr && (wakeMask & QS_TIMER))
        deadline = std::min(deadline, Current().windows().EarliestTimerDue(*self, onlyNewInput));
    bool satisfied = Scheduling().Block(check, deadline);
    if (!satisfied) {
        // Block also comes back unsatisfied for a killed thread. That is reported as a failure, so
        // that it isn't taken for a time-out.
        if (self != nullptr && self->killed) {
            Processes().SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return WAIT_TIMEOUT;
    }
    // Only the queue test yields this value, and it requires a thread, so self is not null here.
    // Marking the input as seen keeps a later wait for new input from ending on the same messages.
    if (result == WAIT_OBJECT_0 + count) Current().windows().MarkInputSeen(*self);
    if (result < WAIT_OBJECT_0 + count) {
        // The wait is ordered after whatever signalled what it waited for: a
        // set event, a released mutex, an ended thread or process.
        if (waitAll) {
            // The objects are taken only now that all of them were found signalled together, so a
            // wait-all never holds some while it waits for the rest.
            for (auto& object : objects) {
                handset::RaceAcquire(object.get());
                object->OnWaitSatisfied(self);
            }
        } else {
            auto& object = objects[result - WAIT_OBJECT_0];
            handset::RaceAcquire(object.get());
            // The kind is tested first because the cast is valid only for a mutex. The flag is
            // read before OnWaitSatisfied changes the object's state.
            bool abandoned = object->kind() == KernelObject::Kind::Mutex &&
                             static_cast<handset::MutexObject*>(object.get())->abandoned;
            object->OnWaitSatisfied(self);
            if (abandoned) {
                // Clearing the flag means one waiter is told of the abandonment and later ones get
                // a plain WAIT_OBJECT_0. The index is kept in the result: object 2 gives
                // WAIT_ABANDONED + 2.
                static_cast<handset::MutexObject*>(object.get())->abandoned = false;
                return WAIT_ABANDONED + (result - WAIT_OBJECT_0);
            }
        }
    }
    return result;
}

// Creates or opens a named object of the given kind; sets ERROR_ALREADY_EXISTS
// for an existing one and fails with ERROR_INVALID_HANDLE when the name belongs
// to an object of another kind.
template <class T, class Make>
HANDLE CreateNamedOrNew(LPCWSTR lpName, KernelObject::Kind kind, Make make) {
    handset::Process& process = *Processes().CurrentProcess();
    // An empty name counts as no name, so such an object is never registered or found by a later
    // call.
    if (lpName != nullptr && lpName[0] != 0) {
        std::u16string name(lpName);
        if (auto existing = Processes().FindNamed(name)) {
            if (existing->kind() != kind) {
                Processes().SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            // make is not run for an existing object, so the caller's initial owner, reset mode or
            // initial state has no effect on it. The caller gets a handle of its own to the shared
            // object.
            HANDLE h = Processes().AddHandle(process, existing);
            Processes().SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
        std::shared_ptr<T> object = make();
        object->name = name;
        Processes().AddNamed(name, object);
        HANDLE h = Processes().AddHandle(process, object);
        // Both outcomes return a handle, so the last error is the caller's only way to tell a new
        // object from an opened one. It is set on success too, or an old ERROR_ALREADY_EXISTS
        // would mislead.
        Processes().SetLastError(ERROR_SUCCESS);
        return h;
    }
    HANDLE h = Processes().AddHandle(process, make());
    Processes().SetLastError(ERROR_SUCCESS);
    return h;
}

}  // namespace

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    const handset::PlatformCall call;
    if (CallFails("WaitForSingleObject")) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // Holds a reference to the object until the function returns, so another thread may close the
    // handle during the wait.
    WaitObjects objects;
    if (!LookupAll(1, &hHandle, &objects)) return WAIT_FAILED;
    return WaitForObjects(objects, false, dwMilliseconds, 0, false);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    const handset::PlatformCall call;
    if (CallFails("WaitForMultipleObjects")) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    WaitObjects objects;
    // The zero count is tested here because LookupAll accepts an empty list. LookupAll sets its
    // own last error, so only the zero case needs one below.
    if (nCount == 0 || !LookupAll(nCount, lpHandles, &objects)) {
        if (nCount == 0) Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return WaitForObjects(objects, bWaitAll != 0, dwMilliseconds, 0, false);
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                         DWORD dwWakeMask, DWORD dwFlags) {
    const handset::PlatformCall call;
    if (CallFails("MsgWaitForMultipleObjectsEx")) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    WaitObjects objects;
    if (!LookupAll(nCount, pHandles, &objects)) return WAIT_FAILED;
    // The queue has to be there before the wait asks it for input. The controller, which has no
    // simulated thread, gets none and waits on the objects alone.
    if (handset::SimThread* self = handset::Scheduler::Current()) Current().windows().EnsureQueue(*self);
    // Without MWMO_INPUTAVAILABLE only input that arrived since the last look ends the wait;
    // messages seen earlier but still queued do not. With the flag they count as well.
    return WaitForObjects(objects, (dwFlags & MWMO_WAITALL) != 0, dwMilliseconds, dwWakeMask, true,
                          (dwFlags & MWMO_INPUTAVAILABLE) == 0);
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    const handset::PlatformCall call;
    // The check never holds, so the sleep ends by its deadline or because the thread is killed.
    // INFINITE leaves only the latter.
    Scheduling().Block([] { return false; }, DeadlineAfter(dwMilliseconds));
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    const handset::PlatformCall call;
    // An injected failure is decided before the table is touched, so the handle is still open
    // after it.
    if (CallFails("CloseHandle") || !Processes().CloseHandle(hObject)) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetLastError() {
    const handset::PlatformCall call;
    return Processes().GetLastError();
}
void WINAPI SetLastError(DWORD dwErrCode) {
    const handset::PlatformCall call;
    Processes().SetLastError(dwErrCode);
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    const handset::PlatformCall call;
    if (CallFails("CreateMutexW")) {
        Processes().SetLastError(FaultError(ERROR_INVALID_HANDLE));
        return nullptr;
    }
    handset::SimThread* self = handset::Scheduler::Current();
    bool created = false;
    HANDLE h = CreateNamedOrNew<handset::MutexObject>(lpName, KernelObject::Kind::Mutex, [&] {
        created = true;
        auto mutex = std::make_shared<handset::MutexObject>();
        // A new mutex that starts out owned has recursion 1, so one ReleaseMutex frees it. The
        // owner is a thread id, so a call from outside any simulated thread leaves the mutex free.
        if (bInitialOwner && self != nullptr) {
            mutex->ownerThreadId = self->id;
            mutex->recursion = 1;
        }
        return mutex;
    });
    (void)created;
    return h;
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    const handset::PlatformCall call;
    auto object = Processes().Lookup(hMutex);
    handset::SimThread* self = handset::Scheduler::Current();
    if (!object || object->kind() != KernelObject::Kind::Mutex) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* mutex = static_cast<handset::MutexObject*>(object.get());
    // Ownership belongs to a thread, not to whoever holds a handle: another thread of the same
    // process is refused too.
    if (self == nullptr || mutex->ownerThreadId != self->id) {
        Processes().SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Each release undoes one acquisition: from recursion 2 the first call leaves the mutex owned
    // and the second frees it. The release is announced to the race detector before the owner is
    // cleared and pairs with the RaceAcquire in WaitForObjects.
    if (--mutex->recursion == 0) {
        handset::RaceRelease(mutex);
        mutex->ownerThreadId = 0;
    }
    return TRUE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    const handset::PlatformCall call;
    if (CallFails("CreateEventW")) {
        Processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Any nonzero BOOL counts as true, hence the comparisons with 0.
    return CreateNamedOrNew<handset::EventObject>(lpName, KernelObject::Kind::Event, [&] {
        return std::make_shared<handset::EventObject>(bManualReset != 0, bInitialState != 0);
    });
}

BOOL WINAPI EventModify(HANDLE hEvent, DWORD func) {
    const handset::PlatformCall call;
    auto object = Processes().Lookup(hEvent);
    if (CallFails("EventModify") || !object || object->kind() != KernelObject::Kind::Event) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* event = static_cast<handset::EventObject*>(object.get());
    switch (func) {
    case EVENT_SET:
        // Pairs with the RaceAcquire of the wait that this event ends, so what the setter wrote
        // before is ordered ahead of what the waiter reads. A reset orders nothing and has no such
        // call.
        handset::RaceRelease(event);
        event->signalled = true;
        return TRUE;
    case EVENT_RESET:
        event->signalled = false;
        return TRUE;
    default:
        // Pulsing is not offered by this handset; nothing of the service pulses.
        Processes().SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
}

// Critical sections keep their state in the caller's structure: the owner's
// thread id and the recursion count.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    const handset::PlatformCall call;
    // All zero is the free state: no owner and a LockCount of 0. Entering relies on it, so a
    // section must be initialised before its first use.
    std::memset(cs, 0, sizeof *cs);
}
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    const handset::PlatformCall call;
    // There is no kernel object to release; the structure simply goes back to the state that
    // InitializeCriticalSection leaves.
    std::memset(cs, 0, sizeof *cs);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
    const handset::PlatformCall call;
    handset::SimThread* self = handset::Scheduler::Current();
    // The controller has no thread id and uses 1, because 0 in OwnerThread means free.
    const uintptr_t me = self != nullptr ? self->id : 1;
    auto owner = [cs] { return reinterpret_cast<uintptr_t>(cs->OwnerThread); };
    // The owner itself passes straight through and only raises LockCount, so a section entered
    // twice has to be left twice.
    if (owner() != 0 && owner() != me) {
        ++cs->dwContentions;
        // There is no time-out. The check reads the caller's structure on behalf of the waiting
        // thread, so cs must stay in place while anyone waits for it.
        Scheduling().Block([&] { return owner() == 0; }, UINT64_MAX);
        if (owner() != 0) return;  // a killed thread gives up
    }
    // Nothing between the last owner test and this store gives up the run token, so two waiters
    // can't both take the section.
    cs->OwnerThread = reinterpret_cast<HANDLE>(me);
    ++cs->LockCount;
    handset::RaceAcquire(cs);
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    const handset::PlatformCall call;
    handset::SimThread* self = handset::Scheduler::Current();
    const uintptr_t me = self != nullptr ? self->id : 1;
    // A leave by a thread that doesn't own the section is ignored without an error. That also
    // covers a killed thread whose EnterCriticalSection gave up and which still runs its matching
    // leave.
    if (reinterpret_cast<uintptr_t>(cs->OwnerThread) != me || cs->LockCount == 0) return;
    handset::RaceRelease(cs);
    // Only the outermost leave clears the owner, and that is what the check in
    // EnterCriticalSection waits for.
    if (--cs->LockCount == 0) cs->OwnerThread = nullptr;
}

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD, LPDWORD lpThreadId) {
    const handset::PlatformCall call;
    // The attributes, stack size and creation flags are unnamed and have no effect; only the start
    // address and its parameter are used.
    if (CallFails("CreateThread") || lpStartAddress == nullptr) {
        Processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    handset::Process& process = *Processes().CurrentProcess();
    // The parameter is captured as a bare pointer, so what it points to must live until the new
    // thread has finished with it. The RaceProgramCall spans the program's own code and ends with
    // it.
    auto thread = Processes().StartThread(process, [lpStartAddress, lpParameter] {
        handset::RaceProgramCall program;
        return lpStartAddress(lpParameter);
    });
    if (lpThreadId != nullptr) *lpThreadId = thread->id;
    return Processes().AddHandle(process, thread);
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    const handset::PlatformCall call;
    auto object = Processes().Lookup(hThread);
    // The kind has to be checked before the cast below, since a handle may name any sort of kernel
    // object.
    if (CallFails("TerminateThread") || !object || object->kind() != KernelObject::Kind::Thread) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Processes().TerminateThread(static_cast<handset::SimThread&>(*object), dwExitCode);
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    const handset::PlatformCall call;
    auto object = Processes().Lookup(hThread);
    if (!object || object->kind() != KernelObject::Kind::Thread || lpExitCode == nullptr) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& thread = static_cast<handset::SimThread&>(*object);
    // The call doesn't wait: a thread that is still going reports STILL_ACTIVE. A thread that
    // exits with that same value can't be told apart this way; waiting on its handle can tell.
    const bool finished = thread.state == handset::SimThread::State::Finished;
    if (finished) handset::RaceAcquire(&thread);  // a thread's end is seen by who reads its exit code
    *lpExitCode = finished ? thread.exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId() {
    const handset::PlatformCall call;
    handset::SimThread* self = handset::Scheduler::Current();
    // Gives 0 outside any simulated thread, unlike the critical sections, which use 1 for that
    // case.
    return self != nullptr ? self->id : 0;
}

DWORD WINAPI GetCurrentProcessId() {
    const handset::PlatformCall call;
    return Processes().CurrentProcess()->id;
}

BOOL WINAPI CreateProcessW(LPCWSTR pszImageName, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD, LPVOID, LPWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION pProcInfo) {
    const handset::PlatformCall call;
    if (CallFails("CreateProcessW")) {
        Processes().SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (pszImageName == nullptr) {
        Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    handset::Process* caller = Processes().CurrentProcess();
    // A missing command line is passed on as an empty string, so the started process needn't deal
    // with null.
    handset::Process* started = Processes().StartProcess(pszImageName, pszCmdLine != nullptr ? pszCmdLine : u"");
    if (started == nullptr) {
        Processes().SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (pProcInfo != nullptr) {
        // Both handles go into the caller's table, and the caller has to close both. A handle
        // shares ownership of its object, so the process is looked up again in its shared form. A
        // caller that passes no pProcInfo gets no handles to close.
        pProcInfo->hProcess = Processes().AddHandle(*caller, Processes().FindProcessShared(started->id));
        pProcInfo->hThread = Processes().AddHandle(*caller, started->threads.front());
        pProcInfo->dwProcessId = started->id;
        pProcInfo->dwThreadId = started->threads.front()->id;
    }
    return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    const handset::PlatformCall call;
    auto object = Processes().Lookup(hProcess);
    if (!object || object->kind() != KernelObject::Kind::Process || lpExitCode == nullptr) {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& process = static_cast<handset::Process&>(*object);
    // Orders the reader after the end of the process, as GetExitCodeThread does for a thread.
    if (process.ended) handset::RaceAcquire(&process);
    *lpExitCode = process.ended ? process.exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    const handset::PlatformCall call;
    handset::Process& process = *Processes().CurrentProcess();
    std::u16string path;
    // Null and the process's own instance both mean the program itself; other handles must belong
    // to a listed module, which is reported as lying in the Windows directory.
    if (hModule == nullptr || hModule == process.instance) {
        path = process.path;
    } else if (const handset::ModuleImage* module = Modules().FindModule(hModule)) {
        path = u"\\Windows\\" + module->name;
    } else {
        Processes().SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // This comes after the module lookup, so a bad handle is reported as such even when the buffer
    // is bad too. Refusing nSize 0 also keeps nSize - 1 below from wrapping round.
    if (CallFails("GetModuleFileNameW") || lpFilename == nullptr || nSize == 0) {
        Processes().SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One place is kept for the terminator. A path of 20 characters with nSize 10 gives 9
    // characters and a zero, and the call returns 10; it takes nSize 21 to hold it whole.
    DWORD copied = static_cast<DWORD>(std::min<size_t>(path.size(), nSize - 1));
    std::copy_n(path.data(), copied, lpFilename);
    lpFilename[copied] = 0;
    // A full copy returns at most nSize - 1, so a return of nSize marks a path that was cut short.
    if (copied < path.size()) {
        Processes().SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    return copied;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
    const handset::PlatformCall call;
    if (lpModuleName == nullptr) return Processes().CurrentProcess()->instance;
    HMODULE module = Modules().LoadModule(lpModuleName);
    if (module == nullptr) Processes().SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    const handset::PlatformCall call;
    if (CallFails("LoadLibraryW")) {
        Processes().SetLastError(FaultError(ERROR_MOD_NOT_FOUND));
        return nullptr;
    }
    if (lpLibFileName == nullptr) {
        Processes().SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = Modules().LoadModule(lpLibFileName);
    if (module == nullptr) Processes().SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    const handset::PlatformCall call;
    // Only tells whether the handle names a listed module; nothing is unloaded or counted down,
    // and the last error is left as it was.
    return Modules().FindModule(hLibModule) != nullptr;
}

FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    const handset::PlatformCall call;
    const handset::ModuleImage* module = Modules().FindModule(hModule);
    if (CallFails("GetProcAddressW")) {
        // The module is looked up before the fault is decided, so a failure without a code of its
        // own still carries the error that fits the handle.
        Processes().SetLastError(FaultError(module == nullptr ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND));
        return nullptr;
    }
    if (module == nullptr || lpProcName == nullptr) {
        Processes().SetLastError(module == nullptr ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    std::string name;
    // The export table is keyed by narrow strings, so each character is cut to one byte. That
    // suits plain ASCII names.
    for (const char16_t* p = lpProcName; *p != 0; ++p) name.push_back(static_cast<char>(*p));
    auto it = module->exports.find(name);
    if (it == module->exports.end()) {
        Processes().SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

DWORD WINAPI GetTickCount() {
    const handset::PlatformCall call;
    // Keeps the low 32 bits, so the value starts again from 0 after about 49.7 days. Deadlines are
    // held in 64 bits and don't use this value.
    return static_cast<DWORD>(Scheduling().Tick());
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    const handset::PlatformCall call;
    if (lpSystemTime != nullptr) *lpSystemTime = handset::SystemTimeFromWall(Scheduling().LocalNow());
}

// The clock runs in local time, so UTC is found by taking the zone offset away: 14:00 local at an
// offset of 120 minutes is 12:00. A null pointer is ignored.
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    const handset::PlatformCall call;
    if (lpSystemTime != nullptr)
        *lpSystemTime = handset::SystemTimeFromWall(Scheduling().LocalNow() - Scheduling().ZoneOffsetMinutes() * handset::kMsPerMinute);
}

void** WINAPI ProcessLocalSlot(const void* pKey, PFN_PROCESS_LOCAL_FREE pfnFree) {
    const handset::PlatformCall call;
    // The caller gets the address of the slot rather than its content, so it can store its own
    // pointer there.
    return Processes().ProcessLocalSlot(pKey, pfnFree);
}
