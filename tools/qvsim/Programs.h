// The programs installed on the handset a Session drives: their paths and
// images. Called once per Session, before the first command.
#pragma once

namespace handset {
class Handset;
}

namespace qvsim {

void RegisterPrograms(handset::Handset& handset);

// Starts the service as at power-on, with an empty command line; false when
// it is not installed on the handset.
bool BootService(handset::Handset& handset);

// Switches the phone on: what is already due runs first, then the service
// starts as at boot and runs until it waits.
void SwitchOn(handset::Handset& handset);

// True while the service runs (its main window exists).
bool ServiceRunning(handset::Handset& handset);

}  // namespace qvsim
