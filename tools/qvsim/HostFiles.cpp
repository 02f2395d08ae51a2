/*
 * Decides which host path, if any, a command may open for a name it was given. None and Inside set
 * the mode and folder, and Resolve then applies them to each name. In the confined mode a name
 * passes textual checks first, then its parent folder and a final link are resolved, and the
 * result is compared with the stored real folder.
 */
#include "HostFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qvsim {

namespace {

// The real path of path (every link resolved), or empty with errno set.
std::string RealPath(const std::string& path) {
    // With a null buffer realpath allocates the result, which must be freed here. It fails for a
    // path that does not exist.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string text = real;
    std::free(real);
    return text;
}

// Compares text only, so both arguments must already be real paths. The slash test keeps "/srv/ab"
// from counting as inside "/srv/a"; "/" needs its own case because it already ends in that slash.
bool IsWithin(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// Tests whole components: "a/../b" is caught, while "a..b" is an ordinary name.
bool ClimbsOut(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

HostFiles HostFiles::None() {
    HostFiles files;
    files.m_mode = Mode::Nowhere;
    return files;
}

bool HostFiles::Inside(const std::string& folder, HostFiles* files, std::string* error) {
    const std::string real = RealPath(folder);
    struct stat info{};
    if (real.empty() || ::stat(real.c_str(), &info) != 0) {
        *error = "--files " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = "--files " + folder + ": not a folder";
        return false;
    }
    files->m_mode = Mode::Inside;
    // The resolved form is kept because IsWithin compares it with resolved paths.
    files->m_folder = real;
    return true;
}

bool HostFiles::Resolve(const std::string& name, std::string* path, std::string* error) const {
    switch (m_mode) {
    case Mode::Anywhere:
        *path = name;
        return true;
    case Mode::Nowhere:
        *error = "files on this computer are off limits to a served phone; start qvsim with --files DIR to "
                 "allow those inside DIR";
        return false;
    case Mode::Inside:
        break;
    }
    if (name.empty() || name.back() == '/') {
        *error = "want a file name, not \"" + name + "\"";
        return false;
    }
    if (ClimbsOut(name)) {
        *error = name + ": \"..\" may not be used in a file name";
        return false;
    }
    const std::string full = name[0] == '/' ? name : m_folder + "/" + name;
    // Always found: full begins with a slash, from the absolute name or from the real folder.
    const size_t slash = full.rfind('/');
    const std::string base = full.substr(slash + 1);
    if (base == ".") {
        *error = "want a file name, not \"" + name + "\"";
        return false;
    }
    // Only the parent is resolved, since the file itself may not exist yet when it is to be
    // written. The parent must exist.
    const std::string parent = RealPath(slash == 0 ? "/" : full.substr(0, slash));
    if (parent.empty()) {
        *error = name + ": " + std::strerror(errno);
        return false;
    }
    std::string resolved = (parent == "/" ? "" : parent) + "/" + base;
    struct stat info{};
    // lstat looks at the link itself, not its target. A link to a missing target is refused,
    // because RealPath fails on it; a name with nothing there keeps its path.
    if (::lstat(resolved.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        resolved = RealPath(resolved);
        if (resolved.empty()) {
            *error = name + ": " + std::strerror(errno);
            return false;
        }
    }
    // Absolute names are held to the folder here too, and the folder itself is not accepted as a
    // file.
    if (!IsWithin(resolved, m_folder) || resolved == m_folder) {
        *error = name + ": outside the folder " + m_folder + " given with --files";
        return false;
    }
    *path = resolved;
    return true;
}

}  // namespace qvsim
