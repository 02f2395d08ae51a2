// What the catalogue tests share: a handset whose test processes carry the
// service's own resources (so default names load), the Clock's registry
// values written by the controller, and an evaluation rig that stands in for
// the scheduler window and the notifier thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/AlarmSettings.h"
#include "catalogue/MDaySettings.h"
#include "faults/Faults.h"
#include "registry/ControllerRegistry.h"
#include "registry/RegistryData.h"
#include "scheduler/AlarmScheduler.h"
#include "support/HandsetFixture.h"

namespace qvtest {

extern const std::u16string kAlarmRoot;
extern const std::u16string kMDayRoot;

using handset::DwordData;
using handset::StringData;
std::u16string ToU16(const std::string& text);

// Inside a test process: a CAlarmScheduler without its window procedure,
// owning a plain window for its timers, with the calling thread as its
// notifier thread (its queue collects the fire messages).
class EvaluationRig {
public:
    EvaluationRig();
    ~EvaluationRig();

    CAlarmScheduler& scheduler() { return *m_pScheduler; }
    // Sets the time of the previous alarm evaluation (seconds 0).
    void SetLastAlarmCheck(WORD wYear, WORD wMonth, WORD wDay, WORD wHour, WORD wMinute);
    // The fire messages posted since the last call; the copies are released.
    std::vector<AlarmSetting> TakeFiredAlarms();
    std::vector<MDaySetting> TakeFiredMDays();
    // The due time of a pending timer as "YYYY-MM-DD HH:MM", or "none" when
    // there is no such timer in the table.
    std::string TimerDue(DWORD dwTimerId) const;

private:
    std::unique_ptr<CAlarmScheduler> m_pScheduler;
};

class CatalogueFixture : public HandsetFixture {
protected:
    CatalogueFixture();

    // Runs body as the entry point of a process of the service's image, then
    // lets the handset run until idle.
    void RunInService(std::function<void()> body);
    // Inside a process: lets handset time pass up to that local moment.
    void SleepUntil(int year, unsigned month, unsigned day, unsigned hour, unsigned minute);
    // Sets the clock quietly (from the controller, between runs).
    void At(int year, unsigned month, unsigned day, unsigned hour, unsigned minute);

    void SetValue(const std::u16string& root, const std::string& entry, const std::u16string& name, DWORD type,
                  const std::vector<BYTE>& data);
    void SetDword(const std::u16string& root, const std::string& entry, const std::u16string& name, DWORD value) {
        SetValue(root, entry, name, REG_DWORD, DwordData(value));
    }
    // An alarm at hh:mm (on, one-shot unless given a weekday mask).
    void Alarm(const std::string& entry, DWORD hour, DWORD minute, DWORD repeatMask = 0);
    bool HasValue(const std::u16string& key, const std::u16string& name);
    // A REG_DWORD value, or -1 when it is missing or of another form.
    long long Dword(const std::u16string& key, const std::u16string& name);
    // How many printed lines contain text.
    size_t CountLines(const std::string& text) const;
};

}  // namespace qvtest
