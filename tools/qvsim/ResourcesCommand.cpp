// `resources`: what the handset holds on behalf of its processes, for a leak
// check at a quiet moment. One line per live process (in id order) with its
// kernel handles, windows and registry key handles, and after it the menus and
// icons it holds loaded (an alert's bubble keeps one of each); one line for whatever is
// still held by processes that have ended (windows and key handles, which
// must be none); then the pending user notifications and the bubbles shown.
//   process 101 "\Windows\quorvale.exe": handles 5 windows 2 keys 0
//   loaded 101: menus 0 icons 0
//   ended: windows 0 keys 0
//   notifications 1
//   bubbles 0
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "CommandHandlers.h"
#include "Handset.h"
#include "Session.h"
#include "kernel/ProcessTable.h"
#include "kernel/Scheduler.h"
#include "notify/UserNotifications.h"
#include "registry/ControllerRegistry.h"
#include "shell/ShellManager.h"
#include "text/Utf.h"
#include "windows/WindowManager.h"

namespace qvsim {

namespace {

std::string Counted(const char* format, size_t a, size_t b, size_t c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

CommandResult OnResources(Session& session, const CommandArgs&) {
    handset::Handset& phone = session.handset();
    handset::ProcessTable& processes = phone.processes();

    std::map<DWORD, const handset::Process*> live;
    if (const handset::Process* system = processes.SystemProcess()) live[system->id] = system;
    for (const auto& thread : phone.scheduler().Threads())
        if (thread->process != nullptr && !thread->process->ended) live[thread->process->id] = thread->process;

    std::map<DWORD, size_t> windows;
    for (const handset::WindowEntry* window : phone.windows().LiveWindows()) ++windows[window->processId];
    const std::map<DWORD, size_t> keys = phone.registry().OpenKeyCounts();

    const auto countOf = [](const std::map<DWORD, size_t>& counts, DWORD pid) {
        const auto it = counts.find(pid);
        return it == counts.end() ? size_t{0} : it->second;
    };
    const auto endedTotal = [&live](const std::map<DWORD, size_t>& counts) {
        size_t total = 0;
        for (const auto& [pid, count] : counts)
            if (live.count(pid) == 0) total += count;
        return total;
    };

    const std::map<DWORD, size_t> menus = phone.windows().MenuCounts();
    const std::map<DWORD, size_t> icons = phone.windows().IconCounts();
    for (const auto& [pid, process] : live) {
        session.Answer("  process " + std::to_string(pid) + " \"" + handset::ToUtf8(process->path) + "\": " +
                       Counted("handles %zu windows %zu keys %zu", process->handles.size(), countOf(windows, pid),
                               countOf(keys, pid)));
        session.Answer("  loaded " + std::to_string(pid) + ": " +
                       Counted("menus %zu icons %zu", countOf(menus, pid), countOf(icons, pid)));
    }
    session.Answer(Counted("  ended: windows %zu keys %zu", endedTotal(windows), endedTotal(keys)));
    session.Answer("  notifications " + std::to_string(phone.notifications().Records().size()));
    session.Answer("  bubbles " + std::to_string(phone.shell().Bubbles().size()));
    return CommandResult::Done();
}

}  // namespace qvsim
