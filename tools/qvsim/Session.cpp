#include "Session.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Commands.h"
#include "Handset.h"
#include "Programs.h"
#include "RealTimePacer.h"
#include "kernel/Calendar.h"
#include "kernel/Process.h"
#include "kernel/Scheduler.h"

namespace qvsim {

namespace {
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// How long a wait in real time sleeps between two steps of the clock.
constexpr uint64_t kRealtimeStepMs = 20;
}

bool IsExpectation(const std::vector<ScriptWord>& words) { return !words.empty() && words[0].text == "expect"; }

Session::Session(std::ostream& out, std::ostream& err, SessionOptions options)
    : m_out(out), m_err(err), m_options(std::move(options)), m_handset(std::make_unique<handset::Handset>()) {
    m_handset->SetLineSink([this](const std::string& line) {
        _Print(line, LineKind::Phone, m_options.threadTags ? _ThreadTag() : std::string());
    });
    if (m_options.schedule) m_handset->scheduler().SetSchedule(*m_options.schedule);
    RegisterPrograms(*m_handset);
    m_handset->RunUntilIdle();
}

Session::Session(std::ostream& out, SessionOptions options) : Session(out, out, std::move(options)) {}

Session::~Session() {
    // What the handset prints while it shuts down is not part of the run.
    m_handset->SetLineSink([](const std::string&) {});
    m_handset.reset();
}

std::string Session::_ThreadTag() const {
    const handset::SimThread* thread = handset::Scheduler::Current();
    if (thread == nullptr || thread->process == nullptr) return "[0.0] ";
    return "[" + std::to_string(thread->process->id) + "." + std::to_string(thread->id) + "] ";
}

void Session::_Print(const std::string& line, LineKind kind, const std::string& tag) {
    if (kind != LineKind::Narration) m_window.Add(line);
    if (kind == LineKind::Phone && m_options.eventsOnly && !line.starts_with("@ ")) return;
    const auto print = [&] {
        m_out << tag << line << '\n';
        if (m_options.interactive || m_options.realtime) m_out.flush();
    };
    if (m_printAround) {
        m_printAround(print);
    } else {
        print();
    }
}

void Session::SetPrintAround(std::function<void(const std::function<void()>&)> printAround) {
    m_printAround = std::move(printAround);
}

void Session::Answer(const std::string& line) { _Print(line, LineKind::Answer); }

void Session::Narrate(const std::string& text) { _Print("# " + text, LineKind::Narration); }

void Session::_Wait(uint64_t ms) {
    if (!m_options.realtime) {
        m_handset->RunFor(ms);
        return;
    }
    // With the wall clock: in small steps, never ahead of real time.
    RealTimePacer pacer;
    for (uint64_t ran = 0; ran < ms;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kRealtimeStepMs, ms - ran)));
        const uint64_t step = std::min(pacer.Take(), ms - ran);
        m_handset->RunFor(step);
        ran += step;
    }
}

bool Session::WaitFor(uint64_t ms) {
    if (!m_options.takeInterrupt) {
        _Wait(ms);
        return true;
    }
    // In slices, so that a press is seen soon: an hour of the phone's time
    // runs in a moment at full speed, a tenth of a second on the wall clock.
    const uint64_t slice = m_options.realtime ? 100 : static_cast<uint64_t>(handset::kMsPerHour);
    while (ms > 0) {
        if (m_options.takeInterrupt()) return false;
        const uint64_t step = ms < slice ? ms : slice;
        _Wait(step);
        ms -= step;
    }
    return true;
}

void Session::LetTimePass(uint64_t ms) {
    if (ms == 0) return;
    // That wall time has gone by already: the handset catches up with it at
    // full speed rather than spending it again.
    m_handset->RunFor(ms);
    if (m_options.afterStep) m_options.afterStep();
}

void Session::_ReportFailure(unsigned long lineNumber, const CommandResult& result) {
    // What the phone printed before the failure reaches a terminal first.
    m_out.flush();
    m_err << m_options.scriptName << ':' << lineNumber << ": " << result.message << '\n';
    if (result.status == CommandStatus::ExpectFailed)
        for (const std::string& line : m_window.Describe()) m_err << line << '\n';
    m_err.flush();
}

