// QvPhone.exe runs no program of the phone's own over the bridge; nothing
// loads resources from it.
#include "ProgramImage.h"

namespace bridge {

const PROGRAM_IMAGE& ThisProgram() {
    static const PROGRAM_IMAGE image = {nullptr, nullptr};
    return image;
}

}  // namespace bridge
