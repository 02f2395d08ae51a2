/*
 * Turns a split script line into a call of the right handler, and answers help and completion from
 * the same tables. A line's first word selects a row; a row with a sub-table hands over to the row
 * its second word names, and only then are the arguments counted and the handler called. Help and
 * completion read the synopsis, help text and limits' neighbours in those rows, so a new row is at
 * once runnable, listed and completed. The tables are constant, and the functions keep no state
 * between calls.
 */
#include "Commands.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "CommandExamples.h"
#include "CommandHandlers.h"
#include "NearestNames.h"
#include "apps/ClockApp.h"

namespace qvsim {

namespace {

// Must stand before kRows, whose reg row points to it. The two numbers are the least and most
// arguments after the sub-command's name: in reg set KEY VALUE dword 4 the four words from KEY on
// are counted. The empty braces at the end mean that a row has no sub-table of its own.
constexpr CommandRow kRegRows[] = {
    {"set", "KEY VALUE dword N|sz TEXT|expand_sz TEXT|binary HEX",
     "write one value (no \"Changed\" is touched); KEY is HKCU\\... or HKLM\\..., VALUE \"\" the default", 4, 4, OnRegSet, {}},
    {"setraw", "KEY VALUE TYPE HEX", "write a value of type number TYPE with exactly these bytes", 4, 4, OnRegSetRaw,
     {}},
    {"delete", "KEY [VALUE]", "delete a value, or a key with its subkeys", 1, 2, OnRegDelete, {}},
    {"show", "KEY", "print the key's values (NAME = TYPE DATA), then its subkeys (NAME\\)", 1, 1, OnRegShow, {}},
    {"export", "KEY FILE",
     "write KEY and everything under it to FILE in the registry-export format (UTF-16LE, as regedit writes)", 2, 2,
     OnRegExport, {}},
    {"import", "FILE",
     "apply a registry-export file (UTF-16LE or UTF-8); all of it or, at a line it cannot read, nothing", 1, 1,
     OnRegImport, {}},
};

// A row has either a handler or a sub-table. The reg row's handler is null, so RunCommand has to
// move on to a sub-row before it calls anything, and the counts in the reg row are not consulted.
// The synopsis is more than text for people: CompletionsFor offers its lower-case words as
// keywords and a host file where it says FILE, so its wording decides what completion offers.
constexpr CommandRow kRows[] = {
    {"time", "DATE TIME", "set the clock quietly, to stage a scene", 2, 2, OnTime, {}},
    {"wait", "DURATION | until [DATE] TIME",
     "let handset time pass; everything due on the way runs (TIME alone: its next occurrence)", 1, 3, OnWait, {}},
    {"start", "[ARGS]",
     "start \"\\Windows\\Quorvale.exe\" with the rest of the line, exactly as written, as its command line", 0,
     kAnyArgCount, OnStart, {}},
    {"settime", "DATE TIME", "the user sets the clock: it jumps and the time-change event fires", 2, 2, OnSetTime, {}},
    {"setzone", "+HH:MM|-HH:MM", "the user changes the time zone: local time moves by the difference", 1, 1, OnSetZone,
     {}},
    {"boot", "", "the service is started as at power-on, with an empty command line", 0, 0, OnBoot, {}},
    {"notifications", "", "list the pending user notifications", 0, 0, OnNotifications, {}},
    {"close", "CLASS TITLE", "another program sends WM_CLOSE to that window (none such: status 1)", 2, 2, OnClose, {}},
    {"reg", "set|setraw|delete|show|export|import ...", "the registry, by its sub-commands", 1, kAnyArgCount,
     nullptr, kRegRows},
    {"key", "VK [system]", "a key is pressed and released (VK as 0x..); system sends it as a system key", 1, 2,
     OnKey, {}},
    {"tap", "X Y", "the stylus goes down and up at X, Y (0 to 239, 0 to 319)", 2, 2, OnTap, {}},
    {"lock", "on|off", "the device locks or unlocks", 1, 1, OnLock, {}},
    {"power", "idle|unattended|on", "a power-manager transition", 1, 1, OnPower, {}},
    {"alarm", "NAME VALUE=DATA ...|NAME delete",
     "the Clock writes (Name, RingToneName, RingTonePath as sz, others dword) or deletes alarm NAME; +1 \"Changed\"",
     2, kAnyArgCount, OnAlarm, {}},
    {"mday", "NAME VALUE=DATA ...|NAME delete", "the same for memorial day NAME", 2, kAnyArgCount, OnMDay, {}},
    {"call", "incoming|talking|both|end", "the phone's call state", 1, 1, OnCall, {}},
    {"earphone", "in|out", "an earphone is plugged in or pulled out", 1, 1, OnEarphone, {}},
    {"mute", "on|off", "the phone's sounds are muted or not", 1, 1, OnMute, {}},
    {"ringtone", "SOUND [SCRIPT]", "the phone's ring tone (a path, *vibrate* or *none*) and its sound script", 1, 2,
     OnRingTone, {}},
    {"fmradio", "playing|stopped|closed", "the FM radio application", 1, 1, OnFmRadio, {}},
    {"mediaplayer", "playing|paused|closed", "the media player", 1, 1, OnMediaPlayer, {}},
    {"camera", "open|closed", "the camera application", 1, 1, OnCamera, {}},
    {"fmregion", "N|none", "the FM radio region, or none", 1, 1, OnFmRegion, {}},
    {"operator", "N", "the phone's operator code", 1, 1, OnOperator, {}},
    {"imeicountry", "N", "the country code of the phone's IMEI", 1, 1, OnImeiCountry, {}},
    {"file", "PATH [bad]", "a sound file on the handset (bad: the sound library rejects it)", 1, 2, OnFile, {}},
    {"bubbles", "", "list the bubbles shown: 0xID \"TITLE\" [KEYS] TEXT, in the order shown", 0, 0, OnBubbles, {}},
    {"softkey", "0xID LABEL", "the user chooses the soft key LABEL of that bubble (Dismiss, Snooze, OK); none such: status 1", 2, 2,
     OnSoftKey, {}},
    {"dismiss", "0xID", "the user closes that bubble without a soft key (none such: status 1)", 1, 1, OnDismiss, {}},
    {"newest", "softkey LABEL|dismiss",
     "the user answers the bubble shown last (with that soft key); answers its id, or none", 1, 2, OnNewest, {}},
    {"resources", "",
     "what the handset holds: each live process's handles, windows and key handles, what ended ones still hold, "
     "pending notifications, bubbles",
     0, 0, OnResources, {}},
    {"fail", "CALL [N] [ERROR]",
     "the next N calls (default 1) of that platform call fail, reporting ERROR if given; N 0 disarms it; "
     "fail new N [AFTER]: the service's N allocations after the next AFTER fail",
     1, 3, OnFail, {}},
    {"expect", "[no] TEXT",
     "stop with status 1 unless a line printed since the last other command began contains TEXT (no: none does)", 1,
     kAnyArgCount, OnExpect, {}},
    {"say", "TEXT", "print \"# TEXT\", a line of narration for a person (no expect sees it)", 1, kAnyArgCount, OnSay,
     {}},
    {"now", "", "print the handset's date, time, weekday and time zone", 0, 0, OnNow, {}},
    {"view", "events|trace",
     "from here on print only the handset's @ events (as --events), or the service's trace as well", 1, 1, OnView, {}},
    {"quit", "", "end the run", 0, 0, OnQuit, {}},
    {"help", "[COMMAND]", "list the commands, or show one's usage and examples (help alarm, help mday: the values)", 0,
     2, OnHelp, {}},
};

// How `help` groups the commands, in the order shown.
struct HelpTopic {
    const char* title;
    // Names of rows in kRows; a sub-command cannot be listed by itself. A name that matches no row
    // is passed over silently, and a row listed nowhere goes under "Other".
    std::initializer_list<const char*> commands;
};
const HelpTopic kHelpTopics[] = {
    {"The clock", {"time", "wait", "settime", "setzone", "now"}},
    {"The service and the system", {"boot", "start", "close", "notifications", "resources", "fail"}},
    {"The registry", {"reg"}},
    {"The Clock's alarms and memorial days", {"alarm", "mday"}},
    {"The person with the phone", {"bubbles", "softkey", "dismiss", "newest", "key", "tap", "lock"}},
    {"The phone and its other applications",
     {"power", "call", "earphone", "mute", "ringtone", "fmradio", "mediaplayer", "camera", "fmregion", "operator",
      "imeicountry", "file"}},
    {"The run", {"expect", "say", "view", "help", "quit"}},
};

// Each element becomes a paragraph of its own at the end of the help. Neighbouring literals join
// into one note, so a comma is what ends a note.
const char* const kHelpNotes[] = {
    "Words split on white space; double quotes group them (\"\" is an empty word, \\\" a quote inside quotes); a "
    "backslash is an ordinary character; # begins a comment.",
    "DATE is YYYY-MM-DD, TIME is HH:MM or HH:MM:SS (24 h), DURATION is as 500ms, 45s, 5m, 2h, 3d or 1h30m (largest "
    "unit first), N is decimal or 0x hex, HEX is two hex digits a byte.",
    "wait until TIME goes to the next time the clock shows TIME: today when that is still ahead, else tomorrow; wait "
    "until DATE TIME refuses a moment in the past.",
    "Before any time command the clock stands at 2026-01-05 09:00:00 (a Monday), zone +00:00.",
    "qvsim --state FILE keeps the phone's clock, pending notifications and registry from one run to the next "
    "(loaded and switched on at the start, saved at the end); reg export and reg import use the registry editor's "
    ".reg format. docs/state-format.md describes both.",
    "help COMMAND shows a command's usage and examples; help alarm and help mday list the values.",
};

// text in lines of at most kHelpColumns, each after indent, broken at spaces.
std::vector<std::string> WrapText(const std::string& text, const std::string& indent) {
    std::vector<std::string> lines;
    std::string line = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // A line longer than the indent already holds a word. Testing that first keeps a word too
        // long for the width from leaving an empty line before it: it gets a line to itself and is
        // not cut. The 1 counts the space that would join the word on.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kHelpColumns) {
            lines.push_back(line);
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
        // Steps over the space. After the last word end is text.size(), so start passes it and the
        // loop stops.
        start = end + 1;
    }
    // Stores the last, unfinished line; for an empty text nothing but the indent is there, and the
    // result is empty.
    if (line.size() > indent.size()) lines.push_back(line);
    return lines;
}

// The match is exact, letter case included. The pointer refers into the table passed in, so it is
// valid only as long as that table; the tables used here last for the whole run.
const CommandRow* FindRow(std::span<const CommandRow> table, std::string_view name) {
    for (const CommandRow& row : table)
        if (name == row.name) return &row;
    return nullptr;
}

std::string Usage(const std::string& prefix, const CommandRow& row) {
    std::string usage = "usage: " + prefix + row.name;
    // Tests the first character, so a command without arguments has "" as its synopsis, not a null
    // pointer, and gets no trailing space.
    if (*row.synopsis) usage += std::string(" ") + row.synopsis;
    return usage;
}

// what is the kind of name for the message, such as "command" or "help topic". With near matches
// the message suggests them; without any it only points to help.
std::string UnknownName(const char* what, const std::string& name, std::span<const CommandRow> table) {
    std::vector<std::string_view> names;
    for (const CommandRow& row : table) names.push_back(row.name);
    const std::vector<std::string> nearest = NearestNames(name, names);
    const std::string unknown = std::string("unknown ") + what + " \"" + name + "\"";
    if (nearest.empty()) return unknown + " (help lists them)";
    return unknown + " (did you mean " + JoinAlternatives(nearest) + "? help lists them)";
}

std::string UnknownCommand(const std::string& name) { return UnknownName("command", name, kRows); }

// One row's usage, help line and examples, for `help COMMAND`.
void AddRowHelp(const std::string& prefix, const CommandRow& row, std::vector<std::string>* lines) {
    lines->push_back(Usage(prefix, row));
    lines->push_back(std::string("  ") + row.help);
    // Examples are filed under the full name, so for the reg sub-table the prefix "reg " makes
    // "reg set" out of "set".
    const std::string name = prefix + row.name;
    bool first = true;
    for (const CommandExample& example : CommandExamples()) {
        if (name != example.command) continue;
        // The heading waits for the first match, so a command without examples gets none.
        if (first) lines->push_back("example:");
        first = false;
        lines->push_back(std::string("  ") + example.line);
    }
}

// Gives the names joined for a message, such as set|setraw|delete|show|export|import.
std::string SubCommandNames(std::span<const CommandRow> table) {
    std::string names;
    for (const CommandRow& row : table) {
        if (!names.empty()) names += '|';
        names += row.name;
    }
    return names;
}

}  // namespace

