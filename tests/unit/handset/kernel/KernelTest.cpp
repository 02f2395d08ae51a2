// The kernel semantics the service relies on: processes and exit codes, named
// mutexes across processes, waits and the virtual clock, thread ends, and
// process-local objects.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "support/HandsetFixture.h"
#include "support/SharedLog.h"

namespace {

using qvtest::HandsetFixture;

class KernelTest : public HandsetFixture {};

// The first program holds the name from its start until it ends at 1000 ms. The second starts
// within that time and exits with 1; the third starts after 2000 ms, when the holder has ended,
// and exits with 0.
TEST_F(KernelTest, SecondProcessSeesExistingMutexUntilFirstEnds) {
    Program(u"\\Windows\\first.exe", [](LPWSTR) {
        HANDLE h = CreateMutexW(nullptr, FALSE, u"QVWND:MainClass");
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        // The handle is never closed by the program, so only the end of the process can free the
        // name for the third one.
        Sleep(1000);
        return 7;
    });
    DWORD second = 0, third = 0;
    Program(u"\\Windows\\probe.exe", [](LPWSTR) {
        HANDLE h = CreateMutexW(nullptr, FALSE, u"QVWND:MainClass");
        // Creating a mutex whose name is taken still gives a valid handle, so the last error is
        // what tells an existing mutex from a new one.
        return h != nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
    });
    DWORD first = Start(u"\\Windows\\first.exe");
    second = Start(u"\\Windows\\probe.exe");
    hs.RunFor(2000);
    third = Start(u"\\Windows\\probe.exe");
    hs.RunUntilIdle();
    EXPECT_EQ(hs.ProcessExitCode(first), 7u);
    EXPECT_EQ(hs.ProcessExitCode(second), 1u);  // saw the first's mutex
    EXPECT_EQ(hs.ProcessExitCode(third), 0u);   // the name went with its last handle
    // The exit line carries the virtual time: the clock reads 09:00:00 at the start and the
    // program slept one second.
    EXPECT_TRUE(HasLine("@ 2026-01-05 09:00:01 exit " + std::to_string(first) + " 7")) << Output();
}

TEST_F(KernelTest, MutexNameHeldByAnotherKindIsAnInvalidHandle) {
    RunProcess([](LPWSTR) {
        // Events and mutexes share one set of names. The event takes "Shared" first, so the mutex
        // call finds an object of the wrong kind and fails, where an existing mutex would have
        // given a handle and ERROR_ALREADY_EXISTS.
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"Shared");
        EXPECT_NE(event, nullptr);
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Shared"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return 0;
    });
}

TEST_F(KernelTest, NegativeExitCodeIsPrintedInHex) {
    // As an int this value is below zero, which is what selects the hex form; a small code such as
    // 7 is printed in decimal.
    DWORD pid = RunProcess([](LPWSTR) { return static_cast<int>(0x80004005u); });
    EXPECT_TRUE(HasLine("exit " + std::to_string(pid) + " 0x80004005"));
    // An empty command line still prints its pair of quotes.
    EXPECT_TRUE(HasLine("start " + std::to_string(pid) + " \"\""));
}

TEST_F(KernelTest, ClockJumpsAcrossSleepAndTimeouts) {
    DWORD before = 0, after = 0, waitResult = 0;
    RunProcess([&](LPWSTR) {
        before = GetTickCount();
        // An hour of virtual time costs no real hour: with no thread ready to run, the clock goes
        // straight to the next deadline. That also makes the difference exact, 3,600,000 ms of
        // sleep plus the 250 ms time-out.
        Sleep(3600 * 1000);
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        waitResult = WaitForSingleObject(event, 250);
        after = GetTickCount();
        return 0;
    });
    hs.RunFor(2 * 3600 * 1000);
    EXPECT_EQ(after - before, 3600u * 1000 + 250);
    EXPECT_EQ(waitResult, WAIT_TIMEOUT);
    // The program is done after little more than an hour, yet RunFor carries the clock through its
    // full two hours, from 09:00 to 11:00.
    SYSTEMTIME st = hs.LocalTime();
    EXPECT_EQ(st.wHour, 11);
}

