#include "state/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// The user's default mode for a new file.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string SaveTarget(const std::string& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string target = real;
    std::free(real);
    return target;
}

bool WriteFileAtomically(const std::string& givenPath, const std::string& bytes, std::string* error,
                         const SaveHook& hook) {
    const std::string path = SaveTarget(givenPath);
    const auto go = [&hook](SaveStep step) { return !hook || hook(step); };
    std::string temp = path + ".new-XXXXXX";
    int fd = -1;
    // Failures name the file asked for: the temporary one beside it is this
    // function's own business, and is gone when it returns.
    const auto fail = [&](const std::string& what) {
        const int why = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        *error = what + ": " + std::strerror(why);
        return false;
    };
    const auto stopped = [&] {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        *error = "save of " + givenPath + " stopped";
        return false;
    };
    if (!go(SaveStep::Create)) {
        temp.clear();
        return stopped();
    }
    // Created with O_EXCL under a name no one could plant in advance.
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        // No file was made: whatever the name holds now is not this save's to remove.
        temp.clear();
        return fail("cannot write " + givenPath);
    }
    struct stat old{};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of " + givenPath);
    const size_t half = bytes.size() / 2;
    if (!WriteAll(fd, bytes.data(), half)) return fail("cannot write " + givenPath);
    if (!go(SaveStep::Write)) return stopped();
    if (!WriteAll(fd, bytes.data() + half, bytes.size() - half)) return fail("cannot write " + givenPath);
    if (!go(SaveStep::Sync)) return stopped();
    if (::fsync(fd) != 0) return fail("cannot flush " + givenPath);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return fail("cannot close " + givenPath);
    if (!go(SaveStep::Rename)) return stopped();
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace " + givenPath);
    if (!go(SaveStep::SyncDirectory)) {
        temp.clear();
        return stopped();
    }
    int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);   // the rename is made; a directory that cannot be flushed does not undo it
        ::close(dir);
    }
    return true;
}

}  // namespace handset