// words must hold at least one word, since the first is read unchecked; blank and comment lines
// have to be dropped by the caller.
CommandResult RunCommand(Session& session, std::string_view line, const std::vector<ScriptWord>& words) {
    const CommandRow* row = FindRow(kRows, words[0].text);
    if (!row) return CommandResult::Bad(UnknownCommand(words[0].text));
    std::string prefix;
    size_t firstArg = 1;
    if (!row->subTable.empty()) {
        prefix = std::string(row->name) + " ";
        // Without a second word there is no sub-command to look up, so the answer lists the
        // choices.
        if (words.size() < 2)
            return CommandResult::Bad("usage: " + prefix + SubCommandNames(row->subTable) + " ...");
        const CommandRow* sub = FindRow(row->subTable, words[1].text);
        if (!sub)
            return CommandResult::Bad("unknown " + prefix + "command \"" + words[1].text + "\" (" +
                                      SubCommandNames(row->subTable) + ")");
        // From here on row is the sub-command's row, so the limits, usage and handler below are
        // its own, and the arguments begin one word later.
        row = sub;
        firstArg = 2;
    }
    // Example: reg set KEY VALUE dword 4 has 6 words and firstArg 2, which leaves 4 arguments,
    // just what its row asks for.
    const size_t argCount = words.size() - firstArg;
    // Handlers index their arguments without checking the minimum again, so this test must come
    // before the call. kAnyArgCount lifts the upper limit.
    if (argCount < row->minArgs || (row->maxArgs != kAnyArgCount && argCount > row->maxArgs))
        return CommandResult::Bad(Usage(prefix, *row));
    CommandArgs args;
    args.words.assign(words.begin() + static_cast<std::ptrdiff_t>(firstArg), words.end());
    // The words no longer show the spacing between them, so the line is used as well, for commands
    // such as start that promise the text exactly as written.
    args.rawText = RawTextFrom(line, words, firstArg);
    return row->handler(session, args);
}

