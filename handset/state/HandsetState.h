// The handset's persistent state as text: what a phone keeps while it is
// switched off (its clock, its pending user notifications, its registry),
// in a file a person can read, edit and diff. qvsim --state loads it at start
// and saves it; docs/state-format.md describes the format:
//
//   Quorvale handset state 1
//   [clock]
//   local 2026-01-05 09:00:00.000
//   zone +00:00
//   host 2026-12-22 10:08:17.123
//   [notification 0x00a00004]
//   type time
//   ...
//   [registry]
//   Windows Registry Editor Version 5.00
//   ...                                       (the registry-export format)
//   [end]
//
// The last line, "[end]", shows the file is whole. Reading checks every line
// before anything is restored; a file that is damaged, of another kind or of
// a newer version is refused, with the line that shows it.
#pragma once

#include <string>
#include <vector>

#include "kernel/Calendar.h"
#include "notify/UserNotifications.h"
#include "registry/RegExportFormat.h"
#include "text/TextLines.h"

namespace handset {

class Handset;

constexpr int kHandsetStateVersion = 1;

// The clock as saved: the phone's local time and zone, and the host's UTC
// time at that moment, so that a phone on the wall clock can keep its offset
// from the host's clock across the time it was off.
struct SavedClock {
    WallMs local = 0;
    int zoneMinutes = 0;
    WallMs hostUtc = 0;
};

struct HandsetState {
    SavedClock clock;
    std::vector<UserNotifications::Record> notifications;
    std::vector<RegChange> registry;   // the whole registry, as changes to an empty one
};

// The host's clock, UTC, on the handset's scale (milliseconds since 1601).
WallMs HostUtcNow();

// The state file's text for the handset with this clock. False with *error
// when the registry holds a name the export format cannot carry.
bool FormatHandsetState(Handset& handset, const SavedClock& clock, std::string* text, std::string* error);

// The same in two parts. The content (the notifications and the registry)
// changes only with their change counts, so a keeper that kept it can save a
// clock that moved alone without formatting the rest again.
bool FormatHandsetContent(Handset& handset, std::string* content, std::string* error);
// The whole file: the clock, then content as FormatHandsetContent made it.
std::string HandsetStateText(const SavedClock& clock, const std::string& content);

bool ParseHandsetState(const std::string& bytes, HandsetState* state, TextError* error);

// Puts the state into the handset, before the phone boots: the clock (quietly),
// the notifications and the registry (every key and value it had before goes).
void RestoreHandsetState(Handset& handset, const HandsetState& state);

}  // namespace handset
