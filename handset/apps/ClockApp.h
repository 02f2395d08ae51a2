// The phone's Clock application, as the controller plays it (qvsim's `alarm`
// and `mday`, the page, the test fixtures): where the alarms and memorial days
// live, the values an entry holds (their names, types, defaults and
// meanings, one table a kind), and writing or deleting an entry, after which
// the Clock adds 1 to the root's "Changed" so that the service's watch reads
// the settings again. Each write is a controller write: it fires the
// registry's watches and prints no event line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/Platform.h"
#include "registry/RegistryTree.h"

namespace handset {

class ControllerRegistry;

// HKCU: one subkey an entry, and "Changed" on the root.
inline constexpr char16_t kClockAlarmRoot[] = u"Software\\Harnova\\Clock\\Alarm";
inline constexpr char16_t kClockMDayRoot[] = u"Software\\Harnova\\Clock\\Memorial Day";

enum class ClockEntryKind { Alarm, MemorialDay };

struct ClockValue {
    const char* name;          // the registry value name
    bool isText;               // written as REG_SZ; otherwise REG_DWORD
    const char* defaultValue;  // what the service takes when the value is missing
    const char* meaning;
};

class ClockApp {
public:
    explicit ClockApp(ControllerRegistry& registry) : m_registry(registry) {}

    static const char16_t* Root(ClockEntryKind kind);
    static std::span<const ClockValue> Values(ClockEntryKind kind);
    // The value of that name, letter case ignored (registry names ignore it), or null.
    static const ClockValue* FindValue(ClockEntryKind kind, std::string_view name);

    // Writes the values into entry `name` (made when missing) in their order,
    // then adds 1 to "Changed" (a missing or malformed counter counts as 0).
    // ERROR_SUCCESS, or the first refusal; after one, "Changed" stays.
    LONG WriteEntry(ClockEntryKind kind, const std::u16string& name, const std::vector<RegistryValue>& values);
    // Deletes the entry with its subkeys, then adds 1 to "Changed".
    // ERROR_FILE_NOT_FOUND, nothing touched, when there is no such entry.
    LONG DeleteEntry(ClockEntryKind kind, const std::u16string& name);

    // An entry as the Clock's list shows it: its subkey name and those of the
    // table's values it holds, in the table's order.
    struct Entry {
        std::u16string name;
        std::vector<RegistryValue> values;
    };
    // The entries of kind in the registry's order.
    std::vector<Entry> Entries(ClockEntryKind kind) const;

private:
    static std::u16string _EntryKey(ClockEntryKind kind, const std::u16string& name);
    LONG _BumpChanged(ClockEntryKind kind);

    ControllerRegistry& m_registry;
};

}  // namespace handset
