/*
 * Keeps the episodes of failing calls and decides whether the alarm minutes missed in one are more
 * than it may cost. Armed opens an episode or extends the open one, and Disarmed closes it; m_open
 * tells the two states apart, and only the episode at the back changes. Judge then reads an
 * episode by its index, as Current gives it.
 */
#include "FaultJudge.h"

#include "FaultCalls.h"

namespace qvsimcheck {

void FaultEpisodes::Armed(const std::string& call, unsigned long count, LocalMs now) {
    if (!m_open) {
        Episode episode;
        episode.from = episode.to = now;
        m_episodes.push_back(episode);
        m_open = true;
    }
    Episode& episode = m_episodes.back();
    if (episode.calls.empty()) episode.firstCall = call;
    // armedCount takes every failure and decides whether this is a stretch; failures leaves out
    // the calls that cost no ring and is the limit Judge allows.
    episode.armedCount += count;
    if (!CostsNoRing(call)) episode.failures += count;
    if (HealsAtNextRead(call)) episode.healsAtNextRead = true;
    episode.calls.push_back(call + " x" + std::to_string(count));
}

void FaultEpisodes::Disarmed(LocalMs now) {
    if (!m_open) return;
    m_episodes.back().to = now;
    m_open = false;
}

std::optional<std::string> FaultEpisodes::Judge(int episode, const std::vector<std::string>& missing) const {
    if (episode < 0 || episode >= static_cast<int>(m_episodes.size())) return std::nullopt;
    const Episode& e = m_episodes[static_cast<size_t>(episode)];
    const bool stretch = _IsStretch(e);
    // With PostMessageW x1 and PlaySoundScript x5 armed, failures is 1: one missing minute passes,
    // two are a complaint. In a stretch a single one already is.
    if (missing.empty() || (!stretch && missing.size() <= e.failures)) return std::nullopt;
    std::string text = std::to_string(missing.size()) + " alarm minutes did not ring (";
    for (size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
    text += ") where the failed calls armed from " + FormatStamp(e.from) + (m_open && episode == Current() ? "" : " to " + FormatStamp(e.to)) + " (";
    for (size_t i = 0; i < e.calls.size(); ++i) text += (i ? ", " : "") + e.calls[i];
    text += stretch ? ") are a stretch of one call: each must ring, late at worst" :
                      ") could cost at most " + std::to_string(e.failures);
    return text;
}

std::optional<LocalMs> FaultEpisodes::LastEnded() const {
    // An open episode is the last in the list and has no end yet.
    const size_t ended = m_episodes.size() - (m_open ? 1 : 0);
    if (ended == 0) return std::nullopt;
    return m_episodes[ended - 1].to;
}

std::map<std::string, long> FaultEpisodes::StretchesOfEachCall() const {
    std::map<std::string, long> counts;
    for (const Episode& e : m_episodes)
        if (_IsStretch(e)) ++counts[e.firstCall];
    return counts;
}

}  // namespace qvsimcheck
