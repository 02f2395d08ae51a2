/*
 * Stores each clock entry as a registry subkey under its kind's root and reads the entries back
 * through the table of known values. WriteEntry and DeleteEntry both finish in _BumpChanged, which
 * touches the counter on the root. That step comes last, so whoever reacts to the counter finds
 * the entry already complete.
 */
#include "apps/ClockApp.h"

#include "registry/ControllerRegistry.h"
#include "text/Utf.h"

namespace handset {

LONG ClockApp::WriteEntry(ClockEntryKind kind, const std::u16string& name, const std::vector<RegistryValue>& values) {
    const std::u16string subKey = _EntryKey(kind, name);
    for (const RegistryValue& value : values) {
        const LONG result = m_registry.SetValue(HKEY_CURRENT_USER, subKey, value.name, value.type, value.data);
        // Values written before the refused one stay in the registry; nothing is rolled back.
        if (result != ERROR_SUCCESS) return result;
    }
    return _BumpChanged(kind);
}

LONG ClockApp::DeleteEntry(ClockEntryKind kind, const std::u16string& name) {
    const LONG result = m_registry.DeleteKey(HKEY_CURRENT_USER, _EntryKey(kind, name));
    if (result != ERROR_SUCCESS) return result;
    return _BumpChanged(kind);
}

std::vector<ClockApp::Entry> ClockApp::Entries(ClockEntryKind kind) const {
    std::vector<Entry> entries;
    std::vector<std::u16string> names;
    if (!m_registry.ListKey(HKEY_CURRENT_USER, Root(kind), nullptr, &names)) return entries;
    for (const std::u16string& name : names) {
        const std::u16string subKey = _EntryKey(kind, name);
        Entry entry{name, {}};
        for (const ClockValue& known : Values(kind)) {
            RegistryValue value{FromUtf8(known.name), 0, {}};
            // A value the entry lacks is left out instead of being filled with its default, and
            // the type reported is the stored one, not the one the table expects.
            if (m_registry.GetValue(HKEY_CURRENT_USER, subKey, value.name, &value.type, &value.data))
                entry.values.push_back(std::move(value));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::u16string ClockApp::_EntryKey(ClockEntryKind kind, const std::u16string& name) {
    return std::u16string(Root(kind)) + u"\\" + name;
}

LONG ClockApp::_BumpChanged(ClockEntryKind kind) {
    DWORD changed = 0;
    if (!m_registry.GetDword(HKEY_CURRENT_USER, Root(kind), u"Changed", &changed)) changed = 0;
    // With no counter yet this writes 1. At 0xFFFFFFFF the unsigned sum wraps to 0, which still
    // differs from the old value.
    return m_registry.SetDword(HKEY_CURRENT_USER, Root(kind), u"Changed", changed + 1);
}

}  // namespace handset
