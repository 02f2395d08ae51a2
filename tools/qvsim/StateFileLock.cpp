/*
 * Takes an exclusive, non-blocking flock on the side file beside the resolved state file and keeps
 * the descriptor in the object, so the lock lasts until that descriptor is closed.
 */
#include "StateFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "state/AtomicFile.h"

namespace qvsim {

StateFileLock::~StateFileLock() {
    if (m_fd >= 0) ::close(m_fd);   // closing drops the lock
}

bool StateFileLock::Acquire(const std::string& statePath, std::string* error) {
    // Two names of one file (a link and its target) share one lock.
    const std::string lockPath = handset::SaveTarget(statePath) + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = lockPath + ": cannot open the lock: " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may overwrite errno; the message below depends on it.
        const int why = errno;
        ::close(fd);
        *error = why == EWOULDBLOCK ? statePath + ": in use by another qvsim run"
                                    : lockPath + ": cannot lock: " + std::strerror(why);
        return false;
    }
    // An earlier lock is given up only once the new one is held, so a failed call leaves it in
    // place.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    return true;
}

}  // namespace qvsim
