/*
 * Keeps modules in a list and turns a position into a handle and back, so entries must never be
 * removed or reordered while handles are in use.
 */
#include "kernel/ModuleList.h"

#include <cstdint>

#include "text/AsciiCase.h"

namespace handset {

namespace {

// Module handles: the first, and the distance between two.
constexpr uintptr_t kFirstModule = 0x10000000u;
constexpr uintptr_t kModuleStride = 0x10000u;

}  // namespace

void ModuleList::RegisterModule(const std::u16string& name, std::map<std::string, FARPROC> exports) {
    for (auto& module : m_modules)
        if (FoldAsciiCase(module.name) == FoldAsciiCase(name)) {
            // Replacing the exports in place keeps the module's index, and so handles already
            // given out stay valid.
            module.exports = std::move(exports);
            return;
        }
    m_modules.push_back(ModuleImage{name, std::move(exports)});
}

HMODULE ModuleList::LoadModule(const std::u16string& name) {
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (FoldAsciiCase(m_modules[i].name) == FoldAsciiCase(name))
            return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(kFirstModule + i * kModuleStride));
    return nullptr;
}

const ModuleImage* ModuleList::FindModule(HMODULE module) const {
    uintptr_t value = reinterpret_cast<uintptr_t>(module);
    // Rejects values below the base or off the stride; 0x10020000 passes and gives index 2, which
    // still needs the bounds check.
    if (value < kFirstModule || (value & (kModuleStride - 1)) != 0) return nullptr;
    size_t index = (value - kFirstModule) / kModuleStride;
    return index < m_modules.size() ? &m_modules[index] : nullptr;
}

}  // namespace handset
