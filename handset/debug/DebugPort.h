// The debug port: what NKDbgPrintfW writes, as written. Text is gathered until
// a "\r\n" ends a line; each complete line goes to the handset's output,
// converted to UTF-8 once, in a buffer the port keeps and reuses, so a trace
// line costs no allocation once the buffers have grown to a line's size.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace handset {

class DebugPort {
public:
    explicit DebugPort(std::function<void(const std::string&)> emitLine) : m_emitLine(std::move(emitLine)) {}

    void Write(std::u16string_view text);
    // Emits text still waiting for its line break (at the end of a run).
    void Flush();

private:
    void _Emit(std::u16string_view line);

    std::function<void(const std::string&)> m_emitLine;
    std::u16string m_pending;  // text after the last line break
    std::string m_line;        // the line being handed out, in UTF-8
};

}  // namespace handset
