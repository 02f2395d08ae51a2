// A conformance program over the bridge: its _tWinMain and no resources.
#include "ProgramImage.h"
#include "app/EntryPoint.h"

namespace bridge {

const PROGRAM_IMAGE& ThisProgram() {
    static const PROGRAM_IMAGE image = {&_tWinMain, nullptr};
    return image;
}

}  // namespace bridge
