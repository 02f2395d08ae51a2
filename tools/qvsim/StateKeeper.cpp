#include "StateKeeper.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Handset.h"
#include "Programs.h"
#include "text/TextLines.h"

namespace qvsim {

StateKeeper::StateKeeper(std::string path, bool realtime)
    : m_path(std::move(path)), m_realtime(realtime), m_hostClock(handset::HostUtcNow) {}

bool StateKeeper::Start(handset::Handset& handset, std::string* error) {
    struct stat info;
    if (::stat(m_path.c_str(), &info) == 0) {
        std::string bytes, reason;
        if (!S_ISREG(info.st_mode)) {
            *error = m_path + ": not a regular file";
            return false;
        }
        if (!handset::ReadWholeFile(m_path, &bytes, &reason)) {
            *error = m_path + ": cannot read: " + reason;
            return false;
        }
        handset::HandsetState state;
        handset::TextError textError;
        if (!handset::ParseHandsetState(bytes, &state, &textError)) {
            *error = textError.Format(m_path);
            return false;
        }
        // On the wall clock the time the phone was off has passed for it too.
        if (m_realtime) state.clock.local += m_hostClock() - state.clock.hostUtc;
        handset::RestoreHandsetState(handset, state);
    } else if (errno != ENOENT) {
        *error = m_path + ": " + std::strerror(errno);
        return false;
    }
    m_handset = &handset;
    // Switched on: what fell due while the phone was off runs first, then the
    // service starts as at boot.
    handset.RunUntilIdle();
    BootService(handset);
    handset.RunUntilIdle();
    std::string unsaved;
    if (!_Content(&m_savedContent, &unsaved)) m_savedContent.clear();   // Save reports it
    m_savedOffset = handset.LocalNow() - m_hostClock();
    return true;
}

bool StateKeeper::_Content(std::string* content, std::string* error) const {
    return handset::FormatHandsetState(*m_handset, handset::SavedClock{0, m_handset->ZoneOffsetMinutes(), 0},
                                       content, error);
}

bool StateKeeper::Save(std::string* error) {
    if (!m_handset) {
        *error = "the state was not loaded, so it is not saved";
        return false;
    }
    const handset::SavedClock clock{m_handset->LocalNow(), m_handset->ZoneOffsetMinutes(), m_hostClock()};
    std::string text, content;
    if (!handset::FormatHandsetState(*m_handset, clock, &text, error) || !_Content(&content, error) ||
        !handset::WriteFileAtomically(m_path, text, error, m_saveHook))
        return false;
    m_savedContent = std::move(content);
    m_savedOffset = clock.local - clock.hostUtc;
    return true;
}

bool StateKeeper::SaveIfChanged(std::string* error) {
    if (!m_handset) return true;
    std::string content;
    if (!_Content(&content, error)) return false;
    const handset::WallMs drift = m_handset->LocalNow() - m_hostClock() - m_savedOffset;
    if (content == m_savedContent && (!m_realtime || (drift > -1000 && drift < 1000))) return true;
    return Save(error);
}

}  // namespace qvsim
