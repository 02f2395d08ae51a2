// The handset's process table: the programs it can start, its processes and
// their threads' records, each process's handles and process-local slots,
// the named objects, the per-thread last error and the exit codes of the
// processes that ended. Its threads run on the scheduler (Scheduler.h), which
// tells it when one finishes; when a process's last thread has finished, the
// table ends the process: its listeners let go of what it held, its locals
// are freed and its handles close.
//
// Used by the kernel's platform calls and the handset's managers, under the
// run token, and by the controller between runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/Platform.h"
#include "kernel/KernelObjects.h"
#include "kernel/Process.h"
#include "kernel/ProcessEndListener.h"
#include "kernel/SchedulerHost.h"
#include "kernel/SimThread.h"

namespace handset {

class Scheduler;

class ProcessTable : private SchedulerHost {
public:
    // Hooks the rest of the handset gives the process table.
    struct Hooks {
        std::function<void(SimThread&)> onThreadEnd;    // once it has finished
        std::function<void(const std::string&)> event;  // "@ time what" lines
    };

    ProcessTable(Scheduler& scheduler, Hooks hooks);
    ~ProcessTable() override;
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;

    // Ends every process and joins every thread; the controller calls it once.
    void Shutdown();

    // Told newest first when a process ends, before its handles close.
    void AddProcessEndListener(ProcessEndListener* listener) { m_processEndListeners.push_back(listener); }
    void RemoveProcessEndListener(ProcessEndListener* listener);

    // ---- processes and threads -------------------------------------------
    void RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image);
    const PROGRAM_IMAGE* FindProgram(const std::u16string& path) const;
    // Starts a registered program (its main thread is ready); nullptr when
    // there is no such program.
    Process* StartProcess(const std::u16string& path, const std::u16string& cmdLine);
    std::shared_ptr<Process> FindProcessShared(DWORD pid);
    Process* SystemProcess() { return m_system.get(); }
    std::shared_ptr<SimThread> StartThread(Process& process, std::function<DWORD()> body);
    void TerminateThread(SimThread& thread, DWORD exitCode);
    Process* CurrentProcess();  // the controller counts as the system process
    Process* FindProcess(DWORD pid);
    Process* FindProcessByInstance(HINSTANCE instance);
    // How many of the processes that ended last keep their exit code to be
    // asked by id once their record has gone.
    static constexpr size_t kRecentExitCodes = 1024;
    // The exit code of one of the last kRecentExitCodes processes to end, by
    // id; false for any other id.
    bool EndedExitCode(DWORD pid, DWORD* exitCode) const;
    SimThread* FindThread(DWORD tid);

    // ---- handles ----------------------------------------------------------------
    HANDLE AddHandle(Process& process, std::shared_ptr<KernelObject> object);
    std::shared_ptr<KernelObject> Lookup(HANDLE h);  // in the current process
    bool CloseHandle(HANDLE h);
    std::shared_ptr<KernelObject> FindNamed(const std::u16string& name);
    void AddNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object);

    // ---- per-thread error ----------------------------------------------------
    void SetLastError(DWORD error);
    DWORD GetLastError() const;

    // ---- process-local storage ------------------------------------------------
    void** ProcessLocalSlot(const void* key, PFN_PROCESS_LOCAL_FREE free);

private:
    void OnThreadFinished(SimThread& thread) override;
    void OnThreadReaped(SimThread& thread) override;
    void _EndProcess(Process& process);

    Scheduler& m_scheduler;
    Hooks m_hooks;
    DWORD m_controllerLastError = 0;
    std::vector<std::shared_ptr<Process>> m_processes;  // the running ones
    // Ended processes whose threads have not all been reaped yet; the record
    // leaves once they have (an open handle may still hold it).
    std::map<DWORD, std::shared_ptr<Process>> m_endedProcesses;
    // The exit codes (by id) of the last kRecentExitCodes processes to end, in
    // a ring: what can still be asked of a process once its record has gone,
    // without growing with the processes that have ended.
    std::vector<std::pair<DWORD, DWORD>> m_exitCodes;
    size_t m_nextExitCode = 0;  // the ring's oldest entry once it is full
    std::shared_ptr<Process> m_system;
    std::map<std::u16string, const PROGRAM_IMAGE*> m_programs;
    std::map<std::u16string, std::weak_ptr<KernelObject>> m_named;
    std::vector<ProcessEndListener*> m_processEndListeners;
    DWORD m_nextThreadId = 1000;
    DWORD m_nextProcessId = 100;
    uintptr_t m_nextHandle = 0x100;
    bool m_shuttingDown = false;
    char m_raceEnded = 0;  // stands for "a process has ended" (Shutdown joins them all)
};

}  // namespace handset