// topic must not be empty, and *lines must be empty on entry, because the search among
// sub-commands takes an empty *lines to mean that nothing matched. On failure *error is set and no
// line is added.
bool TopicHelpLines(const std::vector<std::string>& topic, std::vector<std::string>* lines, std::string* error) {
    const CommandRow* row = FindRow(kRows, topic[0]);
    if (!row) {
        *error = UnknownName("help topic", topic[0], kRows);
        return false;
    }
    if (row->subTable.empty()) {
        if (topic.size() > 1) {
            *error = std::string("help ") + row->name + " has no sub-topics";
            return false;
        }
        AddRowHelp("", *row, lines);
        return true;
    }
    const std::string prefix = std::string(row->name) + " ";
    for (const CommandRow& sub : row->subTable) {
        // With reg alone every sub-command is described; with a second word only the one of that
        // name.
        if (topic.size() > 1 && topic[1] != sub.name) continue;
        AddRowHelp(prefix, sub, lines);
    }
    // This can only happen when a second word was given, since without one every sub-row adds
    // lines. That is why topic[1] may be read here.
    if (lines->empty()) {
        *error = "unknown help topic \"" + prefix + topic[1] + "\" (" + SubCommandNames(row->subTable) + ")";
        return false;
    }
    return true;
}

// before holds the finished words ahead of the one being completed. The result is every candidate
// for that place, not narrowed by what is already typed of it; *fileName set to true, with no
// names, asks for a host file instead.
std::vector<std::string> CompletionsFor(const std::vector<std::string>& before, bool* fileName) {
    *fileName = false;
    std::vector<std::string> names;
    // Adds to names and returns a copy of it, so each caller can return the list in one step.
    const auto namesOf = [&names](std::span<const CommandRow> table) {
        for (const CommandRow& row : table) names.emplace_back(row.name);
        return names;
    };
    if (before.empty()) return namesOf(kRows);
    const CommandRow* row = FindRow(kRows, before[0]);
    // The arguments of help are command names, which its synopsis does not spell out, so it is
    // handled apart. A second word is offered only for a topic with sub-commands.
    if (before[0] == "help") {
        if (before.size() == 1) return namesOf(kRows);
        const CommandRow* topic = FindRow(kRows, before[1]);
        if (before.size() == 2 && topic && !topic->subTable.empty()) return namesOf(topic->subTable);
        return names;
    }
    if (!row) return names;
    // The place of the word being completed, counted from 0 after the command. For a sub-command
    // one more word is taken off: after reg export KEY, before has 3 words and argIndex is 1.
    size_t argIndex = before.size() - 1;
    if (!row->subTable.empty()) {
        if (before.size() == 1) return namesOf(row->subTable);
        row = FindRow(row->subTable, before[1]);
        if (!row) return names;
        argIndex = before.size() - 2;
    }
    // The Clock's entries: after NAME, "delete" or the names of the values.
    const std::string_view command(before[0]);
    if (command == "alarm" || command == "mday") {
        // The entry's NAME is free text, so nothing is offered for it.
        if (argIndex == 0) return names;
        // delete is valid only directly after NAME, while values may follow one another, so they
        // are offered at each later place too.
        if (argIndex == 1) names.emplace_back("delete");
        const auto kind = command == "alarm" ? handset::ClockEntryKind::Alarm : handset::ClockEntryKind::MemorialDay;
        for (const handset::ClockValue& value : handset::ClockApp::Values(kind)) names.push_back(std::string(value.name) + "=");
        return names;
    }
    // A host file where the synopsis says FILE at this place.
    std::vector<std::string> tokens;
    const std::string synopsis = row->synopsis;
    for (size_t start = 0; start < synopsis.size();) {
        // find gives npos, the largest size_t, when no space is left, so min turns it into the end
        // of the text.
        const size_t end = std::min(synopsis.find(' ', start), synopsis.size());
        tokens.push_back(synopsis.substr(start, end - start));
        start = end + 1;
    }
    // Works by position: for "KEY FILE" argIndex 0 is the key and gets no file names, argIndex 1
    // does.
    if (argIndex < tokens.size() && tokens[argIndex] == "FILE") {
        *fileName = true;
        return names;
    }
    // Else the keywords the synopsis spells out (idle|unattended|on, until, no...).
    for (std::string token : tokens) {
        // Brackets only mark a word as optional: "[no]" has to be offered as no.
        std::erase_if(token, [](char c) { return c == '[' || c == ']'; });
        // Splits at each bar as the loop above splits at spaces. A lone "|" gives two empty words,
        // which the test below drops.
        for (size_t start = 0; start <= token.size();) {
            const size_t end = std::min(token.find('|', start), token.size());
            const std::string word = token.substr(start, end - start);
            // Capitals mark placeholders, so only words of lower-case letters, digits and
            // underscores that begin with a letter are keywords. "KEY VALUE dword N|sz
            // TEXT|expand_sz TEXT|binary HEX" gives dword, sz, expand_sz and binary; 0xID fails on
            // its first character. These are offered at whatever place is being completed, not
            // just their own.
            const bool literal = !word.empty() && word[0] >= 'a' && word[0] <= 'z' &&
                                 word.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789") == std::string::npos;
            if (literal && std::find(names.begin(), names.end(), word) == names.end()) names.push_back(word);
            start = end + 1;
        }
    }
    return names;
}

