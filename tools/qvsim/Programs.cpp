#include "Programs.h"

#include "Handset.h"

namespace qvsim {

void RegisterPrograms(handset::Handset& handset) {
    // "\Windows\Quorvale.exe" is registered here, with the service's entry
    // point and resources, once the service is built into qvsim.
    (void)handset;
}

}  // namespace qvsim
