#include "ReadlineInput.h"

#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <readline/history.h>
#include <readline/readline.h>

#include "Commands.h"
#include "RealTimePacer.h"
#include "ScriptLexer.h"

namespace qvsim {

namespace {

constexpr int kPollMs = 50;
constexpr int kHistoryLines = 1000;

ReadlineInput* g_active = nullptr;
volatile std::sig_atomic_t g_interrupted = 0;
struct sigaction g_previousInterrupt;

void OnInterrupt(int) { g_interrupted = 1; }

// Once readline has set the terminal up, it stays so until the session ends:
// keys typed while a command runs (Ctrl-D too) wait for the next prompt as
// bytes, instead of meeting the terminal's own line editing in between.
void KeepTerminalPrepared(int) {}
void KeepTerminalPreparedToo() {}

// The words readline offers for the word being completed (CompletionsFor).
std::vector<std::string> g_candidates;
size_t g_nextCandidate = 0;

char* NextCandidate(const char* text, int state) {
    if (state == 0) g_nextCandidate = 0;
    const std::string_view prefix(text);
    while (g_nextCandidate < g_candidates.size()) {
        const std::string& candidate = g_candidates[g_nextCandidate++];
        if (candidate.starts_with(prefix)) return strdup(candidate.c_str());
    }
    return nullptr;
}

}  // namespace

char* ReadlineInput::_NextFileInFolder(const char* text, int state) {
    const std::string& folder = g_active->m_fileFolder;
    char* found = rl_filename_completion_function((folder + "/" + text).c_str(), state);
    if (!found) return nullptr;
    const std::string name(found + std::min(std::strlen(found), folder.size() + 1));
    std::free(found);
    return strdup(name.c_str());
}

bool ReadlineInput::TakeInterrupt() {
    if (!g_interrupted) return false;
    g_interrupted = 0;
    return true;
}

std::string ReadlineInput::HistoryPath() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home) return "";
    return std::string(home) + "/.qvsim_history";
}

ReadlineInput::ReadlineInput(std::string prompt, std::function<void(uint64_t)> letTimePass)
    : m_prompt(std::move(prompt)), m_letTimePass(std::move(letTimePass)), m_historyPath(HistoryPath()) {
    g_active = this;
    rl_readline_name = "qvsim";
    // qvsim handles Ctrl-C itself: it drops the typed line, not the program.
    rl_catch_signals = 0;
    rl_attempted_completion_function = _Complete;
    struct sigaction interrupt{};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = 0;  // no SA_RESTART: poll returns at once
    sigaction(SIGINT, &interrupt, &g_previousInterrupt);
    using_history();
    stifle_history(kHistoryLines);
    if (!m_historyPath.empty() && read_history(m_historyPath.c_str()) != 0) write_history(m_historyPath.c_str());
}

ReadlineInput::~ReadlineInput() {
    if (m_reading) rl_callback_handler_remove();
    if (m_terminalPrepared) {
        rl_prep_term_function = rl_prep_terminal;
        rl_deprep_term_function = rl_deprep_terminal;
        rl_deprep_terminal();
    }
    if (!m_historyPath.empty()) history_truncate_file(m_historyPath.c_str(), kHistoryLines);
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    g_active = nullptr;
}

void ReadlineInput::_OnLine(char* line) {
    ReadlineInput& self = *g_active;
    // Removed at once, so that readline shows no prompt until the line has run.
    rl_callback_handler_remove();
    self.m_reading = false;
    if (!line) {
        self.m_ended = true;
        return;
    }
    // A pasted block comes as one line holding its line breaks; each of its
    // lines runs, and is remembered, as a typed one would be. A break at the
    // end of the block adds no empty line.
    const std::string_view text(line);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find_first_of("\r\n", start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        const bool last = end == std::string_view::npos;
        if (!(last && piece.empty() && start > 0)) {
            self.m_pasted.emplace_back(piece);
            if (!piece.empty()) {
                add_history(self.m_pasted.back().c_str());
                if (!self.m_historyPath.empty()) append_history(1, self.m_historyPath.c_str());
            }
        }
        if (last) break;
        // "\r\n" is one break.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::free(line);
}

char** ReadlineInput::_Complete(const char* text, int start, int) {
    // The words before the one being completed, as the lexer splits them
    // (a line it cannot split yet, say an open quote, completes nothing).
    std::vector<ScriptWord> words;
    std::string error;
    if (!SplitScriptLine(std::string(rl_line_buffer, static_cast<size_t>(start)), &words, &error)) {
        rl_attempted_completion_over = 1;
        return nullptr;
    }
    std::vector<std::string> before;
    for (const ScriptWord& word : words) before.push_back(word.text);
    bool fileName = false;
    g_candidates = CompletionsFor(before, &fileName);
    // A host file: readline's own completion of file names, in the folder
    // the files are confined to when there is one.
    if (fileName) {
        if (g_active->m_fileFolder.empty()) return nullptr;
        rl_attempted_completion_over = 1;
        return rl_completion_matches(text, _NextFileInFolder);
    }
    rl_attempted_completion_over = 1;
    char** matches = rl_completion_matches(text, NextCandidate);
    // "Hour=" goes on with its value, not a space.
    if (matches && std::string_view(matches[0]).ends_with('=')) rl_completion_suppress_append = 1;
    return matches;
}

void ReadlineInput::_DropTypedLine() {
    rl_free_line_state();
    rl_callback_sigcleanup();
    rl_replace_line("", 0);
    rl_point = rl_end = 0;
    std::fputs("^C", rl_outstream ? rl_outstream : stdout);
    rl_crlf();
    rl_on_new_line();
    rl_redisplay();
}

void ReadlineInput::PrintAbove(const std::function<void()>& print) {
    if (!m_reading) {
        print();
        return;
    }
    rl_clear_visible_line();
    print();
    std::fflush(stdout);
    rl_forced_update_display();
}

LineSource::Result ReadlineInput::NextLine(std::string* line) {
    if (m_pasted.empty()) _ReadLine();
    if (m_pasted.empty()) return Result::End;
    std::string next = std::move(m_pasted.front());
    m_pasted.pop_front();
    if (next.size() > kMaxLineLength) {
        line->clear();
        return Result::TooLong;
    }
    line->swap(next);
    return Result::Line;
}

void ReadlineInput::_ReadLine() {
    m_ended = false;
    g_interrupted = 0;
    rl_callback_handler_install(m_prompt.c_str(), _OnLine);
    m_reading = true;
    if (!m_terminalPrepared) {
        m_terminalPrepared = true;
        rl_prep_term_function = KeepTerminalPrepared;
        rl_deprep_term_function = KeepTerminalPreparedToo;
    }
    RealTimePacer pacer;
    while (m_pasted.empty() && !m_ended) {
        if (g_interrupted) {
            g_interrupted = 0;
            _DropTypedLine();
        }
        pollfd wanted{};
        wanted.fd = STDIN_FILENO;
        wanted.events = POLLIN;
        const int ready = poll(&wanted, 1, m_letTimePass ? kPollMs : -1);
        if (m_letTimePass) {
            // Counted before the call: the wall time spent inside it is owed next round.
            if (const uint64_t ms = pacer.Take()) m_letTimePass(ms);
        }
        if (ready > 0 && (wanted.revents & (POLLIN | POLLHUP | POLLERR))) rl_callback_read_char();
    }
    if (m_reading) {
        rl_callback_handler_remove();
        m_reading = false;
    }
}

}  // namespace qvsim
