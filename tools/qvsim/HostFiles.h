// Where the commands that name files on this computer (reg export, reg
// import) may reach. A script run reaches any file its user can; a served
// phone, which a page drives, reaches none unless qvsim was given a folder
// for them (--files DIR), and then only files inside it: a name is taken
// inside DIR, may not climb out with "..", and the file it names, links
// resolved, must lie inside DIR as well.
#pragma once

#include <string>

namespace qvsim {

class HostFiles {
public:
    // Any file, as named (the default).
    HostFiles() = default;
    // No file at all (a served phone without --files).
    static HostFiles None();
    // Files inside folder only; false with *error when it is not a folder.
    static bool Inside(const std::string& folder, HostFiles* files, std::string* error);

    // The path to open for name (to read it, or to write it in place of
    // the file a link there points to), or false with *error (why it may
    // not be used).
    bool Resolve(const std::string& name, std::string* path, std::string* error) const;

    bool Confined() const { return m_mode == Mode::Inside; }
    const std::string& Folder() const { return m_folder; }

private:
    enum class Mode { Anywhere, Nowhere, Inside };
    Mode m_mode = Mode::Anywhere;
    std::string m_folder;  // Inside: its real path, links resolved
};

}  // namespace qvsim
