// The modules the handset's programs can load by name (coredll.dll's hook
// entry points, the sound library): each a name and its exported entry
// points, registered by the part of the handset that provides it. A module's
// handle is made of its place in the list, so it stays the same for the
// length of the run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/platform/Platform.h"

namespace handset {

// A loadable module: a name and its exported entry points.
struct ModuleImage {
    std::u16string name;
    std::map<std::string, FARPROC> exports;
};

class ModuleList {
public:
    // Adds the module, or gives one of that name (in any case) the new exports.
    void RegisterModule(const std::u16string& name, std::map<std::string, FARPROC> exports);
    // The module's handle; nullptr when none has that name.
    HMODULE LoadModule(const std::u16string& name);
    const ModuleImage* FindModule(HMODULE module) const;

private:
    std::vector<ModuleImage> m_modules;
};

}  // namespace handset