// The main thread waits from tick 0, the worker sets the event at tick 100, and the first wait
// takes the signal. The second wait therefore times out at once, and the thread handle is
// signalled when the worker returns 3. The last entry, 100, shows that none of the later waits
// used any time.
TEST_F(KernelTest, EventWakesWaiterAndAutoResetTakesItBack) {
    std::vector<DWORD> results;
    RunProcess([&](LPWSTR) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        // This lives on the main thread's stack and the worker reads it after its sleep, so the
        // main thread must not return before it has waited for the worker.
        struct Args {
            HANDLE event;
        } args{event};
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                Sleep(100);
                EventModify(static_cast<Args*>(p)->event, EVENT_SET);
                return 3;
            },
            &args, 0, nullptr);
        results.push_back(WaitForSingleObject(event, INFINITE));
        results.push_back(WaitForSingleObject(event, 0));  // auto-reset: taken by the first wait
        results.push_back(WaitForSingleObject(thread, INFINITE));
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        results.push_back(code);
        results.push_back(GetTickCount());
        return 0;
    });
    hs.RunFor(1000);
    EXPECT_EQ(results, (std::vector<DWORD>{WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_OBJECT_0, 3u, 100u}));
}

TEST_F(KernelTest, BadHandlesFailWithInvalidHandle) {
    RunProcess([](LPWSTR) {
        // No call returned this value as a handle. Wait, close and modify each have to refuse it
        // with a failure result.
        HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0xDEAD0));
        EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(CloseHandle(bogus));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(EventModify(bogus, EVENT_SET));
        return 0;
    });
}

TEST_F(KernelTest, LastErrorIsPerThread) {
    DWORD seenByOther = 0, seenByMain = 0;
    RunProcess([&](LPWSTR) {
        // The worker must read 0, not this 42, because a new thread starts with a last error of
        // its own, and the 99 it sets must not reach the main thread.
        SetLastError(42);
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                *static_cast<DWORD*>(p) = GetLastError();
                SetLastError(99);
                return 0;
            },
            &seenByOther, 0, nullptr);
        // This wait succeeds and must leave the caller's last error as it was, or the 42 read
        // below would be lost.
        WaitForSingleObject(thread, INFINITE);
        seenByMain = GetLastError();
        return 0;
    });
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(seenByMain, 42u);
}

// Reports its own destruction through a flag that belongs to the test, which can still be read
// once the process and its objects are gone.
struct LocalProbe {
    explicit LocalProbe(bool* freed) : m_freed(freed) {}
    ~LocalProbe() { *m_freed = true; }
    bool* m_freed;
};

TEST_F(KernelTest, ProcessEndFreesLocalsAndEndsOtherThreads) {
    bool localFreed = false;
    bool workerUnwound = false;
    bool workerReturned = false;
    // The flags and this state belong to the test body, not to the program, because the worker is
    // unwound only after the program's main function has returned.
    struct WorkerState {
        bool* unwound;
        bool* returned;
    } state{&workerUnwound, &workerReturned};
    DWORD pid = RunProcess([&](LPWSTR) {
        // The program never deletes this object, so a freed flag can only come from the end of the
        // process.
        ProcessLocal<LocalProbe>::Ref() = new LocalProbe(&localFreed);
        CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<WorkerState*>(p);
                struct Guard {
                    bool* flag;
                    ~Guard() { *flag = true; }
                } guard{s->unwound};
                // The worker is waiting here when the main thread returns at tick 10. Ending it
                // unwinds its stack, so the guard's destructor runs, but the wait never returns
                // and the line below is not reached.
                Sleep(INFINITE);
                *s->returned = true;
                return 0;
            },
            &state, 0, nullptr);
        Sleep(10);  // let the worker start waiting
        return 1;
    });
    hs.RunFor(100);
    EXPECT_FALSE(hs.IsProcessRunning(pid));
    EXPECT_TRUE(localFreed);
    EXPECT_TRUE(workerUnwound);
    EXPECT_FALSE(workerReturned);
    EXPECT_EQ(hs.ProcessExitCode(pid), 1u);
}

