// The debug port: what NKDbgPrintfW writes, as written. Text is gathered until
// a "\r\n" ends a line; each complete line goes to the handset's output.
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
    std::function<void(const std::string&)> m_emitLine;
    std::u16string m_pending;
};

}  // namespace handset
