// Quorvale.exe over the bridge: the service's own image, entry and resources.
#include "ProgramImage.h"
#include "app/QuorvaleImage.h"

namespace bridge {

const PROGRAM_IMAGE& ThisProgram() { return g_QuorvaleImage; }

}  // namespace bridge
