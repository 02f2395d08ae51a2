/*
 * Bytes pass one at a time from the stream's buffer to a LineAssembler, whose Add says when a line
 * break has arrived; Take then hands the line over and resets the state for the next one.
 */
#include "LineSource.h"

namespace qvsim {

bool LineAssembler::Add(char c) {
    if (c == '\n') {
        m_pending = true;
        return true;
    }
    // The rest of an overlong line is dropped here until its line break, so it still yields
    // exactly one TooLong result.
    if (m_tooLong) return false;
    if (m_line.size() == kMaxLineLength) {
        m_tooLong = true;
        m_line.clear();
        return false;
    }
    m_line += c;
    return false;
}

bool LineAssembler::Finish() {
    // An overlong line has had its text cleared, so the flag has to count as well as the bytes.
    if (!m_line.empty() || m_tooLong) m_pending = true;
    return m_pending;
}

LineSource::Result LineAssembler::Take(std::string* line) {
    const bool tooLong = m_tooLong;
    if (!tooLong && !m_line.empty() && m_line.back() == '\r') m_line.pop_back();
    line->swap(m_line);
    m_line.clear();
    m_tooLong = false;
    m_pending = false;
    if (tooLong) {
        line->clear();
        return LineSource::Result::TooLong;
    }
    return LineSource::Result::Line;
}

LineSource::Result StreamLineSource::NextLine(std::string* line) {
    LineAssembler assembler;
    std::streambuf* buffer = m_in.rdbuf();
    if (!buffer) return Result::End;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            m_in.setstate(std::ios::eofbit);
            return assembler.Finish() ? assembler.Take(line) : Result::End;
        }
        if (assembler.Add(static_cast<char>(c))) return assembler.Take(line);
    }
}

}  // namespace qvsim
