// Text of the program's string table, for the settings' default names and the
// alerts' titles.
#pragma once

#include <string>

#include "app/platform/Platform.h"

// The string resource uID of the program's own module; empty when it is
// missing or cannot be loaded.
std::u16string LoadResourceText(UINT uID);
