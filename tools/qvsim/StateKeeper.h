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
    // clock that moved on its own, and for changes SaveWhen::Due holds back.
    static constexpr handset::WallMs kSaveIntervalMs = 1000;

    enum class SaveWhen {
        Always,     // Save
        IfChanged,  // SaveIfChanged
        Due,        // SaveWhenDue
    };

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
    // SaveIfChanged for the steps of a run that changes the phone faster than
    // a person does (a script's lines, a clock a page runs at its fastest): a
    // change is saved once the last save is kSaveIntervalMs old, so a phone
    // that changes at every step is written once a second, not at every step.
    // What a call holds back, a later call saves once the interval has passed,
    // or the Save at the end.
    bool SaveWhenDue(std::string* error);
    // One of them for a run that goes on: a failure is reported on err as
    // "qvsim: cannot save the state: ..." and remembered. False with *why
    // (the error) when the save failed.
    bool SaveReporting(std::ostream& err, SaveWhen when, std::string* why = nullptr);
    bool SaveFailed() const { return m_saveFailed; }

    // For tests: the host's clock, and a hook into every save.
    void SetHostClock(std::function<handset::WallMs()> clock) { m_hostClock = std::move(clock); }
    void SetSaveHook(handset::SaveHook hook) { m_saveHook = std::move(hook); }

private:
    // What tells cheaply whether the state may have changed: the registry's
    // and the notifications' change counts, and the zone. Equal counts, the
    // same content (the notifications and the registry); the content is
    // formatted only when they differ.
    struct ChangeMarks {
        uint64_t registry = 0;
        uint64_t notifications = 0;
        int zone = 0;
        bool operator==(const ChangeMarks&) const = default;
        bool SameCounts(const ChangeMarks& other) const {
            return registry == other.registry && notifications == other.notifications;
        }
    };
    ChangeMarks _Marks() const;
    // Writes the file with the phone's clock and content (formatted here when
    // null: the kept content when the counts have not moved since).
    bool _Save(std::string* content, std::string* error);

    std::string m_path;
    bool m_realtime;
    StateFileLock m_lock;
    bool m_loaded = false;
    std::unique_ptr<handset::HandsetState> m_state;   // read by Load, until Start restores it
    handset::Handset* m_handset = nullptr;           // set by Start
    handset::WallMs m_lastSaveHost = 0;
    handset::WallMs m_lastAttemptHost = 0;   // the last save tried, written or not
    bool m_saveFailed = false;
    std::function<handset::WallMs()> m_hostClock;
    handset::SaveHook m_saveHook;
    std::string m_savedContent;   // the content at m_savedMarks' counts, when m_contentKnown
    bool m_contentKnown = false;
    ChangeMarks m_savedMarks;   // at the last save, or when the content was last found unchanged
    handset::WallMs m_savedOffset = 0;   // phone's local time minus host UTC, at the last save
};

}  // namespace qvsim
