// One phone, one run: while a qvsim run keeps FILE as its phone's state, a
// second run given the same FILE is refused instead of both saving over each
// other (the last one to save would silently drop what the other did).
//
// The lock is an flock on FILE.lock beside FILE (beside the file a link
// resolves to, when FILE is a link), not on FILE itself: saves
// replace FILE by a rename, and a lock on the old file would not stop a run
// that opens the new one. The operating system drops the lock when the run
// ends in any way, so a killed run never leaves the phone locked; the small
// FILE.lock stays behind and is reused.
#pragma once

#include <string>

namespace qvsim {

class StateFileLock {
public:
    StateFileLock() = default;
    ~StateFileLock();
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;

    // Takes the lock of the state file at statePath without waiting. False
    // with *error when another run holds it, or when FILE.lock cannot be
    // opened.
    bool Acquire(const std::string& statePath, std::string* error);
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace qvsim
