// The registry's store: a tree of keys, each with typed values that keep their
// exact bytes. Names compare without regard to ASCII letter case but keep the
// case they were created with; subkeys and values stay in creation order, so
// enumeration and display never depend on anything but the order of writes.
// Used by RegistryStore and its two faces only; open handles and watches
// live in the store.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/platform/Types.h"
#include "text/AsciiCase.h"

namespace handset {

// Longest key name (one path component), in characters.
constexpr size_t kMaxKeyNameChars = 255;
// Deepest a key may lie below its root, in levels; a deeper one is refused
// (ERROR_INVALID_PARAMETER), so every walk of the tree stays bounded.
constexpr size_t kMaxKeyDepth = 512;
// Longest value name, in characters.
constexpr size_t kMaxValueNameChars = 16383;
// Longest text the registry reads from a caller's pointer, in characters; a
// longer one (or one without its NUL within reach) is refused.
constexpr size_t kMaxInputChars = 32767;
// Largest value the registry stores, in bytes.
constexpr size_t kMaxValueBytes = 1u << 20;

// Hash and equality of names without regard to ASCII letter case, so a key's
// subkeys can be found by name in one step; they accept string views, so a
// lookup copies nothing.
struct FoldedNameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const;
};
struct FoldedNameEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return EqualsAsciiNoCase(a, b); }
};

// Length of a caller's NUL-terminated text; false when no NUL lies within
// kMaxInputChars. A null pointer reads as the empty text.
bool BoundedTextLength(const WCHAR* text, size_t* length);

// Calls visit(name) for each name of a subkey path, split at '\', without
// copying any. The empty path names the key itself; one trailing '\' after a
// name is accepted; a leading or doubled '\', or a name longer than
// kMaxKeyNameChars, gives ERROR_INVALID_PARAMETER, and then the names
// visited before it are to be disregarded.
template <class Visit>
LONG ForEachKeyName(std::u16string_view path, Visit visit) {
    if (path.size() > 1 && path.back() == u'\\') path.remove_suffix(1);
    if (path.empty()) return ERROR_SUCCESS;
    for (size_t start = 0, end;; start = end + 1) {
        end = path.find(u'\\', start);
        const size_t length = (end == std::u16string_view::npos ? path.size() : end) - start;
        if (length == 0 || length > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
        visit(path.substr(start, length));
        if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    }
}

// The same names, copied into *names (cleared first; left empty on an error).
LONG SplitKeyPath(std::u16string_view path, std::vector<std::u16string>* names);

struct RegistryValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One key. Open handles share ownership of the key, so a handle outlives the
// key's removal from the tree and then finds it marked deleted.
class RegistryKey : public std::enable_shared_from_this<RegistryKey> {
public:
    RegistryKey(HKEY root, std::u16string name, RegistryKey* parent);
    // Lets go of the keys below one by one, not by recursion, so that no
    // depth of tree can exhaust the stack.
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY root() const { return m_root; }
    const std::u16string& name() const { return m_name; }
    RegistryKey* parent() const { return m_parent; }
    bool deleted() const { return m_deleted; }

    const std::vector<std::shared_ptr<RegistryKey>>& subkeys() const { return m_subkeys; }
    const std::vector<RegistryValue>& values() const { return m_values; }

    std::shared_ptr<RegistryKey> FindSubkey(std::u16string_view name) const;
    // The same without sharing ownership, for a lookup that keeps nothing.
    RegistryKey* Subkey(std::u16string_view name) const;
    // The key at that path below this one (the empty path: this key), or null.
    std::shared_ptr<RegistryKey> FindPath(const std::vector<std::u16string>& names) const;
    // Creates what is missing of the path; *created tells whether the last
    // key is new. Null, creating nothing, when the key would lie deeper than
    // kMaxKeyDepth.
    std::shared_ptr<RegistryKey> CreatePath(const std::vector<std::u16string>& names, bool* created);
    // Takes the subkey out of the tree and marks it and everything below it deleted.
    bool RemoveSubkey(std::u16string_view name);

    const RegistryValue* FindValue(std::u16string_view name) const;
    // False when the value already held exactly this type and these bytes.
    bool StoreValue(std::u16string_view name, DWORD type, const BYTE* data, size_t size);
    bool RemoveValue(std::u16string_view name);

    // Levels below the root (the root itself: 0).
    size_t Depth() const;
    // Names from the root down to this key, the root itself not included.
    std::vector<std::u16string> PathNames() const;

private:
    void _MarkDeleted();

    HKEY m_root;
    std::u16string m_name;
    RegistryKey* m_parent;
    bool m_deleted = false;
    std::vector<std::shared_ptr<RegistryKey>> m_subkeys;  // in creation order
    // The same subkeys by name, so a path is found without scanning siblings.
    std::unordered_map<std::u16string, RegistryKey*, FoldedNameHash, FoldedNameEqual> m_subkeyIndex;
    std::vector<RegistryValue> m_values;
};

}  // namespace handset
