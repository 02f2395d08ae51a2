/*
 * Turns the printed answer of `resources` into numbers and holds each later answer against the
 * first. ReadResources walks the lines as a small state machine and returns a value only once the
 * closing bubbles line has been read. Observe takes the answers in script order: its first call
 * sets the baseline, and later ones compare the service with it. Violations are appended to the
 * caller's list.
 */
#include "LeakInvariant.h"

#include <cstdio>
#include <cstdlib>

#include "ScriptText.h"

namespace qvsimcheck {

namespace {

// "  process PID "PATH": handles N windows N keys N"
bool ReadProcessLine(const std::string& line, ProcessHeld* process) {
    const std::string prefix = "  process ";
    if (!line.starts_with(prefix)) return false;
    char* end = nullptr;
    process->pid = std::strtol(line.c_str() + prefix.size(), &end, 10);
    // The path runs from the first quote to the last `": `, so a colon or quote inside it does not
    // cut it short. The counts begin three characters after that closing quote.
    const size_t open = line.find('"');
    const size_t close = line.rfind("\": ");
    if (open == std::string::npos || close == std::string::npos || close <= open) return false;
    process->path = line.substr(open + 1, close - open - 1);
    return std::sscanf(line.c_str() + close + 3, "handles %ld windows %ld keys %ld", &process->handles,
                       &process->windows, &process->keys) == 3;
}

// Worded just as ReadProcessLine expects the counts, so that Observe can also use the text as an
// expectation on the printed line.
std::string Counts(const ProcessHeld& p) {
    return "handles " + std::to_string(p.handles) + " windows " + std::to_string(p.windows) + " keys " +
           std::to_string(p.keys);
}

}  // namespace

std::optional<HeldResources> ReadResources(const std::vector<std::string>& lines) {
    HeldResources held;
    bool inAnswer = false, ended = false, notifications = false;
    for (const std::string& line : lines) {
        ProcessHeld process;
        long pid = 0, menus = 0, icons = 0;
        if (inAnswer && !ended &&
            std::sscanf(line.c_str(), "  loaded %ld: menus %ld icons %ld", &pid, &menus, &icons) == 3) {
            // The counts belong to the process line just read. With another pid they are dropped,
            // and menus and icons stay -1.
            if (!held.processes.empty() && held.processes.back().pid == pid) {
                held.processes.back().menus = menus;
                held.processes.back().icons = icons;
            }
        } else if (ReadProcessLine(line, &process)) {
            if (!inAnswer) held = HeldResources{};
            inAnswer = true;
            // A further process line makes the closing lines due again: ended, notifications and
            // bubbles must follow it in that order before the answer counts as whole.
            ended = notifications = false;
            held.processes.push_back(process);
        } else if (inAnswer && std::sscanf(line.c_str(), "  ended: windows %ld keys %ld", &held.endedWindows,
                                           &held.endedKeys) == 2) {
            ended = true;
        } else if (ended && std::sscanf(line.c_str(), "  notifications %ld", &held.notifications) == 1) {
            notifications = true;
        } else if (notifications && std::sscanf(line.c_str(), "  bubbles %ld", &held.bubbles) == 1) {
            return held;
        }
    }
    return std::nullopt;
}

void LeakInvariant::Observe(const HeldResources& held, const LeakMoment& moment, std::vector<Violation>* violations) {
    const std::string& when = moment.when;
    const long step = moment.step;
    // Checked before anything can return, so it holds for the first answer and for moments that
    // are not quiet as well.
    if (held.endedWindows != 0 || held.endedKeys != 0)
        violations->push_back({"leak",
                               "at " + when + " processes that have ended still hold " +
                                   std::to_string(held.endedWindows) + " windows and " +
                                   std::to_string(held.endedKeys) + " registry key handles",
                               step,
                               {Quoted("  ended: windows 0 keys 0")}});
    const ProcessHeld* service = nullptr;
    for (const ProcessHeld& process : held.processes)
        if (process.pid == moment.servicePid) service = &process;
    // The first call uses up the chance of a baseline even if the service is not in the list.
    // m_baseline then stays empty and no later moment is judged against it.
    const bool first = m_first;
    m_first = false;
    if (first) {
        // The baseline: the service as its first boot left it.
        if (service) m_baseline = *service;
        return;
    }
    if (!moment.quiet || !service || !m_baseline) return;
    ++m_judged;
    // Counts that were not printed are -1 on both sides and so agree.
    if (moment.faultFree && service->menus != service->icons)
        violations->push_back({"leak",
                               "at " + when + " the service (process " + std::to_string(service->pid) + ") holds " +
                                   std::to_string(service->menus) + " menus but " + std::to_string(service->icons) +
                                   " icons; each alert loads one of each and destroys both"});
    // A difference either way is reported: with 120 handles in the baseline, both 119 and 121
    // fail. The expectation starts at the path and leaves the pid out.
    if (service->handles != m_baseline->handles || service->windows != m_baseline->windows ||
        service->keys != m_baseline->keys)
        violations->push_back({"leak",
                               "at " + when + " the service (process " + std::to_string(service->pid) + ") holds " +
                                   Counts(*service) + "; after its first boot it held " + Counts(*m_baseline),
                               step,
                               {Quoted(m_baseline->path + "\": " + Counts(*m_baseline))}});
}

}  // namespace qvsimcheck
