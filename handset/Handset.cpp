/*
 * Builds the simulated phone from its subsystems, connects them and takes them apart again. Most
 * subsystems get a host object of their own, which carries their requests back through the Handset
 * to whichever other part answers them. Time lives in the kernel's scheduler: the clock methods
 * read or move it, and the run methods turn a duration into a tick to run up to. Debug-port lines
 * and events both leave through PrintLine. The kernel has to be made before the hosts and outlive
 * them, because hosts register with its parts.
 */
#include "Handset.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "DefaultClock.h"
#include "HandsetAppsHost.h"
#include "HandsetDevicesHost.h"
#include "HandsetInputHost.h"
#include "HandsetNotificationsHost.h"
#include "HandsetPowerHost.h"
#include "HandsetShellHost.h"
#include "apps/OtherApps.h"
#include "com/ComRuntime.h"
#include "debug/DebugPort.h"
#include "devices/Devices.h"
#include "faults/Faults.h"
#include "input/InputManager.h"
#include "kernel/Calendar.h"
#include "kernel/Kernel.h"
#include "notify/UserNotifications.h"
#include "power/PowerManager.h"
#include "registry/ControllerRegistry.h"
#include "registry/ProcessRegistry.h"
#include "registry/RegistryHost.h"
#include "registry/RegistryStore.h"
#include "shell/ShellManager.h"
#include "windows/WindowManager.h"

namespace handset {

namespace {

// Set before any part is built and cleared after the kernel is gone, so Current() works throughout
// construction and teardown.
Handset* g_current = nullptr;

}  // namespace

// A Handset must be alive: the pointer is dereferenced without a check.
Handset& Current() { return *g_current; }

// Needs the friend declaration in Handset, which offers no public accessor for this registry.
ProcessRegistry& CurrentProcessRegistry() { return *g_current->m_processRegistry; }

// The registry's view of the rest of the handset, and its listener for a
// process's end (which closes the process's keys): added before any other
// part, so told last.
class HandsetRegistryHost : public RegistryHost, public ProcessEndListener {
public:
    // Needs the kernel, but must not touch the registry yet: the store and both registries are
    // made after this host and take it, directly or through the store, by reference.
    explicit HandsetRegistryHost(Handset& handset) : m_handset(handset) {
        m_handset.processes().AddProcessEndListener(this);
    }
    ~HandsetRegistryHost() override { m_handset.processes().RemoveProcessEndListener(this); }

    void OnProcessEnd(Process& process) override { m_handset.registry().OnProcessEnd(process.id); }