LineSource::Result Session::_NextLine(LineSource& source, std::string* line) {
    if (m_readAhead.empty()) return source.NextLine(line);
    ReadLine next = std::move(m_readAhead.front());
    m_readAhead.pop_front();
    line->swap(next.text);
    return next.read;
}

bool Session::_ExpectationFollows(LineSource& source) {
    std::vector<ScriptWord> words;
    std::string error;
    for (size_t i = 0;; ++i) {
        if (i == m_readAhead.size()) {
            ReadLine next;
            next.read = source.NextLine(&next.text);
            m_readAhead.push_back(std::move(next));
        }
        const ReadLine& ahead = m_readAhead[i];
        if (ahead.read != LineSource::Result::Line) return false;
        if (!SplitScriptLine(ahead.text, &words, &error)) return false;
        if (!words.empty()) return IsExpectation(words);
    }
}

int Session::Run(std::istream& in) {
    // A new stream: what was read ahead of an earlier run that stopped at a
    // failure belongs to that run's source, not to this one.
    m_readAhead.clear();
    StreamLineSource source(in);
    return Run(source);
}

int Session::Run(LineSource& source, unsigned long firstLine) {
    // At a prompt nobody has typed the next line yet; from a file it is
    // there to be read.
    const bool lookAhead = source.CanLookAhead() && !m_options.interactive;
    int status = kExitOk;
    std::string line;
    std::vector<ScriptWord> words;
    for (unsigned long lineNumber = firstLine;; ++lineNumber) {
        if (m_options.interactive && !source.ShowsPrompt()) m_out << "qv> " << std::flush;
        const LineSource::Result read = _NextLine(source, &line);
        if (read != LineSource::Result::End) m_linesRead = lineNumber;
        if (read == LineSource::Result::End) {
            // Leaves the person's shell on a line of its own after end of input.
            if (m_options.interactive) m_out << '\n' << std::flush;
            break;
        }

        // Editors that save UTF-8 with a byte-order mark are welcome; UTF-16 is named as such.
        if (lineNumber == 1 && line.starts_with(kUtf8ByteOrderMark)) line.erase(0, kUtf8ByteOrderMark.size());
        CommandResult result;
        std::string lexError;
        if (read == LineSource::Result::TooLong) {
            result = CommandResult::Bad("line longer than " + std::to_string(kMaxLineLength) + " bytes");
        } else if (lineNumber == 1 && (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF"))) {
            result = CommandResult::Bad("the script is UTF-16; qvsim reads UTF-8");
        } else if (!SplitScriptLine(line, &words, &lexError)) {
            result = CommandResult::Bad(lexError);
        } else if (!words.empty()) {
            if (!IsExpectation(words)) m_window.Open(lineNumber, !lookAhead || _ExpectationFollows(source));
            if (m_options.echo) _Print("+ " + RawTextFrom(line, words, 0), LineKind::Narration);
            result = RunCommand(*this, line, words);
            m_handset->RunUntilIdle();
            if (m_options.afterStep) m_options.afterStep();
        }
        const bool failed = result.status != CommandStatus::Done && result.status != CommandStatus::Quit;
        if (failed) _ReportFailure(lineNumber, result);
        source.LineDone(result);

        if (result.status == CommandStatus::Done) {
            if (m_options.summary && IsExpectation(words))
                m_expectationsMet.push_back("line " + std::to_string(lineNumber) + ": " + RawTextFrom(line, words, 0));
            continue;
        }
        if (result.status == CommandStatus::Quit) break;
        const int failure = result.status == CommandStatus::BadCommand ? kExitBadCommand : kExitExpectFailed;
        if (status == kExitOk) status = failure;
        if (!m_options.interactive) break;
    }
    if (m_options.summary) _PrintSummary();
    return status;
}

void Session::_PrintSummary() {
    const size_t met = m_expectationsMet.size();
    Narrate(std::to_string(met) + (met == 1 ? " expectation" : " expectations") + " met" + (met ? ":" : ""));
    for (const std::string& line : m_expectationsMet) Narrate("  " + line);
}

}  // namespace qvsim
