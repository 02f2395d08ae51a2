// The journal hook entry points that "coredll.dll" exports, by name, for
// GetProcAddressW. The InputManager registers the module with them.
#pragma once

#include <map>
#include <string>

#include "app/platform/Platform.h"

namespace handset {

std::map<std::string, FARPROC> JournalHookExports();

}  // namespace handset
