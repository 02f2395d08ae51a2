#include "Session.h"

#include "Commands.h"
#include "Handset.h"
#include "Programs.h"
#include "ScriptLexer.h"

namespace qvsim {

Session::Session(std::ostream& out, SessionOptions options)
    : m_out(out), m_options(options), m_handset(std::make_unique<handset::Handset>()) {
    m_handset->SetLineSink([this](const std::string& line) { _Print(line, true); });
    if (m_options.realtime) m_handset->SetRealtime(true);
    RegisterPrograms(*m_handset);
    m_handset->RunUntilIdle();
}

Session::~Session() {
    // What the handset prints while it shuts down is not part of the run.
    m_handset->SetLineSink([](const std::string&) {});
    m_handset.reset();
}

void Session::_Print(const std::string& line, bool inExpectWindow) {
    m_out << line << '\n';
    if (m_options.interactive || m_options.realtime) m_out.flush();
    if (inExpectWindow) m_expectWindow.push_back(line);
}

void Session::Answer(const std::string& line) { _Print(line, true); }

std::vector<std::string> Session::TakeExpectWindow() {
    std::vector<std::string> window;
    window.swap(m_expectWindow);
    return window;
}

void Session::LetTimePass(uint64_t ms) {
    if (ms == 0) return;
    // That wall time has gone by already: the handset catches up with it at
    // full speed rather than spending it again.
    if (m_options.realtime) m_handset->SetRealtime(false);
    m_handset->RunFor(ms);
    if (m_options.realtime) m_handset->SetRealtime(true);
}

int Session::Run(std::istream& in) {
    StreamLineSource source(in);
    return Run(source);
}

int Session::Run(LineSource& source) {
    int status = kExitOk;
    std::string line;
    std::vector<ScriptWord> words;
    for (unsigned long lineNumber = 1;; ++lineNumber) {
        if (m_options.interactive) m_out << "qv> " << std::flush;
        const LineSource::Result read = source.NextLine(&line);
        if (read == LineSource::Result::End) {
            // Leaves the person's shell on a line of its own after end of input.
            if (m_options.interactive) m_out << '\n' << std::flush;
            break;
        }

        CommandResult result;
        std::string lexError;
        if (read == LineSource::Result::TooLong) {
            result = CommandResult::Bad("line longer than " + std::to_string(kMaxLineLength) + " bytes");
        } else if (!SplitScriptLine(line, &words, &lexError)) {
            result = CommandResult::Bad(lexError);
        } else if (words.empty()) {
            continue;
        } else {
            result = RunCommand(*this, line, words);
            m_handset->RunUntilIdle();
        }

        if (result.status == CommandStatus::Done) continue;
        if (result.status == CommandStatus::Quit) break;
        _Print("line " + std::to_string(lineNumber) + ": " + result.message, false);
        const int failure = result.status == CommandStatus::ExpectFailed ? kExitExpectFailed : kExitBadCommand;
        if (!m_options.interactive) return failure;
        if (status == kExitOk) status = failure;
    }
    return status;
}

}  // namespace qvsim
