// Where a Session reads its script from, one line at a time: a stream
// (a script file, a pipe, a test's string) here, or the terminal with the
// handset's clock running beside it (RealtimeInput.h). Lines are bounded:
// a longer one is reported as such and skipped, never kept whole.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace qvsim {

struct CommandResult;

constexpr size_t kMaxLineLength = 65536;

class LineSource {
public:
    enum class Result {
        Line,     // *line holds the next line, without its line break
        TooLong,  // the next line was longer than kMaxLineLength bytes and is skipped
        End,      // no more input
    };
    virtual ~LineSource() = default;
    virtual Result NextLine(std::string* line) = 0;
    // True when reading ahead costs nothing but the read: the lines are all
    // there already (a file, a pipe, a string), no clock runs while reading
    // and nobody waits for a prompt. The Session then reads ahead to see
    // whether an expectation follows a command.
    virtual bool CanLookAhead() const { return false; }
    // True when the source shows its own prompt (readline); the Session
    // then prints none.
    virtual bool ShowsPrompt() const { return false; }
    // What the line NextLine gave last came to, once it has run, the
    // handset is idle again and a failure has been reported; a source that
    // answers someone for each line (the page of qvsim --serve) hands it on.
    // Blank lines come to Done.
    virtual void LineDone(const CommandResult&) {}
};

// Lines of a std::istream. "\r\n" ends a line as "\n" does; a last line
// without a line break still counts. linesAllThere: the stream is a file or
// a string, not a pipe or terminal whose writer may wait for an answer.
class StreamLineSource : public LineSource {
public:
    explicit StreamLineSource(std::istream& in, bool linesAllThere = true)
        : m_in(in), m_linesAllThere(linesAllThere) {}
    Result NextLine(std::string* line) override;
    bool CanLookAhead() const override { return m_linesAllThere; }

private:
    std::istream& m_in;
    bool m_linesAllThere;
};

// Collects bytes into lines for sources that read in blocks; shared by the
// sources so that both end and bound lines the same way.
class LineAssembler {
public:
    // Adds one byte; true when it completed a line, which Take then returns.
    bool Add(char c);
    LineSource::Result Take(std::string* line);
    // At end of input: true when an unfinished last line is waiting for Take.
    bool Finish();

private:
    std::string m_line;
    bool m_tooLong = false;
    bool m_pending = false;
};

}  // namespace qvsim
