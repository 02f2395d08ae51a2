// The registry-export text format that Windows users know from the registry
// editor, for `reg export`, `reg import` and the registry part of a saved
// handset state:
//
//   Windows Registry Editor Version 5.00        (or REGEDIT4 when read)
//
//   [HKEY_CURRENT_USER\Software\Harnova\Clock]
//   "Changed"=dword:00000003
//   @="the default value"
//   "Path"="\\Windows\\a \"b\""                 (only \\ and \" are escapes)
//   "Blob"=hex:00,11,22
//   "Expand"=hex(2):25,00,00,00                  (hex(N): for every other type)
//
//   [-HKEY_CURRENT_USER\Software\Old]            (read only: delete the key)
//   "Gone"=-                                     (read only: delete the value)
//
// Writing: every key, then its subkeys, in the registry's enumeration order;
// a value whose bytes the short forms would not keep exactly (a REG_SZ
// without its one final NUL or with a line break, a REG_DWORD not 4 bytes
// long) is written as hex(1): or hex(4):, so reading the text back gives the
// same bytes. Hex lines longer than 80 columns go on after a backslash on
// the next line, indented by two spaces, as the registry editor writes them.
//
// Reading is all or nothing: the whole text is parsed into changes first, and
// a line that cannot be read is reported with its number while nothing has
// been changed yet. Applying the changes goes through the registry's
// controller calls, so every changed value fires its watches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/Types.h"
#include "text/TextLines.h"

namespace handset {

class ControllerRegistry;

constexpr char kRegExportHeader[] = "Windows Registry Editor Version 5.00";
constexpr char kRegExportHeader4[] = "REGEDIT4";

// ---- writing -----------------------------------------------------------------

// The text of KEY and everything under it, as lines without their line
// breaks: the header, a blank line, then each key's section line, its values
// and a blank line. False, with *error, when there is no such key or a key
// or value name holds a character the format cannot carry (a line break, NUL).
bool FormatRegExport(const ControllerRegistry& registry, HKEY root, const std::u16string& subKey,
                     std::vector<std::string>* lines, std::string* error);

// The bytes of an export file as the registry editor writes it: UTF-16LE
// with its byte-order mark, every line ended by CR LF.
std::string EncodeRegExportFile(const std::vector<std::string>& lines);

// ---- reading -----------------------------------------------------------------

// One change an export file asks for, in the order of the file.
struct RegChange {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    HKEY root = nullptr;
    std::u16string subKey;
    std::u16string name;       // SetValue, DeleteValue; "" the default value
    DWORD type = 0;            // SetValue
    std::vector<BYTE> data;    // SetValue
};

// Parses export text given as lines (UTF-8, without line breaks, a trailing
// CR already dropped). lines[0] is line firstLine of its file, so a text
// embedded in a larger file is reported with that file's line numbers. The
// first line must be a header.
bool ParseRegExport(const std::vector<std::string>& lines, size_t firstLine, std::vector<RegChange>* changes,
                    TextError* error);

// Makes the changes through the registry's controller calls. A key or value
// that a deletion names and that does not exist is passed over, as the
// registry editor does. ParseRegExport refuses whatever the registry would
// (names, depth, sizes), so that an import is all or nothing; a change the
// registry still refuses stops here, false with *error.
bool ApplyRegChanges(ControllerRegistry& registry, const std::vector<RegChange>& changes, std::string* error);

}  // namespace handset
