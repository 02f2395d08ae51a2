/*
 * Splits script text into commands and builds the texts of qvsim expectations. ReadScript cuts the
 * text with SplitLines and each line with SplitWords, and ties a marker line to the command that
 * follows it; Quoted writes the escaped quotes that SplitWords reads back.
 */
#include "ScriptText.h"

#include <cstdio>
#include <cstdlib>

#include "CivilTime.h"
#include "StepMarker.h"

namespace qvsimcheck {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts, while a newline at the very end adds no
        // empty line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                word += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        // Only a # at the start of a word opens a comment: a#b stays one word.
        if (c == '#' && !inWord) break;
        // Set before the quote is looked at, so that "" yields an empty word and is not lost.
        inWord = true;
        if (c == '"')
            quoted = true;
        else
            word += c;
    }
    if (inWord) words.push_back(word);
    return words;
}

std::vector<ScriptCommand> ReadScript(const std::string& text) {
    std::vector<ScriptCommand> commands;
    const std::vector<std::string> lines = SplitLines(text);
    long pendingMarker = -1;
    const std::string markerSet = kMarkerSetPrefix;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(markerSet, 0) == 0) {
            pendingMarker = std::strtol(line.c_str() + markerSet.size(), nullptr, 10);
            continue;
        }
        if (line == kMarkerShow) continue;
        ScriptCommand command;
        command.words = SplitWords(line);
        // Blank and comment lines leave the pending marker for the next real command.
        if (command.words.empty()) continue;
        // Counts from 1 over all lines, the marker lines included.
        command.lineNumber = static_cast<int>(i + 1);
        command.text = line;
        command.marker = pendingMarker;
        pendingMarker = -1;
        commands.push_back(std::move(command));
    }
    return commands;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// For timer 7 without a due time this gives no "\"AppArgTimer:7\""; with one, the stamp, program
// and argument are quoted together, their inner quotes escaped, and read back as a single word.
std::string TimerExpectation(const std::optional<int64_t>& due, uint32_t timer) {
    const std::string args = "\"AppArgTimer:" + std::to_string(timer) + "\"";
    if (!due) return "no " + Quoted(args);
    return Quoted("time " + FormatStamp(*due) + " \"\\Windows\\Quorvale.exe\" " + args);
}

}  // namespace qvsimcheck