// The parts of the handset hear of a process's end newest first, each once,
// and a part taken off hears nothing.
TEST_F(KernelTest, ProcessEndListenersAreToldNewestFirst) {
    // Notes its own letter and the pid on each call, so the one shared vector shows both the order
    // of the calls and how many there were.
    struct Listener : handset::ProcessEndListener {
        std::vector<std::pair<char, DWORD>>* heard;
        char name;
        Listener(std::vector<std::pair<char, DWORD>>* h, char n) : heard(h), name(n) {}
        void OnProcessEnd(handset::Process& process) override { heard->push_back({name, process.id}); }
    };
    std::vector<std::pair<char, DWORD>> heard;
    Listener older(&heard, 'a'), newer(&heard, 'b'), gone(&heard, 'c');
    hs.processes().AddProcessEndListener(&older);
    hs.processes().AddProcessEndListener(&gone);
    hs.processes().AddProcessEndListener(&newer);
    // The list was a, c, b in order of adding. With c taken off before any process ends, newest
    // first gives b, then a.
    hs.processes().RemoveProcessEndListener(&gone);
    const DWORD pid = RunProcess([](LPWSTR) { return 0; });
    hs.RunUntilIdle();
    // The listeners are locals of this test and the handset outlives it, so they have to come off
    // the list before they go out of scope.
    hs.processes().RemoveProcessEndListener(&older);
    hs.processes().RemoveProcessEndListener(&newer);
    EXPECT_EQ(heard, (std::vector<std::pair<char, DWORD>>{{'b', pid}, {'a', pid}}));
}

TEST_F(KernelTest, ProcessLocalSlotsAreSeparatePerProcess) {
    int* first = nullptr;
    RunProcess([&](LPWSTR) {
        ProcessLocal<int>::Ref() = new int(1);
        first = ProcessLocal<int>::Ref();
        return 0;
    });
    // Starts as a non-null value, so the null checked below must have been read from the second
    // process's slot. The pointer in first is only compared, never followed, as its process has
    // ended.
    int* second = reinterpret_cast<int*>(1);
    RunProcess([&](LPWSTR) {
        second = ProcessLocal<int>::Ref();
        return 0;
    });
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);  // a new process starts clean
}

// The main thread waits from tick 10 to tick 2010 and times out, since the worker sleeps for good.
// After TerminateThread the endless wait returns, because the thread has ended, and the exit code
// is the 0x77 passed in, not the worker's own 5.
TEST_F(KernelTest, TerminatedThreadEndsWithGivenCode) {
    DWORD code = 0, waited = 0;
    RunProcess([&](LPWSTR) {
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                Sleep(INFINITE);
                return 5;
            },
            nullptr, 0, nullptr);
        Sleep(10);
        waited = WaitForSingleObject(thread, 2000);  // it never ends by itself
        TerminateThread(thread, 0x77);
        WaitForSingleObject(thread, INFINITE);
        GetExitCodeThread(thread, &code);
        return 0;
    });
    hs.RunFor(5000);
    EXPECT_EQ(waited, WAIT_TIMEOUT);
    EXPECT_EQ(code, 0x77u);
}

// The main thread enters twice, so it must leave twice before the worker gets in. The worker
// blocks on entry during the first sleep, 1 is logged, the first leave frees nothing, 3 is logged,
// and the second leave lets the worker log 2. Had one leave been enough, the order would be 1, 2,
// 3.
TEST_F(KernelTest, CriticalSectionIsRecursiveAndExcludesOtherThreads) {
    std::vector<int> order;
    struct Shared {
        CRITICAL_SECTION cs;
        std::vector<int>* order;
    } shared{};
    shared.order = &order;
    RunProcess([&](LPWSTR) {
        InitializeCriticalSection(&shared.cs);
        EnterCriticalSection(&shared.cs);
        EnterCriticalSection(&shared.cs);  // the owner may enter again
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* s = static_cast<Shared*>(p);
                EnterCriticalSection(&s->cs);
                s->order->push_back(2);
                LeaveCriticalSection(&s->cs);
                return 0;
            },
            &shared, 0, nullptr);
        // Sleeping hands the run to the worker so that it reaches the section while it is held;
        // without this it might not have tried to enter yet.
        Sleep(50);
        order.push_back(1);
        LeaveCriticalSection(&shared.cs);
        Sleep(50);
        order.push_back(3);  // still held once: the other thread waits
        LeaveCriticalSection(&shared.cs);
        WaitForSingleObject(thread, INFINITE);
        return 0;
    });
    hs.RunFor(1000);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
}