    DWORD CurrentProcessId() override {
        // The controller runs outside the simulated threads, where Scheduler::Current() is null;
        // it is reported as process 0 and the process table is not asked.
        return Scheduler::Current() == nullptr ? 0 : m_handset.CurrentProcessId();
    }
    void Event(const std::string& what) override { m_handset.Event(what); }
    bool PostToWindowByName(const std::u16string& cls, const std::u16string& title, UINT msg, WPARAM wParam,
                            LPARAM lParam) override {
        // The window is looked up at each call, so the one found is whichever bears the name at
        // that moment. False means either that no window matched or that the post itself failed.
        HWND hwnd = m_handset.windows().FindWindowByName(cls.c_str(), title.c_str());
        return hwnd != nullptr && m_handset.windows().PostMessage(hwnd, msg, wParam, lParam);
    }
    BOOL PostToWindow(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        return m_handset.windows().PostMessage(hWnd, msg, wParam, lParam);
    }
    void StartProgram(const std::u16string& path, const std::u16string& cmdLine) override {
        m_handset.StartProgram(path, cmdLine);
    }
    void RunCallbackThread(DWORD pid, std::function<void()> fn) override {
        m_handset.RunCallbackThread(pid, std::move(fn));
    }

private:
    Handset& m_handset;
};

Handset::Handset() {
    // Checked before g_current is touched, so a second handset never replaces the first. Once the
    // first is destroyed the pointer is null again and a new one may be made.
    if (g_current != nullptr) {
        std::fprintf(stderr, "handset: a second handset while one lives; the platform calls reach one only\n");
        std::abort();
    }
    g_current = this;
    m_controllerThread = std::this_thread::get_id();
    m_faults = std::make_unique<Faults>();
    // PrintLine reads the sink at each call, so a sink set after construction still gets the
    // port's later lines.
    m_debugPort = std::make_unique<DebugPort>([this](const std::string& line) { PrintLine(line); });
    Kernel::Hooks hooks;
    // m_windows is still null here. The lambda reads it only when a thread ends, so no simulated
    // thread may end before the window manager is made below.
    hooks.onThreadEnd = [this](SimThread& thread) { m_windows->OnThreadEnd(thread); };
    hooks.event = [this](const std::string& what) { Event(what); };
    m_kernel = std::make_unique<Kernel>(std::move(hooks));
    m_kernel->scheduler().SetLocalNow(DefaultLocalTime());
    // From here on each host is made just before the subsystem that takes it by reference. Some
    // hosts also add themselves as process-end listeners while being made, so moving these lines
    // changes the order in which listeners are added.
    m_registryHost = std::make_unique<HandsetRegistryHost>(*this);
    m_registryStore = std::make_unique<RegistryStore>(*m_registryHost);
    m_processRegistry = std::make_unique<ProcessRegistry>(*m_registryStore);
    m_registry = std::make_unique<ControllerRegistry>(*m_registryStore);
    m_windows = std::make_unique<WindowManager>(m_kernel->scheduler(), m_kernel->processes());
    m_notificationsHost = std::make_unique<HandsetNotificationsHost>(*this);
    m_notifications = std::make_unique<UserNotifications>(*m_notificationsHost);
    m_shellHost = std::make_unique<HandsetShellHost>(*this);
    m_shell = std::make_unique<ShellManager>(*m_shellHost);
    m_com = std::make_unique<ComRuntime>();
    m_powerHost = std::make_unique<HandsetPowerHost>(*this);
    m_power = std::make_unique<PowerManager>(*m_powerHost);
    m_inputHost = std::make_unique<HandsetInputHost>(*this);
    m_input = std::make_unique<InputManager>(*m_inputHost);
    m_devicesHost = std::make_unique<HandsetDevicesHost>(*this);
    m_devices = std::make_unique<Devices>(*m_devicesHost);
    m_appsHost = std::make_unique<HandsetAppsHost>(*this);
    m_apps = std::make_unique<OtherApps>(*m_appsHost);
}

Handset::~Handset() {
    // Every thread unwinds while all subsystems still exist.
    m_kernel->Shutdown();
    // Follows Shutdown so that text written by unwinding threads is included, and precedes the
    // resets so that the parts PrintLine and the clock rely on still exist.
    m_debugPort->Flush();
    // The resets run in the reverse order of construction. A subsystem goes before its host, since
    // it was given a reference to it, and hosts go before the kernel, since several of their
    // destructors take themselves off its process table or scheduler. Leaving this to the members'
    // own destructors would run it after g_current is cleared.
    m_apps.reset();
    m_appsHost.reset();
    m_devices.reset();
    m_devicesHost.reset();
    m_input.reset();
    m_inputHost.reset();
    m_power.reset();
    m_powerHost.reset();
    m_com.reset();
    m_shell.reset();
    m_shellHost.reset();
    m_notifications.reset();
    m_notificationsHost.reset();
    m_windows.reset();
    m_registry.reset();
    m_processRegistry.reset();
    m_registryStore.reset();
    m_registryHost.reset();
    m_kernel.reset();
    g_current = nullptr;
}

// ---- output ---------------------------------------------------------------------

void Handset::SetLineSink(std::function<void(const std::string&)> sink) { m_sink = std::move(sink); }

void Handset::PrintLine(const std::string& line) {
    // Without a sink the line is dropped, not kept for a later one.
    if (m_sink) m_sink(line);
}

// The stamp is the simulated local time, so after the clock is set back, later events can carry
// earlier stamps.
void Handset::Event(const std::string& what) { PrintLine("@ " + FormatWall(LocalNow()) + " " + what); }

// ---- clock ------------------------------------------------------------------------

WallMs Handset::LocalNow() const { return m_kernel->scheduler().LocalNow(); }
SYSTEMTIME Handset::LocalTime() const { return SystemTimeFromWall(LocalNow()); }
int Handset::ZoneOffsetMinutes() const { return m_kernel->scheduler().ZoneOffsetMinutes(); }
uint64_t Handset::Tick() const { return m_kernel->scheduler().Tick(); }

void Handset::SetLocalTimeQuietly(WallMs local) { m_kernel->scheduler().SetLocalNow(local); }

void Handset::UserSetLocalTime(WallMs local) {
    // The clock moves first, so whatever the event sets off already reads the new time.
    m_kernel->scheduler().SetLocalNow(local);
    m_notifications->FireEvent(NOTIFICATION_EVENT_TIME_CHANGE);
}

void Handset::UserSetZone(int offsetMinutes) {
    // Taken before the new offset overwrites the old one. Going from 0 to +60 gives 60, so 09:00
    // becomes 10:00; going from +60 to -30 gives -90, so 09:00 becomes 07:30.
    int delta = offsetMinutes - m_kernel->scheduler().ZoneOffsetMinutes();
    m_kernel->scheduler().SetZoneOffsetMinutes(offsetMinutes);
    m_kernel->scheduler().SetLocalNow(LocalNow() + static_cast<WallMs>(delta) * kMsPerMinute);
    m_notifications->FireEvent(NOTIFICATION_EVENT_TZ_CHANGE);
}

// ---- running ------------------------------------------------------------------------

void Handset::_CheckControllerThread(const char* what) const {
    if (std::this_thread::get_id() == m_controllerThread) return;
    std::fprintf(stderr, "handset: %s from a thread other than the one that made the handset\n", what);
    std::abort();
}

void Handset::RunUntilIdle() {
    _CheckControllerThread("RunUntilIdle");
    // The limit is the present tick, so work due now runs but the clock has no room to advance.
    m_kernel->scheduler().RunUntil(m_kernel->scheduler().Tick());
}

void Handset::RunFor(uint64_t ms) {
    _CheckControllerThread("RunFor");
    // At tick 5000, RunFor(250) runs up to tick 5250.
    m_kernel->scheduler().RunUntil(m_kernel->scheduler().Tick() + ms);
}

Scheduler& Handset::scheduler() { return m_kernel->scheduler(); }
ProcessTable& Handset::processes() { return m_kernel->processes(); }
ModuleList& Handset::modules() { return m_kernel->modules(); }

uint64_t Handset::NextDueTick() { return m_kernel->scheduler().NextDueTick(); }

// ---- programs -----------------------------------------------------------------------

void Handset::RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image) {
    m_kernel->processes().RegisterProgram(path, image);
}

