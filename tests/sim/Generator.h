// The script generator of the randomized simulation: from a seed, a qvsim
// script of a phone's life over some days. The Clock adds, edits and deletes
// alarms and memorial days (well-formed values, and some it never writes:
// wrong types, odd sizes, out-of-range numbers, long and markup-like names);
// the clock and the time zone move forward and back; the service is closed,
// started and booted; the user answers bubbles, presses keys, taps, takes
// calls, plugs the earphone, mutes, locks; power goes idle and on; the other
// applications open and close; platform calls the service makes fail.
//
// Every command is one step: a marker (a registry value of "HKLM\QvSim" set
// and shown, which prints "  Step = dword K") and the command. The markers let
// the oracle line the phone's output up with the command that caused it.
// The same seed gives the same script, byte for byte.
#pragma once

#include <cstdint>
#include <string>

namespace qvsimcheck {

std::string GenerateScript(uint64_t seed, int days);

}  // namespace qvsimcheck
