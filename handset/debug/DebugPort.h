// The debug port: what NKDbgPrintfW writes, as written. Text is gathered until
// a "\r\n" ends a line; each complete line goes to the handset's output in
// UTF-8. Text is converted as it arrives, straight into a buffer the port
// keeps and reuses, and NKDbgPrintfW fills its format into that buffer
// itself wherever it holds only text and "%s" (the seam's printf does the
// rest), so a trace line is read once and costs no allocation once the
// buffers have grown to a line's size.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace handset {

class DebugPort {
public:
    // Characters one NKDbgPrintfW call can write, its terminating NUL included.
    static constexpr size_t kCallChars = 2048;

    explicit DebugPort(std::function<void(const std::string&)> emitLine) : m_emitLine(std::move(emitLine)) {}

    void Write(std::u16string_view text);
    // What NKDbgPrintfW writes: the format filled in as the seam's printf
    // does, cut at kCallChars - 1 characters.
    void Print(const char16_t* format, va_list args);
    // Emits text still waiting for its line break (at the end of a run).
    void Flush();

private:
    // Makes room for `units` more UTF-16 units at the end of the line (three
    // bytes each at most); returns where the line ends.
    char* _Reserve(size_t units);
    // Appends one unit the ASCII loop does not take: it may end the line
    // ("\r\n"), be half of a surrogate pair or lie beyond U+007F.
    void _PutUnit(char16_t unit);
    // How text is read: through its length, up to its NUL, or as a format
    // (up to its NUL or its first '%').
    enum class Reading { Counted, Terminated, Format };
    // Appends text, at most *budget units, which it counts down; returns
    // where it stopped.
    template <Reading kReading>
    const char16_t* _Put(const char16_t* text, size_t* budget);

    std::function<void(const std::string&)> m_emitLine;
    std::vector<char> m_pending;  // the line so far in UTF-8 (m_length bytes of it)
    size_t m_length = 0;
    char16_t m_high = 0;  // a high surrogate waiting for the unit after it
    std::string m_line;   // the line being handed out
};

}  // namespace handset
