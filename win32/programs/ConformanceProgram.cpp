// A conformance program over the bridge: its _tWinMain and no resources.
#include "ProgramImage.h"

// The program's own entry, as the service's is declared.
int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

namespace bridge {

const PROGRAM_IMAGE& ThisProgram() {
    static const PROGRAM_IMAGE image = {&_tWinMain, nullptr};
    return image;
}

}  // namespace bridge
