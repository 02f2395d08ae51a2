// Text files read line by line, for the readers of files a person may have
// written or edited (registry export files, the saved handset state): the
// bytes are decoded (UTF-16LE after its byte-order mark, as the registry
// editor writes, or UTF-8 with or without one) and split into lines, and a
// line that is not well-formed text is reported by its number rather than
// read with replacement characters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace handset {

// A line that could not be read: its number (from 1) and what is wrong with it.
struct TextError {
    size_t line = 0;
    std::string message;

    // "FILE:LINE: message".
    std::string Format(const std::string& file) const;
};

// The lines as UTF-8, without their line breaks (LF or CR LF; a last line
// without a break counts, an empty remainder after the last break does not).
bool DecodeTextLines(const std::string& bytes, std::vector<std::string>* lines, TextError* error);

// UTF-16LE bytes of the UTF-8 text.
std::string Utf16LeBytes(const std::string& utf8);

// Largest file ReadWholeFile reads unless told otherwise, in bytes.
constexpr size_t kMaxReadFileBytes = 64u << 20;

// Reads a whole regular file of at most maxBytes; false with *error (the
// system's reason, or that it is not a regular file or is too large) when it
// cannot. A device, a pipe or a folder is refused without being read, so a
// FIFO nobody writes cannot hang the reader.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error,
                   size_t maxBytes = kMaxReadFileBytes);

}  // namespace handset
