// The handset's kernel: it owns the scheduler (clock, run token, fibers,
// waits, deadlines), the process table (processes, threads, handles, named
// objects, last error, process locals, exit codes) and the module list, wires
// the first two together, and ends them in order.
//
// The forwarding calls below keep today's callers working while they move to
// the part they need (scheduler(), processes(), modules()).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/Calendar.h"
#include "kernel/KernelObjects.h"
#include "kernel/ModuleList.h"
#include "kernel/Process.h"
#include "kernel/ProcessEndListener.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "kernel/SimThread.h"
#include "kernel/ThreadSchedule.h"
#include "kernel/TimedSource.h"
#include "kernel/WaitCondition.h"

namespace handset {

class Kernel {
public:
    using Hooks = ProcessTable::Hooks;

    explicit Kernel(Hooks hooks);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    Scheduler& scheduler() { return m_scheduler; }
    ProcessTable& processes() { return m_processes; }
    ModuleList& modules() { return m_modules; }

    // Ends every process and joins every thread; the controller calls it once.
    void Shutdown() { m_processes.Shutdown(); }

    // ---- forwarding ---------------------------------------------------------------
    uint64_t Tick() const { return m_scheduler.Tick(); }
    WallMs LocalNow() const { return m_scheduler.LocalNow(); }
    void SetLocalNow(WallMs local) { m_scheduler.SetLocalNow(local); }
    int ZoneOffsetMinutes() const { return m_scheduler.ZoneOffsetMinutes(); }
    void SetZoneOffsetMinutes(int minutes) { m_scheduler.SetZoneOffsetMinutes(minutes); }
    void RunUntil(uint64_t limitTick) { m_scheduler.RunUntil(limitTick); }
    uint64_t NextDueTick() { return m_scheduler.NextDueTick(); }
    void ObserveFromController() { m_scheduler.ObserveFromController(); }
    void AddTimedSource(TimedSource* source) { m_scheduler.AddTimedSource(source); }
    void RemoveTimedSource(TimedSource* source) { m_scheduler.RemoveTimedSource(source); }
    static SimThread* Current() { return Scheduler::Current(); }
    bool Block(WaitCondition ready, uint64_t deadline) { return m_scheduler.Block(ready, deadline); }
    bool Await(WaitCondition ready, uint64_t deadline) { return m_scheduler.Await(ready, deadline); }
    bool InController() const { return m_scheduler.InController(); }
    void SetSchedule(uint64_t seed) { m_scheduler.SetSchedule(seed); }
    const ThreadSchedule* Schedule() const { return m_scheduler.Schedule(); }
    void EnterPlatformCall() { m_scheduler.EnterPlatformCall(); }
    void LeavePlatformCall() { m_scheduler.LeavePlatformCall(); }
    const std::vector<std::shared_ptr<SimThread>>& AllThreads() const { return m_scheduler.Threads(); }

    void AddProcessEndListener(ProcessEndListener* listener) { m_processes.AddProcessEndListener(listener); }
    void RemoveProcessEndListener(ProcessEndListener* listener) { m_processes.RemoveProcessEndListener(listener); }
    void RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image) {
        m_processes.RegisterProgram(path, image);
    }
    Process* StartProcess(const std::u16string& path, const std::u16string& cmdLine) {
        return m_processes.StartProcess(path, cmdLine);
    }
    std::shared_ptr<Process> FindProcessShared(DWORD pid) { return m_processes.FindProcessShared(pid); }
    Process* SystemProcess() { return m_processes.SystemProcess(); }
    std::shared_ptr<SimThread> StartThread(Process& process, std::function<DWORD()> body) {
        return m_processes.StartThread(process, std::move(body));
    }
    void TerminateThread(SimThread& thread, DWORD exitCode) { m_processes.TerminateThread(thread, exitCode); }
    Process* CurrentProcess() { return m_processes.CurrentProcess(); }
    Process* FindProcess(DWORD pid) { return m_processes.FindProcess(pid); }
    Process* FindProcessByInstance(HINSTANCE instance) { return m_processes.FindProcessByInstance(instance); }
    static constexpr size_t kRecentExitCodes = ProcessTable::kRecentExitCodes;
    bool EndedExitCode(DWORD pid, DWORD* exitCode) const { return m_processes.EndedExitCode(pid, exitCode); }
    SimThread* FindThread(DWORD tid) { return m_processes.FindThread(tid); }
    HANDLE AddHandle(Process& process, std::shared_ptr<KernelObject> object) {
        return m_processes.AddHandle(process, std::move(object));
    }
    std::shared_ptr<KernelObject> Lookup(HANDLE h) { return m_processes.Lookup(h); }
    bool CloseHandle(HANDLE h) { return m_processes.CloseHandle(h); }
    std::shared_ptr<KernelObject> FindNamed(const std::u16string& name) { return m_processes.FindNamed(name); }
    void AddNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object) {
        m_processes.AddNamed(name, object);
    }
    void SetLastError(DWORD error) { m_processes.SetLastError(error); }
    DWORD GetLastError() const { return m_processes.GetLastError(); }
    void** ProcessLocalSlot(const void* key, PFN_PROCESS_LOCAL_FREE free) {
        return m_processes.ProcessLocalSlot(key, free);
    }
    void RegisterModule(const std::u16string& name, std::map<std::string, FARPROC> exports) {
        m_modules.RegisterModule(name, std::move(exports));
    }
    HMODULE LoadModule(const std::u16string& name) { return m_modules.LoadModule(name); }
    const ModuleImage* FindModule(HMODULE module) const { return m_modules.FindModule(module); }

private:
    // Declared first, so it goes last: the process table's records hold the
    // threads' fibers, which must be gone before the fiber switch.
    Scheduler m_scheduler;
    ProcessTable m_processes;
    ModuleList m_modules;
};

}  // namespace handset
