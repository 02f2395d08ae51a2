/*
 * Keeps the tree of keys and values and the name lookups on it. Each key owns its subkeys through
 * m_subkeys, while m_subkeyIndex holds plain pointers to the same keys, so CreatePath and
 * RemoveSubkey must change both together. Parent links are plain pointers too, and _MarkDeleted
 * cuts them when a branch leaves the tree, since an open handle may keep a key longer than its
 * parent. Paths arrive already split into names by SplitKeyPath.
 */
#include "registry/RegistryTree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/AsciiCase.h"

namespace handset {

// Must fold case just as FoldedNameEqual compares, or names that are equal would hash apart and
// lookups in the index would miss them.
size_t FoldedNameHash::operator()(std::u16string_view name) const {
    // FNV-1a over the folded characters.
    uint64_t hash = 14695981039346656037ull;
    for (char16_t c : name) {
        hash ^= FoldAsciiChar(c);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool BoundedTextLength(const WCHAR* text, size_t* length) {
    *length = 0;
    if (text == nullptr) return true;
    // The bound is inclusive: 32767 characters with the NUL at index 32767 still pass, and no
    // character beyond that index is read.
    for (size_t i = 0; i <= kMaxInputChars; ++i) {
        if (text[i] == 0) {
            *length = i;
            return true;
        }
    }
    return false;
}

LONG SplitKeyPath(std::u16string_view path, std::vector<std::u16string>* names) {
    names->clear();
    LONG error = ForEachKeyName(path, [names](std::u16string_view name) { names->emplace_back(name); });
    // Drops the names gathered before the bad one: "A\\B" yields an error and an empty list, while
    // "A\B\" yields A and B.
    if (error != ERROR_SUCCESS) names->clear();
    return error;
}

RegistryKey::RegistryKey(HKEY root, std::u16string name, RegistryKey* parent)
    : m_root(root), m_name(std::move(name)), m_parent(parent) {}

RegistryKey::~RegistryKey() {
    std::vector<std::shared_ptr<RegistryKey>> pending = std::move(m_subkeys);
    m_subkeyIndex.clear();
    while (!pending.empty()) {
        std::shared_ptr<RegistryKey> key = std::move(pending.back());
        pending.pop_back();
        // The last owner takes the key's subkeys before it goes, so its own
        // destructor finds none; a key an open handle still holds keeps its own.
        if (key.use_count() == 1) {
            for (auto& subkey : key->m_subkeys) pending.push_back(std::move(subkey));
            key->m_subkeys.clear();
            key->m_subkeyIndex.clear();
        }
    }
}

size_t RegistryKey::Depth() const {
    size_t depth = 0;
    for (const RegistryKey* key = this; key->m_parent != nullptr; key = key->m_parent) ++depth;
    return depth;
}

RegistryKey* RegistryKey::Subkey(std::u16string_view name) const {
    auto it = m_subkeyIndex.find(name);
    return it == m_subkeyIndex.end() ? nullptr : it->second;
}

std::shared_ptr<RegistryKey> RegistryKey::FindSubkey(std::u16string_view name) const {
    RegistryKey* key = Subkey(name);
    return key == nullptr ? nullptr : key->shared_from_this();
}

std::shared_ptr<RegistryKey> RegistryKey::FindPath(const std::vector<std::u16string>& names) const {
    const RegistryKey* key = this;
    // Shares each key along the way while it is being searched. Needs the key to be owned by a
    // shared_ptr, as shared_from_this throws otherwise.
    std::shared_ptr<RegistryKey> found = std::const_pointer_cast<RegistryKey>(shared_from_this());
    for (const auto& name : names) {
        found = key->FindSubkey(name);
        if (!found) return nullptr;
        key = found.get();
    }
    return found;
}

std::shared_ptr<RegistryKey> RegistryKey::CreatePath(const std::vector<std::u16string>& names, bool* created) {
    *created = false;
    // Checked before anything is made, so a refusal leaves no partial path: 3 names below a key at
    // depth 510 would reach 513 and are refused.
    if (Depth() + names.size() > kMaxKeyDepth) return nullptr;
    RegistryKey* key = this;
    std::shared_ptr<RegistryKey> current = shared_from_this();
    for (const auto& name : names) {
        current = key->FindSubkey(name);
        *created = !current;
        if (!current) {
            current = std::make_shared<RegistryKey>(m_root, name, key);
            // The vector owns the new key and the index only points to it.
            key->m_subkeys.push_back(current);
            key->m_subkeyIndex.emplace(name, current.get());
        }
        key = current.get();
    }
    return current;
}

bool RegistryKey::RemoveSubkey(std::u16string_view name) {
    auto indexed = m_subkeyIndex.find(name);
    if (indexed == m_subkeyIndex.end()) return false;
    RegistryKey* removed = indexed->second;
    // The name may belong to the key being removed, so it is not used after this lookup.
    m_subkeyIndex.erase(indexed);
    auto it = std::find_if(m_subkeys.begin(), m_subkeys.end(), [&](const auto& subkey) { return subkey.get() == removed; });
    // Holds the key while its slot is erased, because _MarkDeleted needs a living owner.
    std::shared_ptr<RegistryKey> keep = std::move(*it);
    m_subkeys.erase(it);
    keep->_MarkDeleted();
    return true;
}

void RegistryKey::_MarkDeleted() {
    // Key by key from a list, not by recursion: a tree of any depth is marked.
    std::vector<std::shared_ptr<RegistryKey>> pending = {shared_from_this()};
    while (!pending.empty()) {
        std::shared_ptr<RegistryKey> key = std::move(pending.back());
        pending.pop_back();
        for (auto& subkey : key->m_subkeys) pending.push_back(std::move(subkey));
        key->m_subkeys.clear();
        key->m_subkeyIndex.clear();
        key->m_values.clear();
        key->m_deleted = true;
        // From here on Depth gives 0 and PathNames an empty list, so a caller that needs the old
        // path must take it before the removal.
        key->m_parent = nullptr;
    }
}

const RegistryValue* RegistryKey::FindValue(std::u16string_view name) const {
    // The pointer returned points into m_values and is good only until a value is added or
    // removed.
    for (const auto& value : m_values)
        if (EqualsAsciiNoCase(value.name, name)) return &value;
    return nullptr;
}

bool RegistryKey::StoreValue(std::u16string_view name, DWORD type, const BYTE* data, size_t size) {
    for (auto& value : m_values) {
        if (!EqualsAsciiNoCase(value.name, name)) continue;
        // The type counts as well: the same bytes under another type are a change. With size 0
        // memcmp is skipped, so data may be null.
        if (value.type == type && value.data.size() == size &&
            (size == 0 || std::memcmp(value.data.data(), data, size) == 0))
            return false;
        value.type = type;
        value.data.assign(data, data + size);
        return true;
    }
    RegistryValue value;
    value.name = std::u16string(name);
    value.type = type;
    if (size != 0) value.data.assign(data, data + size);
    m_values.push_back(std::move(value));
    return true;
}

bool RegistryKey::RemoveValue(std::u16string_view name) {
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const RegistryValue& value) { return EqualsAsciiNoCase(value.name, name); });
    if (it == m_values.end()) return false;
    m_values.erase(it);
    return true;
}

std::vector<std::u16string> RegistryKey::PathNames() const {
    std::vector<std::u16string> names;
    // Collected from the key upwards and then reversed; the root has no parent, so its name is
    // left out.
    for (const RegistryKey* key = this; key != nullptr && key->m_parent != nullptr; key = key->m_parent)
        names.push_back(key->m_name);
    std::reverse(names.begin(), names.end());
    return names;
}

}  // namespace handset
