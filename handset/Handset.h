// The simulated phone. One Handset object is the whole device: its kernel and
// virtual clock, windows, registry, notifications, shell, devices and the other
// applications. The platform calls of the seam reach it through
// handset::Current().
//
// Two kinds of caller use this class:
//  - the controller (qvsim or a test), between runs, to play the user, the
//    other applications and the clock;
//  - the handset's own subsystems, while a simulated thread holds the run
//    token, to reach each other.
// Everything here runs under the run token: only one thread at a time is inside
// the handset, so the subsystems need no locks of their own. That holds only
// for one handset at a time, driven from the operating-system thread that made
// it: a second live handset, or a run started from another thread, stops the
// program with a message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

class Kernel;
class Scheduler;
class ProcessTable;
class ModuleList;
class WindowManager;
class RegistryStore;
class ProcessRegistry;
class ControllerRegistry;
class Faults;
class DebugPort;
class UserNotifications;
class HandsetRegistryHost;
class HandsetNotificationsHost;
class ShellManager;
class HandsetShellHost;
class ComRuntime;
class PowerManager;
class HandsetPowerHost;
class InputManager;
class HandsetInputHost;
class Devices;
class HandsetDevicesHost;
class OtherApps;
class HandsetAppsHost;

// Local wall time in milliseconds since 1601-01-01 00:00:00.
typedef int64_t WallMs;

class Handset {
public:
    Handset();
    ~Handset();
    Handset(const Handset&) = delete;
    Handset& operator=(const Handset&) = delete;

    // ---- output -------------------------------------------------------------
    // Every line the handset prints (debug-port lines and "@ ..." events) goes
    // to the sink, in order, without a line break.
    void SetLineSink(std::function<void(const std::string&)> sink);
    // Prints "@ YYYY-MM-DD HH:MM:SS what".
    void Event(const std::string& what);
    void PrintLine(const std::string& line);

    // ---- the clock ------------------------------------------------------------
    WallMs LocalNow() const;
    SYSTEMTIME LocalTime() const;
    int ZoneOffsetMinutes() const;
    // Sets the local time without telling anyone (to stage a scene).
    void SetLocalTimeQuietly(WallMs local);
    // The user sets the clock: it jumps and the time-change event fires.
    void UserSetLocalTime(WallMs local);
    // The user changes the time zone: local time moves by the difference and
    // the time-zone event fires.
    void UserSetZone(int offsetMinutes);
    // Milliseconds of handset time since the device started.
    uint64_t Tick() const;

    // ---- running --------------------------------------------------------------
    // Runs every simulated thread until all of them wait, without moving the clock.
    void RunUntilIdle();
    // Lets ms of handset time pass; everything due on the way runs.
    void RunFor(uint64_t ms);
    // The earliest tick at which something is due, or UINT64_MAX.
    uint64_t NextDueTick();

    // ---- programs -------------------------------------------------------------
    void RegisterProgram(const std::u16string& path, const PROGRAM_IMAGE* image);
    // Starts a registered program; the process id, or 0 when there is no such program.
    DWORD StartProgram(const std::u16string& path, const std::u16string& cmdLine);
    // Exit code of an ended process, or STILL_ACTIVE / 0xFFFFFFFF for a running or unknown one.
    // Ended processes are known by id while they still unwind or a handle to
    // them is open, and after that as one of the last
    // ProcessTable::kRecentExitCodes (1,024) to end; so nothing grows with them.
    DWORD ProcessExitCode(DWORD pid) const;
    bool IsProcessRunning(DWORD pid) const;
    // Another program sends WM_CLOSE to that window; false when there is none.
    bool CloseWindowByName(const std::u16string& cls, const std::u16string& title);

    // ---- services between subsystems -------------------------------------
    DWORD CurrentProcessId() const;
    // Runs fn on a new simulated thread of that process (a platform callback).
    void RunCallbackThread(DWORD pid, std::function<void()> fn);

    // The kernel's parts: the clock, the run token and the waits; the
    // processes, threads and handles; the modules programs load by name.
    Scheduler& scheduler();
    ProcessTable& processes();
    ModuleList& modules();
    WindowManager& windows() { return *m_windows; }
    ControllerRegistry& registry() { return *m_registry; }
    Faults& faults() { return *m_faults; }
    DebugPort& debugPort() { return *m_debugPort; }
    UserNotifications& notifications() { return *m_notifications; }
    ShellManager& shell() { return *m_shell; }
    ComRuntime& com() { return *m_com; }
    PowerManager& power() { return *m_power; }
    InputManager& input() { return *m_input; }
    Devices& devices() { return *m_devices; }
    OtherApps& apps() { return *m_apps; }

private:
    friend ProcessRegistry& CurrentProcessRegistry();

    // Stops the program unless called on the thread that made the handset.
    void _CheckControllerThread(const char* what) const;

    std::thread::id m_controllerThread;
    std::function<void(const std::string&)> m_sink;
    std::unique_ptr<Faults> m_faults;
    std::unique_ptr<DebugPort> m_debugPort;
    std::unique_ptr<Kernel> m_kernel;
    std::unique_ptr<HandsetRegistryHost> m_registryHost;
    std::unique_ptr<RegistryStore> m_registryStore;
    std::unique_ptr<ProcessRegistry> m_processRegistry;   // only the seam's registry calls reach it
    std::unique_ptr<ControllerRegistry> m_registry;
    std::unique_ptr<WindowManager> m_windows;
    std::unique_ptr<HandsetNotificationsHost> m_notificationsHost;
    std::unique_ptr<UserNotifications> m_notifications;
    std::unique_ptr<HandsetShellHost> m_shellHost;
    std::unique_ptr<ShellManager> m_shell;
    std::unique_ptr<ComRuntime> m_com;
    std::unique_ptr<HandsetPowerHost> m_powerHost;
    std::unique_ptr<PowerManager> m_power;
    std::unique_ptr<HandsetInputHost> m_inputHost;
    std::unique_ptr<InputManager> m_input;
    std::unique_ptr<HandsetDevicesHost> m_devicesHost;
    std::unique_ptr<Devices> m_devices;
    std::unique_ptr<HandsetAppsHost> m_appsHost;
    std::unique_ptr<OtherApps> m_apps;
};

// The handset the platform calls reach. Exactly one exists at a time.
Handset& Current();

}  // namespace handset
