// qvsim's side of `--state FILE`: the phone that remembers. At the start it
// loads FILE, when there is one, into the new handset and switches the phone
// on (the notifications that fell due while it was off run as the phone runs
// them at power-on, then the service starts as at boot); it saves FILE at the
// end of the run and, while the clock runs with the wall clock, after every
// change of the persistent state. main owns one; tests drive it directly.
//
// A file that cannot be read is refused and then never written: the keeper
// saves only after a start that loaded the file or found none.
#pragma once

#include <functional>
#include <string>

#include "state/AtomicFile.h"
#include "state/HandsetState.h"

namespace handset {
class Handset;
}

namespace qvsim {

class StateKeeper {
public:
    // realtime: the phone's clock keeps its offset from the host's clock,
    // so time passes while qvsim is not running; otherwise the clock stands
    // where the last run left it.
    StateKeeper(std::string path, bool realtime);

    // Loads, restores and boots the handset, which the keeper then saves
    // from; it must outlive the saves. False with *error ("FILE:LINE:
    // message", or why the file cannot be read) when the file is refused.
    bool Start(handset::Handset& handset, std::string* error);
    bool Save(std::string* error);
    // Saves when anything the file keeps differs from the last save: the
    // registry, the notifications, the zone, or the clock's offset from the
    // host's clock by a second or more. True when nothing needed saving
    // (also before a successful Start).
    bool SaveIfChanged(std::string* error);

    // For tests: the host's clock, and a hook into every save.
    void SetHostClock(std::function<handset::WallMs()> clock) { m_hostClock = std::move(clock); }
    void SetSaveHook(handset::SaveHook hook) { m_saveHook = std::move(hook); }

private:
    // The state without its clock moments: what a change is looked for in.
    bool _Content(std::string* content, std::string* error) const;

    std::string m_path;
    bool m_realtime;
    handset::Handset* m_handset = nullptr;   // set by a successful Start
    std::function<handset::WallMs()> m_hostClock;
    handset::SaveHook m_saveHook;
    std::string m_savedContent;
    handset::WallMs m_savedOffset = 0;   // phone's local time minus host UTC, at the last save
};

}  // namespace qvsim
