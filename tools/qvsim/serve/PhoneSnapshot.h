// The picture of the phone that qvsim --serve's page draws, as one JSON
// text: the clock and the pace it runs at, the screen's metrics, the caption
// bar's indicators, the bubbles in the order shown, what sounds, the radio,
// the other applications, the power state, whether the service runs, the
// service's timers pending with the system (what each one is and when it is
// due), the view the run prints, and the Clock's alarms and memorial days as
// the registry holds them. The
// controller builds it between simulated steps (it reads the handset); only
// the text leaves the controller's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace handset {
class Handset;
}

namespace qvsim {

struct PaceInfo {
    unsigned rate = 1;  // handset milliseconds per wall millisecond; 0: paused
};

// The page controller keeps one, from one look at the phone to the next, so
// that the picture is built as seldom as it can be: the Clock's settings
// (thousands of alarms make hundreds of KB of it) are read again only when
// the registry changed since the last look, the bubbles (thousands left on
// the screen make as much) only when the shell showed or closed one, the
// rest (small) at every look, and the whole text is put together again
// only when a part differs.
class PhoneSnapshot {
public:
    // eventsView: the run prints the events view (--events, `view events`).
    const std::string& Describe(handset::Handset& handset, const PaceInfo& pace, bool eventsView);
    // Grows with each change of what Describe gives.
    uint64_t Version() const { return m_version; }

private:
    // One large part of the picture as JSON text, and the change count of
    // what it shows when it was read (none before the first look).
    struct KeptPart {
        std::optional<uint64_t> readAt;
        std::string text;
    };
    // Reads the part again (build) when changes differs from its count;
    // true when its text changed.
    template <class Build>
    static bool Refresh(KeptPart& part, uint64_t changes, Build build);

    KeptPart m_settings;  // "alarms" and "mdays", as an object's members; the registry's changes
    KeptPart m_bubbles;   // "bubbles", as an object's member; the shell's changes
    std::string m_rest;   // everything else, as an object
    std::string m_state;
    uint64_t m_version = 0;
};

}  // namespace qvsim
