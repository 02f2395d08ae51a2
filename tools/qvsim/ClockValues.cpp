/*
 * Builds the help text for one kind of Clock entry as separate lines: a heading with the registry
 * key, two lines for each value in ClockApp's table, then fixed notes on defaults and quoting.
 * Names, types, defaults and meanings are read from that table, so a value added there shows up
 * here without a change.
 */
#include "ClockValues.h"

#include "text/Utf.h"

namespace qvsim {

std::vector<std::string> ClockValueHelp(handset::ClockEntryKind kind) {
    const bool alarm = kind == handset::ClockEntryKind::Alarm;
    std::vector<std::string> lines;
    const std::string key = "HKCU\\" + handset::ToUtf8(handset::ClockApp::Root(kind)) + "\\NAME";
    lines.push_back(std::string(alarm ? "The values of an alarm, " : "The values of a memorial day, ") + key +
                    " (NAME: its number):");
    for (const handset::ClockValue& value : handset::ClockApp::Values(kind)) {
        lines.push_back(std::string("  ") + value.name + " (" + (value.isText ? "sz" : "dword") + ", default " +
                        value.defaultValue + ")");
        // The deeper indent sets the meaning under its value's name.
        lines.push_back(std::string("      ") + value.meaning);
    }
    lines.push_back("A missing value, or one of another type, counts as its default. Names ignore letter case;");
    lines.push_back("quote a name with a blank: \"Sound Profile=1\". Each write adds 1 to the root's \"Changed\",");
    lines.push_back(alarm ? "which the service watches; an alert's sound stops by itself after 45 s."
                          : "which the service watches.");
    return lines;
}

}  // namespace qvsim
