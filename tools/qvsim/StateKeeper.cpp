#include "StateKeeper.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Handset.h"
#include "Programs.h"
#include "notify/UserNotifications.h"
#include "registry/Registry.h"
#include "text/TextLines.h"

namespace qvsim {

StateKeeper::StateKeeper(std::string path, bool realtime)
    : m_path(std::move(path)), m_realtime(realtime), m_hostClock(handset::HostUtcNow) {}

bool StateKeeper::Load(std::string* error) {
    if (!m_lock.Held() && !m_lock.Acquire(m_path, error)) return false;
    struct stat info;
    if (::stat(m_path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            m_loaded = true;   // a phone that starts fresh
            return true;
        }
        *error = m_path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = m_path + ": not a regular file";
        return false;
    }
    std::string bytes, reason;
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
    m_state = std::make_unique<handset::HandsetState>(std::move(state));
    m_loaded = true;
    return true;
}

void StateKeeper::Start(handset::Handset& handset) {
    if (!m_loaded) return;
    if (m_state) {
        // On the wall clock the time the phone was off has passed for it too.
        if (m_realtime) m_state->clock.local += m_hostClock() - m_state->clock.hostUtc;
        handset::RestoreHandsetState(handset, *m_state);
        m_state.reset();
    }
    m_handset = &handset;
    // Switched on: what fell due while the phone was off runs first, then the
    // service starts as at boot.
    SwitchOn(handset);
    std::string unsaved;
    if (!_Content(&m_savedContent, &unsaved)) m_savedContent.clear();   // Save reports it
    m_savedMarks = _Marks();
    m_savedOffset = handset.LocalNow() - m_hostClock();
    m_lastSaveHost = m_hostClock();
}

StateKeeper::ChangeMarks StateKeeper::_Marks() const {
    return {m_handset->registry().ChangeCount(), m_handset->notifications().ChangeCount(),
            m_handset->ZoneOffsetMinutes()};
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
    m_savedMarks = _Marks();
    m_savedOffset = clock.local - clock.hostUtc;
    m_lastSaveHost = clock.hostUtc;
    return true;
}

bool StateKeeper::SaveIfChanged(std::string* error) {
    if (!m_handset) return true;
    bool same = _Marks() == m_savedMarks;
    if (!same) {
        std::string content;
        if (!_Content(&content, error)) return false;
        same = content == m_savedContent;
        if (same) m_savedMarks = _Marks();
    }
    if (same) {
        // The clock alone moved away from the host's: kept, but at most once a
        // second of wall time, however fast a page lets the phone's time run.
        const handset::WallMs drift = m_handset->LocalNow() - m_hostClock() - m_savedOffset;
        if (!m_realtime || (drift > -1000 && drift < 1000)) return true;
        const handset::WallMs sinceSave = m_hostClock() - m_lastSaveHost;
        if (sinceSave >= 0 && sinceSave < kClockSaveIntervalMs) return true;
    }
    return Save(error);
}

bool StateKeeper::SaveReporting(std::ostream& err, bool onlyIfChanged, std::string* why) {
    std::string error;
    if (onlyIfChanged ? SaveIfChanged(&error) : Save(&error)) return true;
    err << "qvsim: cannot save the state: " << error << std::endl;
    m_saveFailed = true;
    if (why) *why = error;
    return false;
}

}  // namespace qvsim
