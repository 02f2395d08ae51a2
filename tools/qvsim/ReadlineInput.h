// The prompt of qvsim at a terminal, on GNU readline: line editing, a
// history kept across sessions in ~/.qvsim_history, completion of command
// names, sub-commands, keywords, the Clock's value names and file names
// (CompletionsFor), and a hint at the start. Ctrl-C drops the line being typed, or stops a
// command's wait (Session asks TakeInterrupt); Ctrl-D on an
// empty line ends the input. With --realtime the handset's clock runs on
// while the person types (as RealtimeInput.h does for a pipe), and what the
// phone prints meanwhile appears above the prompt, the typed line redrawn
// below it (PrintAbove, which the Session calls for every line it prints).
//
// A block pasted at the prompt (bracketed paste hands it over as one line
// with its line breaks) runs line by line, as if each line had been typed.
//
// Only main makes one, when standard input is a terminal; readline keeps its
// state in globals, so at most one exists at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "LineSource.h"

namespace qvsim {

class ReadlineInput : public LineSource {
public:
    // letTimePass: null unless the clock runs while the person types.
    ReadlineInput(std::string prompt, std::function<void(uint64_t)> letTimePass);
    ~ReadlineInput() override;
    ReadlineInput(const ReadlineInput&) = delete;
    ReadlineInput& operator=(const ReadlineInput&) = delete;

    // Host file names complete inside folder (--files DIR), where reg export
    // and reg import look for them; unset, from the current directory.
    void SetFileFolder(std::string folder) { m_fileFolder = std::move(folder); }

    Result NextLine(std::string* line) override;
    bool ShowsPrompt() const override { return true; }

    // Runs print, which writes whole lines to standard output, so that they
    // appear above the prompt while a line is being typed.
    void PrintAbove(const std::function<void()>& print);

    // Where the history is kept: $HOME/.qvsim_history, or "" without a home.
    static std::string HistoryPath();
    // True once, for a Ctrl-C pressed since the last call (or since the
    // prompt last dropped a line for one).
    static bool TakeInterrupt();

private:
    static void _OnLine(char* line);
    static char** _Complete(const char* text, int start, int end);
    // readline's own file-name completion run in the active input's
    // folder: the names it finds, without the folder.
    static char* _NextFileInFolder(const char* text, int state);
    void _DropTypedLine();
    // Reads at the prompt until a line is accepted (into m_pasted) or the input ends.
    void _ReadLine();

    std::string m_prompt;
    std::function<void(uint64_t)> m_letTimePass;
    std::string m_historyPath;
    std::string m_fileFolder;
    bool m_reading = false;
    bool m_terminalPrepared = false;  // readline's terminal settings hold until the session ends
    bool m_ended = false;
    std::deque<std::string> m_pasted;  // the lines of a pasted block still to run
};

}  // namespace qvsim
