// Replacing a file so that the last good version is never lost: the new
// bytes go to a temporary file beside it, are flushed to the disk, and then
// take FILE's place in one rename (and the directory is flushed so the
// rename lasts). A process killed at any moment leaves FILE either whole as
// it was or whole as it was meant to be. Used for the saved handset state and
// `reg export`.
// The temporary file gets a fresh random name (FILE.new-XXXXXX) and is
// created exclusively, so nothing planted there (a link to another file) is
// ever written through; it takes the mode FILE had (a new file: the user's
// default), and it is removed when the save fails. When FILE is a link, the
// file it points to is the one replaced, and the link stays.
#pragma once

#include <functional>
#include <string>

namespace handset {

// The moments of a save, in order.
enum class SaveStep {
    Create,          // before the temporary file is created
    Write,           // half of the bytes written
    Sync,            // all written, before they are flushed to the disk
    Rename,          // flushed and closed, before the rename
    SyncDirectory,   // renamed, before the directory is flushed
};

// Called at each step; returning false stops the save right there as a
// failure would, the temporary file removed (tests use it to interrupt a save).
typedef std::function<bool(SaveStep)> SaveHook;

// False with *error (what failed and why) when the file could not be
// replaced, or when the hook stopped the save.
// The file a save of path replaces: path itself, or, when path is a link,
// the file it resolves to.
std::string SaveTarget(const std::string& path);

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error,
                         const SaveHook& hook = {});

}  // namespace handset
