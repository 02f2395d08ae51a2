#include "StateKeeper.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "Handset.h"
#include "Programs.h"
#include "notify/UserNotifications.h"
#include "registry/ControllerRegistry.h"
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
    m_contentKnown = handset::FormatHandsetContent(handset, &m_savedContent, &unsaved);   // Save reports a failure
    m_savedMarks = _Marks();
    m_savedOffset = handset.LocalNow() - m_hostClock();
    m_lastSaveHost = m_lastAttemptHost = m_hostClock();
}

StateKeeper::ChangeMarks StateKeeper::_Marks() const {
    return {m_handset->registry().ChangeCount(), m_handset->notifications().ChangeCount(),
            m_handset->ZoneOffsetMinutes()};
}

bool StateKeeper::Save(std::string* error) { return _Save(nullptr, error); }

bool StateKeeper::_Save(std::string* content, std::string* error) {
    if (!m_handset) {
        *error = "the state was not loaded, so it is not saved";
        return false;
    }
    const ChangeMarks marks = _Marks();
    const handset::SavedClock clock{m_handset->LocalNow(), m_handset->ZoneOffsetMinutes(), m_hostClock()};
    m_lastAttemptHost = clock.hostUtc;
    std::string formatted;
    if (content == nullptr) {
        if (m_contentKnown && marks.SameCounts(m_savedMarks))
            content = &m_savedContent;
        else if (!handset::FormatHandsetContent(*m_handset, &formatted, error))
            return false;
        else
            content = &formatted;
    }
    if (!handset::WriteFileAtomically(m_path, handset::HandsetStateText(clock, *content), error, m_saveHook))
        return false;
    if (content != &m_savedContent) m_savedContent = std::move(*content);
    m_contentKnown = true;
    m_savedMarks = marks;
    m_savedOffset = clock.local - clock.hostUtc;
    m_lastSaveHost = clock.hostUtc;
    return true;
}

bool StateKeeper::SaveIfChanged(std::string* error) {
    if (!m_handset) return true;
    const ChangeMarks marks = _Marks();
    bool same = marks == m_savedMarks;
    std::string content;
    if (!same && marks.zone == m_savedMarks.zone) {
        // A count moved, but what changed may have been undone since, or
        // written again as it was.
        if (!handset::FormatHandsetContent(*m_handset, &content, error)) return false;
        same = m_contentKnown && content == m_savedContent;
        if (same) m_savedMarks = marks;
    }
    if (same) {
        // The clock alone moved away from the host's: kept, but at most once a
        // second of wall time, however fast a page lets the phone's time run.
        const handset::WallMs drift = m_handset->LocalNow() - m_hostClock() - m_savedOffset;
        if (!m_realtime || (drift > -1000 && drift < 1000)) return true;
        const handset::WallMs sinceSave = m_hostClock() - m_lastSaveHost;
        if (sinceSave >= 0 && sinceSave < kSaveIntervalMs) return true;
    }
    return _Save(content.empty() ? nullptr : &content, error);
}

bool StateKeeper::SaveWhenDue(std::string* error) {
    if (!m_handset) return true;
    // Measured from the last try, so that a file that cannot be written is
    // tried (and reported) once an interval, not at every step.
    const handset::WallMs sinceTry = m_hostClock() - m_lastAttemptHost;
    if (sinceTry >= 0 && sinceTry < kSaveIntervalMs) return true;
    return SaveIfChanged(error);
}

bool StateKeeper::SaveReporting(std::ostream& err, SaveWhen when, std::string* why) {
    std::string error;
    const bool saved = when == SaveWhen::Always      ? Save(&error)
                       : when == SaveWhen::IfChanged ? SaveIfChanged(&error)
                                                     : SaveWhenDue(&error);
    if (saved) return true;
    err << "qvsim: cannot save the state: " << error << std::endl;
    m_saveFailed = true;
    if (why) *why = error;
    return false;
}

}  // namespace qvsim