TEST_F(KernelTest, MessageQueueRecordsArriveInOrderAndReadTimesOut) {
    std::vector<std::string> seen;
    RunProcess([&](LPWSTR) {
        // Room for 4 records of at most 16 bytes, opened for reading. The writer below uses the
        // same name and limits and differs only in its access flag, so both handles reach one
        // queue.
        MSGQUEUEOPTIONS readOptions{sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 4, 16, TRUE};
        HANDLE reader = CreateMsgQueue(u"q", &readOptions);
        MSGQUEUEOPTIONS writeOptions = readOptions;
        writeOptions.bReadAccess = FALSE;
        HANDLE writer = CreateMsgQueue(u"q", &writeOptions);
        char buffer[16];
        DWORD read = 0, flags = 0;
        // With a time-out of 0 an empty queue fails at once with ERROR_TIMEOUT and does not block.
        EXPECT_FALSE(ReadMsgQueue(reader, buffer, sizeof buffer, &read, 0, &flags));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
        // Four bytes are three letters and the terminating zero, so the reader can take its buffer
        // as a C string.
        WriteMsgQueue(writer, const_cast<char*>("one"), 4, 0, 0);
        WriteMsgQueue(writer, const_cast<char*>("two"), 4, 0, 0);
        // The read handle is signalled while records are queued, and waiting on it takes none
        // away: the loop below still gets both.
        EXPECT_EQ(WaitForSingleObject(reader, 0), WAIT_OBJECT_0);
        while (ReadMsgQueue(reader, buffer, sizeof buffer, &read, 0, &flags)) seen.emplace_back(buffer);
        CloseMsgQueue(writer);
        CloseMsgQueue(reader);
        return 0;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

TEST_F(KernelTest, CreateProcessStartsRegisteredProgramWithItsCommandLine) {
    std::u16string received;
    Program(u"\\Windows\\child.exe", [&](LPWSTR cmdLine) {
        received = cmdLine;
        WCHAR path[MAX_PATH];
        // A null module means the calling process's own program, so this gives the child's path
        // and not that of the process that started it.
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        received += u"|";
        received += path;
        return 0;
    });
    // Starts as TRUE so that the FALSE checked at the end has to come from the failed call for an
    // unregistered program.
    BOOL unknown = TRUE;
    RunProcess([&](LPWSTR) {
        STARTUPINFOW si{};
        si.cb = 68;
        PROCESS_INFORMATION pi{};
        // CreateProcessW takes its command line as a writable buffer, so this is an array and not
        // a pointer to a literal.
        WCHAR args[] = u"AppArgCheckRun";
        CreateProcessW(u"\\Windows\\child.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        unknown = CreateProcessW(u"\\Windows\\nothing.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                 &pi);
        return 0;
    });
    EXPECT_EQ(received, u"AppArgCheckRun|\\Windows\\child.exe");
    EXPECT_FALSE(unknown);
}

// An ended process's record goes once its threads are reaped; a handle still
// open to it keeps answering for it, and its exit code stays known by id.
TEST_F(KernelTest, AnEndedProcessLivesOnOnlyInTheHandlesStillOpenToIt) {
    Program(u"\\Windows\\child.exe", [](LPWSTR) { return 5; });
    DWORD child = 0, seenExitCode = 0, seenWait = WAIT_FAILED;
    Program(u"\\Windows\\parent.exe", [&](LPWSTR) {
        STARTUPINFOW si{};
        PROCESS_INFORMATION pi{};
        WCHAR args[] = u"";
        CreateProcessW(u"\\Windows\\child.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        child = pi.dwProcessId;
        Sleep(1000);  // the child ends and the controller reaps it meanwhile
        seenWait = WaitForSingleObject(pi.hProcess, 0);
        // An error is moved up by 1000 so that it can't pass for an exit code: error 5 would show
        // as 1005, not as the expected 5.
        if (!GetExitCodeProcess(pi.hProcess, &seenExitCode)) seenExitCode = GetLastError() + 1000;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return 0;
    });
    Start(u"\\Windows\\parent.exe");
    // Stops halfway through the parent's sleep. The child has ended and its record is gone from
    // the table, though the parent still holds an open handle to it; the next run goes past tick
    // 1000 and lets the parent ask that handle.
    hs.RunFor(500);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(hs.processes().FindProcess(child), nullptr);
    EXPECT_FALSE(hs.IsProcessRunning(child));
    hs.RunFor(1000);
    EXPECT_EQ(seenWait, static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(seenExitCode, 5u);
    EXPECT_EQ(hs.ProcessExitCode(child), 5u);
    // This value stands for "no exit code known", the same answer an id gets once its code has
    // been forgotten.
    EXPECT_EQ(hs.ProcessExitCode(0xFFFFu), 0xFFFFFFFFu);  // never a process
}

TEST_F(KernelTest, ShutdownUnwindsThreadsStillWaiting) {
    bool unwound = false;
    RunProcess([&](LPWSTR) {
        struct Guard {
            bool* flag;
            ~Guard() { *flag = true; }
        } guard{&unwound};
        Sleep(INFINITE);
        return 0;
    });
    EXPECT_FALSE(unwound);
    // Called here and not left to the fixture's teardown, so that the flag is still in scope to be
    // checked after the sleeping thread has been unwound.
    hs.processes().Shutdown();
    EXPECT_TRUE(unwound);
}

}  // namespace

namespace {

// Wakes on its event long before its own time-out, then waits again.
DWORD WINAPI EarlyWaker(LPVOID event) {
    // The program sets the event every 10 ms, so each wait ends about a minute before its
    // time-out. Three waits match the program's three sets, and the 9 returned next becomes the
    // program's own exit code.
    for (int i = 0; i < 3; ++i) WaitForSingleObject(static_cast<HANDLE>(event), 60 * 1000);
    return 9;
}

}  // namespace

// Processes and threads that ended leave the kernel's lists (their exit codes
// stay to be read), and waits that end before their time-out leave no
// deadline behind: the clock then moves only to deadlines still waited for.
TEST_F(KernelTest, EndedProcessesAndThreadsLeaveTheKernelsLists) {
    Program(u"\\Windows\\worker.exe", [](LPWSTR) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        HANDLE thread = CreateThread(nullptr, 0, EarlyWaker, event, 0, nullptr);
        for (int i = 0; i < 3; ++i) {
            Sleep(10);
            EventModify(event, EVENT_SET);
        }
        WaitForSingleObject(thread, INFINITE);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        return static_cast<int>(code);
    });
    std::vector<DWORD> pids;
    for (int i = 0; i < 20; ++i) {
        pids.push_back(Start(u"\\Windows\\worker.exe"));
        // One worker needs about 30 ms for its three rounds, so 100 ms sees it ended before the
        // next one starts.
        hs.RunFor(100);
    }
    for (DWORD pid : pids) EXPECT_EQ(hs.ProcessExitCode(pid), 9u);
    EXPECT_TRUE(hs.scheduler().Threads().empty());
    // UINT64_MAX means that nothing is due. A deadline left over from one of the 60-second waits
    // would show here as an ordinary tick.
    EXPECT_EQ(hs.NextDueTick(), UINT64_MAX);
    // Their records have gone with their last threads; the exit codes stay.
    for (DWORD pid : pids) EXPECT_EQ(hs.processes().FindProcess(pid), nullptr);
}

// Exit codes are kept by id for the processes that ended last, a bounded
// number of them: the oldest are forgotten as new ones end.
TEST_F(KernelTest, ExitCodesStayForTheProcessesThatEndedLast) {
    // The exit code is the first letter of the command line, so each process has a code the test
    // can work out again from its index: index 3 gives 'D', which is 68.
    Program(u"\\Windows\\quick.exe", [](LPWSTR cmdLine) { return static_cast<int>(cmdLine[0]); });
    // Three more than the table keeps, so exactly the first three ids must be forgotten and the
    // fourth is the oldest still known.
    const size_t ended = handset::ProcessTable::kRecentExitCodes + 3;
    std::vector<DWORD> pids;
    for (size_t i = 0; i < ended; ++i) {
        pids.push_back(Start(u"\\Windows\\quick.exe", std::u16string(1, static_cast<char16_t>(u'A' + i % 50))));
        // Each process ends before the next starts, so they end in the order of their indexes,
        // which the check below depends on.
        hs.RunUntilIdle();
    }
    for (size_t i = 0; i < ended; ++i)
        EXPECT_EQ(hs.ProcessExitCode(pids[i]), i < 3 ? 0xFFFFFFFFu : static_cast<DWORD>(u'A' + i % 50)) << i;
}

TEST_F(KernelTest, ALongLivedProcessKeepsOnlyItsMainAndRunningThreads) {
    DWORD pid = RunProcess([](LPWSTR) {
        for (int i = 0; i < 50; ++i) {
            HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 1; }, nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
            // With the thread ended and its last handle closed, nothing should keep its record; 50
            // rounds would make any that stayed plain in the counts below.
            CloseHandle(thread);
        }
        Sleep(INFINITE);
        return 0;
    });
    // The main thread sleeps for good, so the process can't end and this pointer stays valid
    // through the checks.
    handset::Process* process = hs.processes().FindProcess(pid);
    ASSERT_NE(process, nullptr);
    hs.RunFor(10);
    EXPECT_EQ(process->threads.size(), 1u);
    EXPECT_EQ(hs.scheduler().Threads().size(), 1u);
}

// Simulated threads are fibers of the controller's own operating-system
// thread: a hand-off never leaves it, and the run order stays serial order.
TEST_F(KernelTest, SimulatedThreadsRunOnTheControllersThreadInSerialOrder) {
    // A thread procedure has to be a lambda without captures, so what it shares with the test is
    // static. Slot 0 of seenOn is for the main thread, slots 1 and 2 for the workers.
    static qvtest::SharedLog<int>* order;
    static std::thread::id seenOn[3];
    qvtest::SharedLog<int> log;
    order = &log;
    RunProcess([](LPWSTR) {
        HANDLE threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = CreateThread(
                nullptr, 0,
                [](LPVOID p) -> DWORD {
                    const int n = static_cast<int>(reinterpret_cast<intptr_t>(p));
                    seenOn[n] = std::this_thread::get_id();
                    for (int round = 0; round < 3; ++round) {
                        // Thread and round in one number: 21 is the second thread in its round 1.
                        // Both workers sleep 5 ms and wake at the same tick, so they must keep
                        // taking turns in the order they started: 10, 20, then 11, 21, then 12,
                        // 22.
                        order->Add(n * 10 + round);
                        Sleep(5);
                    }
                    return 0;
                },
                reinterpret_cast<LPVOID>(static_cast<intptr_t>(i + 1)), 0, nullptr);
        seenOn[0] = std::this_thread::get_id();
        WaitForMultipleObjects(2, threads, TRUE, INFINITE);
        return 0;
    });
    hs.RunFor(100);
    EXPECT_EQ(log.entries(), (std::vector<int>{10, 20, 11, 21, 12, 22}));
    // This runs on the test's own thread, so all three simulated threads must have reported that
    // same id.
    for (const auto& id : seenOn) EXPECT_EQ(id, std::this_thread::get_id());
}