// Top-level names in table order; sub-commands are not included.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandRow& row : kRows) names.emplace_back(row.name);
    return names;
}

std::vector<std::string> HelpLines() {
    std::vector<std::string> lines;
    lines.push_back("Commands, one a line, by topic (help COMMAND: its usage and examples):");
    // One entry: the name with its synopsis, then the help text wrapped at a deeper indent.
    const auto add = [&lines](const std::string& prefix, const CommandRow& row) {
        std::string head = prefix + row.name;
        if (*row.synopsis) head += std::string(" ") + row.synopsis;
        lines.push_back("  " + head);
        for (const std::string& line : WrapText(row.help, "      ")) lines.push_back(line);
    };
    // A row with a sub-table is replaced by its sub-commands, so reg itself gets no entry but reg
    // set and the others do.
    const auto addRow = [&add](const CommandRow& row) {
        if (row.subTable.empty()) {
            add("", row);
            return;
        }
        for (const CommandRow& sub : row.subTable) add(std::string(row.name) + " ", sub);
    };
    // One mark for each row of kRows. It keeps a command that two topics name from being listed
    // twice, and tells the last loop which rows no topic has named.
    std::vector<bool> shown(std::size(kRows), false);
    for (const HelpTopic& topic : kHelpTopics) {
        lines.emplace_back("");
        lines.emplace_back(topic.title);
        for (const char* name : topic.commands) {
            // The topic's order decides the order shown, so the table is searched again for each
            // name.
            for (size_t i = 0; i < std::size(kRows); ++i) {
                if (shown[i] || name != std::string_view(kRows[i].name)) continue;
                shown[i] = true;
                addRow(kRows[i]);
            }
        }
    }
    // A command no topic names still shows, at the end.
    bool other = false;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        if (shown[i]) continue;
        // The heading appears once, before the first leftover row, and not at all when the topics
        // cover the table.
        if (!other) lines.insert(lines.end(), {"", "Other"});
        other = true;
        addRow(kRows[i]);
    }
    lines.emplace_back("");
    for (const char* note : kHelpNotes)
        for (const std::string& line : WrapText(note, "")) lines.push_back(line);
    return lines;
}

}  // namespace qvsim
