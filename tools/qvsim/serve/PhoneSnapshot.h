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
#include <string>

namespace handset {
class Handset;
}

namespace qvsim {

struct PaceInfo {
    unsigned rate = 1;  // handset milliseconds per wall millisecond; 0: paused
};

// eventsView: the run prints the events view (--events, `view events`).
std::string DescribePhone(handset::Handset& handset, const PaceInfo& pace, bool eventsView);

}  // namespace qvsim
