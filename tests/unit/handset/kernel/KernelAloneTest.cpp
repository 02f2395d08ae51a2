// The kernel's parts with no handset around them: the scheduler moves the
// clock from one deadline to the next and stops at the controller's limit,
// and the process table ends a process once its main thread returns, ending
// its other threads and keeping its exit code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/Kernel.h"

namespace {

using handset::Kernel;

TEST(KernelAlone, WaitsEndInDeadlineOrderAndTheClockStopsAtTheLimit) {
    Kernel kernel({});
    handset::Scheduler& scheduler = kernel.scheduler();
    handset::ProcessTable& processes = kernel.processes();
    std::vector<std::pair<std::string, uint64_t>> woke;
    auto sleeper = [&](const std::string& name, uint64_t until) {
        processes.StartThread(*processes.SystemProcess(), [&scheduler, &woke, name, until] {
            EXPECT_FALSE(scheduler.Block([] { return false; }, until));
            woke.emplace_back(name, scheduler.Tick());
            return DWORD{0};
        });
    };
    sleeper("late", 50);
    sleeper("early", 20);
    sleeper("beyond", 150);
    scheduler.RunUntil(100);
    EXPECT_EQ(woke, (std::vector<std::pair<std::string, uint64_t>>{{"early", 20}, {"late", 50}}));
    EXPECT_EQ(scheduler.Tick(), 100u);
    EXPECT_EQ(scheduler.NextDueTick(), 150u);
    scheduler.RunUntil(200);
    ASSERT_EQ(woke.size(), 3u);
    EXPECT_EQ(woke.back(), (std::pair<std::string, uint64_t>{"beyond", 150}));
    EXPECT_EQ(scheduler.Tick(), 200u);
}

// The program's main thread starts a helper that waits for good, then
// returns its exit code after a while.
Kernel* g_kernel = nullptr;
bool g_helperUnwound = false;

int WINAPI HelperThenExit(HINSTANCE, HINSTANCE, LPWSTR, int) {
    handset::ProcessTable& processes = g_kernel->processes();
    handset::Scheduler& scheduler = g_kernel->scheduler();
    processes.StartThread(*processes.CurrentProcess(), [&scheduler] {
        struct Unwound {
            ~Unwound() { g_helperUnwound = true; }
        } unwound;
        scheduler.Block([] { return false; }, UINT64_MAX);
        return DWORD{1};
    });
    scheduler.Block([] { return false; }, scheduler.Tick() + 10);
    return 7;
}

TEST(KernelAlone, AProcessEndsWhenItsMainThreadReturns) {
    std::vector<std::string> events;
    Kernel::Hooks hooks;
    hooks.event = [&](const std::string& what) { events.push_back(what); };
    Kernel kernel(std::move(hooks));
    kernel.scheduler().ObserveFromController();  // the program reads g_kernel, which the test sets
    g_kernel = &kernel;
    g_helperUnwound = false;
    static const PROGRAM_IMAGE image{&HelperThenExit, nullptr};
    handset::ProcessTable& processes = kernel.processes();
    processes.RegisterProgram(u"\\Windows\\helper.exe", &image);
    handset::Process* process = processes.StartProcess(u"\\WINDOWS\\Helper.EXE", u"go");
    ASSERT_NE(process, nullptr);
    const DWORD pid = process->id;
    kernel.scheduler().RunUntil(5);
    EXPECT_FALSE(process->ended);
    kernel.scheduler().RunUntil(100);
    EXPECT_TRUE(g_helperUnwound);
    EXPECT_EQ(events, (std::vector<std::string>{"start " + std::to_string(pid) + " \"go\"",
                                                "exit " + std::to_string(pid) + " 7"}));
    DWORD code = 0;
    EXPECT_TRUE(processes.EndedExitCode(pid, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(processes.FindProcess(pid), nullptr);
    EXPECT_TRUE(kernel.scheduler().Threads().empty());
    g_kernel = nullptr;
}

}  // namespace
