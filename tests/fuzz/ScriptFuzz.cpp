// Fuzz target "script": qvsim's script reader. Every line goes through the
// lexer (and the raw text of every tail of its words), every word through
// each argument parser, and then the whole input is played line by line
// through a Session, so the command table and the handlers meet any words at
// all, on a handset that runs the service. A bad line is reported and the
// next one runs. Time is bounded here so one input stays short: a wait of
// more than a day or until a moment is left out, and so is a clock set more
// than a year away from 2026, since the service then gives every notice in
// between, one after another, as it should.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Parse.h"
#include "ScriptLexer.h"
#include "Session.h"

namespace {

constexpr size_t kMaxLines = 48;
constexpr uint64_t kMaxWaitMs = 24ull * 3600 * 1000;

void Check(bool ok) {
    if (!ok) std::abort();
}

void ParseEveryWay(const std::string& word) {
    qvsim::ScriptDate date;
    qvsim::ScriptTime time;
    uint64_t ms = 0;
    int zone = 0;
    uint32_t number = 0;
    std::vector<uint8_t> bytes;
    std::string error;
    // Each parser either accepts or says why not.
    Check(qvsim::ParseDate(word, &date, &error) || !error.empty());
    error.clear();
    Check(qvsim::ParseTime(word, &time, &error) || !error.empty());
    error.clear();
    Check(qvsim::ParseDuration(word, &ms, &error) || !error.empty());
    error.clear();
    Check(qvsim::ParseZone(word, &zone, &error) || !error.empty());
    error.clear();
    Check(qvsim::ParseNumber(word, &number, &error) || !error.empty());
    error.clear();
    Check(qvsim::ParseHexBytes(word, &bytes, &error) || !error.empty());
    qvsim::ParseHexBytes(word, &bytes, nullptr);  // no error text wanted
}

// True when the line may be played: not a long wait, not a clock set far away.
bool Playable(const std::vector<qvsim::ScriptWord>& words) {
    if (words.empty()) return true;
    if (words[0].text == "time" || words[0].text == "settime") {
        qvsim::ScriptDate date;
        return words.size() < 2 || !qvsim::ParseDate(words[1].text, &date, nullptr) ||
               (date.year >= 2025 && date.year <= 2027);
    }
    if (words[0].text != "wait") return true;
    if (words.size() != 2) return false;
    uint64_t ms = 0;
    return !qvsim::ParseDuration(words[1].text, &ms, nullptr) || ms <= kMaxWaitMs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> playable;
    std::istringstream lines(input);
    std::string line;
    while (std::getline(lines, line) && playable.size() < kMaxLines) {
        std::vector<qvsim::ScriptWord> words;
        std::string error;
        if (!qvsim::SplitScriptLine(line, &words, &error)) {
            Check(!error.empty());
            continue;
        }
        for (size_t i = 0; i <= words.size(); ++i) {
            const std::string raw = qvsim::RawTextFrom(line, words, i);
            Check(raw.size() <= line.size());
        }
        for (const qvsim::ScriptWord& word : words) {
            Check(word.begin <= word.end && word.end <= line.size());
            ParseEveryWay(word.text);
        }
        if (Playable(words)) playable.push_back(line);
    }

    std::ostringstream out;
    qvsim::Session session(out);
    for (const std::string& text : playable) {
        std::istringstream one(text);
        const int status = session.Run(one);
        Check(status == qvsim::kExitOk || status == qvsim::kExitExpectFailed || status == qvsim::kExitBadCommand);
    }
    return 0;
}
