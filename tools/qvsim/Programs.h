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

}  // namespace qvsim
