#include "state/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace handset {

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error,
                         const SaveHook& hook) {
    const auto go = [&hook](SaveStep step) { return !hook || hook(step); };
    const auto fail = [&](const std::string& what) {
        *error = what + " " + path + ".new: " + std::strerror(errno);
        return false;
    };
    const auto stopped = [&] {
        *error = "save of " + path + " stopped";
        return false;
    };
    const std::string temp = path + ".new";
    if (!go(SaveStep::Create)) return stopped();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    const auto closeAnd = [fd](auto&& then) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return then();
    };
    const size_t half = bytes.size() / 2;
    if (!WriteAll(fd, bytes.data(), half)) return closeAnd([&] { return fail("cannot write"); });
    if (!go(SaveStep::Write)) return closeAnd(stopped);
    if (!WriteAll(fd, bytes.data() + half, bytes.size() - half))
        return closeAnd([&] { return fail("cannot write"); });
    if (!go(SaveStep::Sync)) return closeAnd(stopped);
    if (::fsync(fd) != 0) return closeAnd([&] { return fail("cannot flush"); });
    if (::close(fd) != 0) return fail("cannot close");
    if (!go(SaveStep::Rename)) return stopped();
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!go(SaveStep::SyncDirectory)) return stopped();
    int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);   // the rename is made; a directory that cannot be flushed does not undo it
        ::close(dir);
    }
    return true;
}

}  // namespace handset
