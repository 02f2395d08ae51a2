// The shell's bubbles under the bridge: kept in the shim's store ("Bubbles",
// one subkey per id, with the sink window and the soft keys), written as the
// handset's "bubble" and "unbubble" events, so that the phone driver, another
// process, can play the user choosing a soft key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

enum class SoftKeyChoice { Chosen, NoSuchBubble, NoSuchSoftKey };

// The user chooses the soft key labelled label: the bubble closes and its sink
// gets WM_COMMAND (the item's id, lParam the bubble's id).
SoftKeyChoice ChooseSoftKey(uint32_t id, const std::u16string& label);
// "  0xID "TITLE" [KEYS] TEXT" lines, as qvsim's `bubbles` prints them.
std::vector<std::string> DescribeBubbles();

}  // namespace bridge
