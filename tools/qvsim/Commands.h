// The command table of qvsim: every command's name, argument synopsis, one
// line of help and handler, in one place (Commands.cpp). The Session hands
// each split script line to RunCommand; `help` prints HelpLines().
//
// Adding a command: write a handler with the CommandHandler signature
// (declared in CommandHandlers.h, defined beside its kin), then add one row.
// A row with a sub-table instead of a handler takes its second word as the
// name of a sub-command (as `reg set`), looked up the same way.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ScriptLexer.h"

namespace qvsim {

class Session;

// The arguments of one command: the words after its name (and sub-command
// name), and the text they were written as.
struct CommandArgs {
    std::vector<ScriptWord> words;
    std::string rawText;  // see RawTextFrom

    size_t size() const { return words.size(); }
    const std::string& operator[](size_t i) const { return words[i].text; }
};

enum class CommandStatus {
    Done,          // ran; the script goes on
    Quit,          // `quit`: the run ends
    ExpectFailed,  // an `expect` was not met (message: its report)
    WrongState,    // a valid command, but the phone is not as it assumed (message: what is there instead)
    BadCommand,    // bad command or argument (message: what is wrong)
};

// What running one command came to; the Session turns it into the report
// line and the exit status.
struct CommandResult {
    CommandStatus status = CommandStatus::Done;
    std::string message;

    static CommandResult Done() { return {}; }
    static CommandResult Quit() { return {CommandStatus::Quit, std::string()}; }
    static CommandResult Bad(std::string message) { return {CommandStatus::BadCommand, std::move(message)}; }
    static CommandResult ExpectFailed(std::string message) {
        return {CommandStatus::ExpectFailed, std::move(message)};
    }
    static CommandResult WrongState(std::string message) { return {CommandStatus::WrongState, std::move(message)}; }
};

typedef CommandResult (*CommandHandler)(Session& session, const CommandArgs& args);

constexpr size_t kAnyArgCount = static_cast<size_t>(-1);

// One command (or sub-command) of the table. The dispatcher checks the
// number of arguments against minArgs..maxArgs before the handler runs.
struct CommandRow {
    const char* name;
    const char* synopsis;  // the arguments as help shows them; "" for none
    const char* help;      // one line
    size_t minArgs;
    size_t maxArgs;  // kAnyArgCount: no limit
    CommandHandler handler;                 // null when the row has sub-commands
    std::span<const CommandRow> subTable;  // empty when the row has a handler
};

// Looks words[0] (and, for a row with a sub-table, words[1]) up, checks the
// number of arguments against the row and runs its handler. line is the
// text the words were split from. words must not be empty.
CommandResult RunCommand(Session& session, std::string_view line, const std::vector<ScriptWord>& words);

// What `help` prints: every command and sub-command with its synopsis and
// help, grouped by topic, then notes on the argument forms and the clock's
// starting point; no line is wider than kHelpColumns.
std::vector<std::string> HelpLines();
constexpr size_t kHelpColumns = 80;

// What `help COMMAND [SUB]` prints: the usage, help line and examples of
// that command (of each sub-command, or of the one named). False, with
// *error, for a name the table does not have.
bool TopicHelpLines(const std::vector<std::string>& topic, std::vector<std::string>* lines, std::string* error);

// What the prompt offers to complete the word after the words before it:
// command names first, then a command's sub-commands, the keywords its
// synopsis spells out (on|off, until, delete...), the Clock's value names
// ("Hour=") after alarm and mday NAME, the topics after help. *fileName is
// set, and nothing offered, where the word is a host FILE.
std::vector<std::string> CompletionsFor(const std::vector<std::string>& before, bool* fileName);

// The names of the commands, in table order (for completion at the prompt).
std::vector<std::string> CommandNames();

}  // namespace qvsim