DWORD Handset::StartProgram(const std::u16string& path, const std::u16string& cmdLine) {
    _CheckControllerThread("StartProgram");
    Process* process = m_kernel->processes().StartProcess(path, cmdLine);
    return process != nullptr ? process->id : 0;
}

DWORD Handset::ProcessExitCode(DWORD pid) const {
    Process* process = m_kernel->processes().FindProcess(pid);
    // A process can be in the table and already ended, so the flag decides, not its presence. A
    // program may itself exit with the value of STILL_ACTIVE; IsProcessRunning tells the two cases
    // apart.
    if (process != nullptr) return process->ended ? process->exitCode : STILL_ACTIVE;
    DWORD exitCode = 0;
    // No longer in the table: the record of recent exit codes is the last resort, and an id
    // missing there too gives 0xFFFFFFFF.
    return m_kernel->processes().EndedExitCode(pid, &exitCode) ? exitCode : 0xFFFFFFFFu;
}

bool Handset::IsProcessRunning(DWORD pid) const {
    Process* process = m_kernel->processes().FindProcess(pid);
    return process != nullptr && !process->ended;
}

bool Handset::CloseWindowByName(const std::u16string& cls, const std::u16string& title) {
    HWND hwnd = m_windows->FindWindowByName(cls.c_str(), title.c_str());
    if (hwnd == nullptr) return false;
    // Another program sends the message: a thread of the handset's own process.
    m_kernel->processes().StartThread(*m_kernel->processes().SystemProcess(), [this, hwnd] {
        // The window handle is captured by value because this thread may still be waiting for the
        // reply when CloseWindowByName has returned.
        m_windows->SendMessage(hwnd, WM_CLOSE, 0, 0);
        return DWORD{0};
    });
    // The new thread needs a run to deliver the message. This also lets everything else that is
    // ready run, though no time passes.
    RunUntilIdle();
    // True says that a window was found and the message set on its way, not that the window
    // closed: its program may ignore WM_CLOSE.
    return true;
}

// ---- services between subsystems ---------------------------------------------

DWORD Handset::CurrentProcessId() const { return m_kernel->processes().CurrentProcess()->id; }

void Handset::RunCallbackThread(DWORD pid, std::function<void()> fn) {
    Process* process = m_kernel->processes().FindProcess(pid);
    // A callback for a process that is unknown or has ended is dropped silently, and fn is never
    // called.
    if (process == nullptr || process->ended) return;
    // fn is moved into the thread's body, so it outlives this call and the caller need not keep
    // it.
    m_kernel->processes().StartThread(*process, [fn = std::move(fn)] {
        fn();
        return DWORD{0};
    });
}

}  // namespace handset
