// Replacing a file so that the last good version is never lost: the new
// bytes go to FILE.new, are flushed to the disk, and then take FILE's place
// in one rename (and the directory is flushed so the rename lasts). A
// process killed at any moment leaves FILE either whole as it was or whole
// as it was meant to be. Used for the saved handset state and `reg export`.
#pragma once

#include <functional>
#include <string>

namespace handset {

// The moments of a save, in order.
enum class SaveStep {
    Create,          // before FILE.new is created
    Write,           // half of the bytes written
    Sync,            // all written, before they are flushed to the disk
    Rename,          // flushed and closed, before the rename
    SyncDirectory,   // renamed, before the directory is flushed
};

// Called at each step; returning false stops the save right there, as a
// process killed at that moment would (tests use it to interrupt a save).
typedef std::function<bool(SaveStep)> SaveHook;

// False with *error (what failed and why) when the file could not be
// replaced, or when the hook stopped the save.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* error,
                         const SaveHook& hook = {});

}  // namespace handset
