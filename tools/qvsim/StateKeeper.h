// qvsim's side of `--state FILE`: the phone that remembers. At the start it
// loads FILE, when there is one, into the new handset and switches the phone
// on (the notifications that fell due while it was off run as the phone runs
// them at power-on, then the service starts as at boot); it saves FILE at the
// end of the run and, while the clock runs with the wall clock, after every
// change of the persistent state. main owns one; tests drive it directly.
//
// A file that cannot be read is refused and then never written: the keeper
// saves only after a Load that read the file or found none, and a Start.
// A file another run is keeping is refused too (StateFileLock), and stays
// locked for this keeper's life once its Load succeeds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "state/AtomicFile.h"
#include "state/HandsetState.h"
#include "StateFileLock.h"

namespace handset {
class Handset;
}

namespace qvsim {

class StateKeeper {
public:
    // The shortest time between two saves, on the host's clock, for a phone
    // clock that moved on its own.
    static constexpr handset::WallMs kClockSaveIntervalMs = 1000;

    // realtime: the phone's clock keeps its offset from the host's clock,
    // so time passes while qvsim is not running; otherwise the clock stands
    // where the last run left it.
    StateKeeper(std::string path, bool realtime);

    // Takes FILE's lock, then reads and checks FILE, when there is one,
    // before any handset exists. False with *error ("FILE:LINE: message",
    // why the file cannot be read, or that another run keeps it) when it is
    // refused; the keeper then never writes FILE.
    bool Load(std::string* error);
    // After a successful Load: restores what it read into the handset and
    // switches the phone on. The keeper saves from this handset from then
    // on; it must outlive the saves.
    void Start(handset::Handset& handset);
    bool Save(std::string* error);
    // Saves when anything the file keeps differs from the last save: the
    // registry, the notifications, the zone, or the clock's offset from the
    // host's clock by a second or more. True when nothing needed saving
    // (also before a successful Start).
    bool SaveIfChanged(std::string* error);
    // Save or SaveIfChanged for a run that goes on: a failure is reported on
    // err as "qvsim: cannot save the state: ..." and remembered. False with
    // *why (the error) when the save failed.
    bool SaveReporting(std::ostream& err, bool onlyIfChanged, std::string* why = nullptr);
    bool SaveFailed() const { return m_saveFailed; }

    // For tests: the host's clock, and a hook into every save.
    void SetHostClock(std::function<handset::WallMs()> clock) { m_hostClock = std::move(clock); }
    void SetSaveHook(handset::SaveHook hook) { m_saveHook = std::move(hook); }

private:
    // The state without its clock moments: what a change is looked for in.
    bool _Content(std::string* content, std::string* error) const;
    // What tells cheaply whether the state may have changed: the registry's
    // and the notifications' change counts, and the zone. Equal marks, the
    // same content; the content is formatted only when they differ.
    struct ChangeMarks {
        uint64_t registry = 0;
        uint64_t notifications = 0;
        int zone = 0;
        bool operator==(const ChangeMarks&) const = default;
    };
    ChangeMarks _Marks() const;

    std::string m_path;
    bool m_realtime;
    StateFileLock m_lock;
    bool m_loaded = false;
    std::unique_ptr<handset::HandsetState> m_state;   // read by Load, until Start restores it
    handset::Handset* m_handset = nullptr;           // set by Start
    handset::WallMs m_lastSaveHost = 0;
    bool m_saveFailed = false;
    std::function<handset::WallMs()> m_hostClock;
    handset::SaveHook m_saveHook;
    std::string m_savedContent;
    ChangeMarks m_savedMarks;   // at the last save, or when the content was last found unchanged
    handset::WallMs m_savedOffset = 0;   // phone's local time minus host UTC, at the last save
};

}  // namespace qvsim
