// The controller's whole-tree access to the registry: listing a key's values
// and subkeys, and creating an empty key. Kept beside Registry.cpp so that
// readers of the whole tree (export, the saved handset state) need nothing
// of the store's insides.
#include "registry/Registry.h"

namespace handset {

bool Registry::ListKey(HKEY root, const std::u16string& subKey, std::vector<RegistryValue>* values,
                       std::vector<std::u16string>* subkeys) const {
    auto rootKey = _Root(root);
    std::vector<std::u16string> names;
    if (!rootKey || SplitKeyPath(subKey, &names) != ERROR_SUCCESS) return false;
    auto key = rootKey->FindPath(names);
    if (!key) return false;
    if (values != nullptr) *values = key->values();
    if (subkeys != nullptr) {
        subkeys->clear();
        for (const auto& subkey : key->subkeys()) subkeys->push_back(subkey->name());
    }
    return true;
}

LONG Registry::CreateKey(HKEY root, const std::u16string& subKey) {
    auto rootKey = _Root(root);
    if (!rootKey) return ERROR_INVALID_HANDLE;
    std::vector<std::u16string> names;
    LONG error = SplitKeyPath(subKey, &names);
    if (error != ERROR_SUCCESS) return error;
    bool created = false;
    if (!rootKey->CreatePath(names, &created)) return ERROR_INVALID_PARAMETER;
    if (created) ++m_changes;
    return ERROR_SUCCESS;
}

}  // namespace handset
