/*
 * Reads a file into memory and turns its bytes into UTF-8 lines, and also converts UTF-8 to
 * UTF-16LE bytes. ReadWholeFile reports failures as plain text, while DecodeTextLines reports them
 * as a TextError with a line number counted from 1. The decoder picks the encoding from the
 * byte-order mark, splits first and then checks each line, so an error can name the line at fault.
 */
#include "text/TextLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/Utf.h"

namespace handset {

namespace {

// Well-formed text survives the trip to the other encoding and back unchanged;
// anything the converters had to replace does not.
bool IsWellFormedUtf8(const std::string& text) { return ToUtf8(FromUtf8(text)) == text; }
bool IsWellFormedUtf16(const std::u16string& text) { return FromUtf8(ToUtf8(text)) == text; }

// Accepts LF and CRLF ends, even mixed. A final newline adds no empty line: "a\r\n\nb\n" gives
// "a", "" and "b", and empty text gives none.
template <typename Text>
void SplitLines(const Text& text, std::vector<Text>* lines) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(static_cast<typename Text::value_type>('\n'), start);
        size_t next = end == Text::npos ? text.size() : end + 1;
        if (end == Text::npos) end = text.size();
        // Drops a single CR before the line's end; one elsewhere in the line stays.
        if (end > start && text[end - 1] == '\r') --end;
        lines->push_back(text.substr(start, end - start));
        start = next;
    }
}

}  // namespace

std::string TextError::Format(const std::string& file) const {
    return file + ":" + std::to_string(line) + ": " + message;
}

// On failure, lines may already hold some or all of the text, so callers must go by the result.
bool DecodeTextLines(const std::string& bytes, std::vector<std::string>* lines, TextError* error) {
    lines->clear();
    const auto starts = [&bytes](const char* mark) { return bytes.compare(0, std::strlen(mark), mark) == 0; };
    if (starts("\xFE\xFF")) {
        *error = {1, "UTF-16 big-endian text is not read: save it as UTF-16LE or UTF-8"};
        return false;
    }
    if (starts("\xFF\xFE")) {
        std::u16string text;
        // Starts past the mark, low byte first: 41 00 gives 0x0041. The unsigned casts keep bytes
        // from 0x80 up from sign-extending into the other half.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
        std::vector<std::u16string> wide;
        SplitLines(text, &wide);
        for (size_t i = 0; i < wide.size(); ++i) {
            if (!IsWellFormedUtf16(wide[i])) {
                *error = {i + 1, "not well-formed UTF-16 text (an unpaired surrogate)"};
                return false;
            }
            lines->push_back(ToUtf8(wide[i]));
        }
        if (bytes.size() % 2 != 0) {
            *error = {wide.empty() ? 1 : wide.size(), "UTF-16 text ends in half a character"};
            return false;
        }
        return true;
    }
    // Without a mark the text is taken as UTF-8.
    SplitLines(starts("\xEF\xBB\xBF") ? bytes.substr(3) : bytes, lines);
    for (size_t i = 0; i < lines->size(); ++i) {
        if (!IsWellFormedUtf8((*lines)[i])) {
            *error = {i + 1, "not UTF-8 text (nor UTF-16LE with its byte-order mark)"};
            return false;
        }
    }
    return true;
}

// Adds neither a byte-order mark nor a terminator: "A" becomes 41 00.
std::string Utf16LeBytes(const std::string& utf8) {
    std::string bytes;
    for (char16_t c : FromUtf8(utf8)) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error, size_t maxBytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The message is built before close runs, so close cannot change the errno it describes.
    const auto fail = [fd, error](const std::string& why) {
        ::close(fd);
        *error = why;
        return false;
    };
    struct stat info{};
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail(S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file");
    // A file of exactly maxBytes is accepted.
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::strerror(errno));
        if (got == 0) break;
        // The file may grow while it is read.
        if (content.size() + static_cast<size_t>(got) > maxBytes)
            return fail("larger than " + std::to_string(maxBytes) + " bytes");
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    *bytes = std::move(content);
    // The caller's bytes change only on success.
    return true;
}

}  // namespace handset
