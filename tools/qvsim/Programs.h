// The programs installed on the handset a Session drives: their paths and
// images. Called once per Session, before the first command.
#pragma once

namespace handset {
class Handset;
}

namespace qvsim {

void RegisterPrograms(handset::Handset& handset);

}  // namespace qvsim
