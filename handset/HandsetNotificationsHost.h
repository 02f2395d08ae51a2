// The notification store's view of the rest of the handset, and the
// scheduler's timed source for its time triggers. The handset core makes one
// just before the store and drops it just after.
#pragma once

#include "kernel/TimedSource.h"
#include "notify/NotificationsHost.h"

namespace handset {

class Handset;

class HandsetNotificationsHost : public NotificationsHost, public TimedSource {
public:
    explicit HandsetNotificationsHost(Handset& handset);
    ~HandsetNotificationsHost() override;
    HandsetNotificationsHost(const HandsetNotificationsHost&) = delete;
    HandsetNotificationsHost& operator=(const HandsetNotificationsHost&) = delete;

    uint64_t NextDueTick() override;
    void FireDue(uint64_t tick) override;

    void Event(const std::string& what) override;
    void SetLastError(DWORD error) override;
    bool CalledByProgram() override;
    WallMs LocalNow() override;
    uint64_t Tick() override;
    void StartProgram(const std::u16string& path, const std::u16string& cmdLine) override;
    void SetNamedEvent(const std::u16string& name) override;

private:
    Handset& m_handset;
};

}  // namespace handset
