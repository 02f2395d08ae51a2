// The program the bridge runs: each executable built over the bridge names its
// entry point and resource tables (Quorvale.exe: the service's own image).
#pragma once

#include <vector>

#include "Win32Imports.h"

namespace bridge {

const PROGRAM_IMAGE& ThisProgram();
// The menu items behind a menu LoadMenuW made; nullptr for any other handle.
const std::vector<RESOURCE_MENU_ITEM>* MenuItems(HMENU hMenu);

}  // namespace bridge
