/*
 * Links the notification store to the scheduler in both directions. The scheduler asks this host
 * when the next trigger is due and tells it to fire, and both calls go to the store. The store in
 * turn reads the clock, starts programs and signals named events through here.
 */
#include "HandsetNotificationsHost.h"

#include "Handset.h"
#include "kernel/KernelObjects.h"
#include "kernel/ProcessTable.h"
#include "kernel/RaceAnnotations.h"
#include "kernel/Scheduler.h"
#include "notify/UserNotifications.h"

namespace handset {

HandsetNotificationsHost::HandsetNotificationsHost(Handset& handset) : m_handset(handset) {
    m_handset.scheduler().AddTimedSource(this);
}

HandsetNotificationsHost::~HandsetNotificationsHost() { m_handset.scheduler().RemoveTimedSource(this); }

uint64_t HandsetNotificationsHost::NextDueTick() { return m_handset.notifications().NextDueTick(); }

// The tick passed in is not used; the store can read the time through LocalNow and Tick.
void HandsetNotificationsHost::FireDue(uint64_t) { m_handset.notifications().FireDue(); }

void HandsetNotificationsHost::Event(const std::string& what) { m_handset.Event(what); }

void HandsetNotificationsHost::SetLastError(DWORD error) { m_handset.processes().SetLastError(error); }

bool HandsetNotificationsHost::CalledByProgram() {
    // The null test comes first, so the current process is asked for only on a simulated thread.
    // Threads of the system process do not count as a program.
    return Scheduler::Current() != nullptr && !m_handset.processes().CurrentProcess()->system;
}

WallMs HandsetNotificationsHost::LocalNow() { return m_handset.LocalNow(); }

uint64_t HandsetNotificationsHost::Tick() { return m_handset.Tick(); }

void HandsetNotificationsHost::StartProgram(const std::u16string& path, const std::u16string& cmdLine) {
    m_handset.StartProgram(path, cmdLine);
}

void HandsetNotificationsHost::SetNamedEvent(const std::u16string& name) {
    auto object = m_handset.processes().FindNamed(name);
    // A missing name, or one that belongs to another kind of object, is ignored without an error.
    // The cast below relies on this check.
    if (!object || object->kind() != KernelObject::Kind::Event) return;
    RaceRelease(object.get());
    static_cast<EventObject&>(*object).signalled = true;
}

}  // namespace handset
