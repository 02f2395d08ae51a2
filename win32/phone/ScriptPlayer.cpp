// `QvPhone.exe play SCRIPT`: a qvsim script played against Quorvale.exe under
// Wine, in real time. Every line the service and the phone print passes
// through one pipe this player reads, so an expectation can wait for its line
// (a real clock cannot be run ahead to the moment a line is due): `expect
// TEXT` waits until a line printed since the last other command began holds
// TEXT. Commands: say, time, settime, setzone, alarm, mday, boot, start, wait,
// wait until, softkey, close, notifications, bubbles, expect, expect no, quit. When the
// script ends, the player waits until the phone has been quiet for a moment.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Parse.h"
#include "PhoneClock.h"
#include "PhoneDriver.h"
#include "ScriptClock.h"
#include "PhonePrograms.h"
#include "ScriptLexer.h"
#include "ShellBubbles.h"
#include "UserNotifications.h"
#include "text/Utf.h"

namespace phone {

namespace {

// The limit is generous because a line may be the result of several processes working in real
// time. An expectation that is met returns as soon as its line arrives, so only a missing line
// costs the full 30 seconds.
constexpr auto kExpectPatience = std::chrono::seconds(30);
constexpr auto kQuietEnd = std::chrono::milliseconds(1500);

// Standard output taken over by a pipe: the player's children inherit it, a
// thread copies each line on to the real standard output and keeps it.
class CCapturedOutput {
public:
    CCapturedOutput() {
        // The real output handle has to be fetched before SetStdHandle below replaces it, since
        // the pump copies to it.
        m_hOut = GetStdHandle(STD_OUTPUT_HANDLE);
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        CreatePipe(&m_hRead, &m_hWrite, &sa, 0);
        // The security attributes make both pipe ends inheritable. Children need just the write
        // end, so the read end is taken out of inheritance again.
        SetHandleInformation(m_hRead, HANDLE_FLAG_INHERIT, 0);
        SetStdHandle(STD_OUTPUT_HANDLE, m_hWrite);
        std::thread([this] { _Pump(); }).detach();
    }

    // A line of the player's own (narration, an answer), in order with the phone's.
    void Answer(const std::string& line) {
        // The text goes into the pipe and not straight to the real output, so it is kept in
        // m_lines too and a later `expect` can match it.
        const std::string text = line + "\n";
        DWORD written = 0;
        WriteFile(m_hWrite, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

    // The index the next kept line will get. Lines are appended and not removed, so a mark stays
    // valid for as long as this object does.
    size_t Mark() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_lines.size();
    }

    // Waits (up to patience) for a line from index `from` on that holds text.
    bool WaitForText(size_t from, const std::string& text, std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> hold(m_mutex);
        // The predicate is tested before any waiting, so a line that has already come returns at
        // once and a patience of 0 is a single look. The lock is released while waiting, which
        // lets the pump append.
        return m_changed.wait_for(hold, patience, [&] {
            for (size_t i = from; i < m_lines.size(); ++i)
                if (m_lines[i].find(text) != std::string::npos) return true;
            return false;
        });
    }

    // Waits until no line has come for `quiet` (at most ten times that long).
    void WaitQuiet(std::chrono::milliseconds quiet) {
        std::unique_lock<std::mutex> hold(m_mutex);
        const auto giveUp = std::chrono::steady_clock::now() + 10 * quiet;
        // Quiet is measured from this call, not from the last line. With `quiet` at 500 ms, a line
        // after 300 ms starts a new 500 ms wait, while none by 500 ms ends it. Steady output stops
        // the loop once 5 seconds have passed.
        size_t seen = m_lines.size();
        while (std::chrono::steady_clock::now() < giveUp) {
            if (!m_changed.wait_for(hold, quiet, [&] { return m_lines.size() != seen; })) return;
            seen = m_lines.size();
        }
    }

private:
    // Reads arrive in chunks that need not end at a line break, so the unfinished tail stays in
    // `pending`. Reading "ab\ncd" keeps the line "ab" and holds "cd" until its newline comes. The
    // real output gets the bytes at once, but an expectation sees whole lines only.
    void _Pump() {
        std::string pending;
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(m_hRead, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            DWORD written = 0;
            WriteFile(m_hOut, buffer, read, &written, nullptr);
            pending.append(buffer, read);
            size_t end;
            // Taken after the blocking read and the copy, so Mark and the waiters are not held up
            // while the pipe is idle.
            std::lock_guard<std::mutex> hold(m_mutex);
            while ((end = pending.find('\n')) != std::string::npos) {
                m_lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            m_changed.notify_all();
        }
    }

    HANDLE m_hOut = nullptr, m_hRead = nullptr, m_hWrite = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

// Thrown to end the script; `status` becomes PlayScript's result. Status 2 is used for a line that
// cannot be carried out as written or a Clock key that cannot be opened, and 1 for a step that did
// not succeed, such as an unmet expectation or a missing window.
struct Failure {
    int status;
    std::string message;
};

using Words = std::vector<qvsim::ScriptWord>;

// Reads the phone's clock again every 20 ms instead of sleeping for a computed span, so the wait
// ends by that clock. A target already reached returns at once.
void WaitUntilClock(int64_t target) {
    while (bridge::LocalNowMs() < target) Sleep(20);
}

// The moment `wait until [DATE] TIME` names, as qvsim takes it.
int64_t NextOccurrence(const Words& words) {
    // The words "wait" and "until" are not counted, so `wait until TIME` gives 1 and a date makes
    // it 2. The caller has checked that there are at least two words; with fewer the subtraction
    // would wrap.
    const size_t given = words.size() - 2;
    if (given != 1 && given != 2) throw Failure{2, "usage: wait until [DATE] TIME"};
    int64_t when = 0;
    std::string error;
    if (!qvsim::ParseWaitUntil(given == 2 ? words[2].text : "", words.back().text, bridge::LocalNowMs(), &when,
                               &error))
        throw Failure{2, error};
    return when;
}

LONG BumpChanged(HKEY root) {
    DWORD changed = 0, size = sizeof changed, type = 0;
    // A missing value, or one that is not a DWORD, counts as 0, so the first change writes 1.
    if (RegQueryValueExW(root, L"Changed", nullptr, &type, reinterpret_cast<BYTE*>(&changed), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        changed = 0;
    ++changed;
    return RegSetValueExW(root, L"Changed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&changed), sizeof changed);
}

std::wstring Wide(const std::string& text) {
    const std::u16string u16 = handset::FromUtf8(text);
    // wchar_t is 16 bits on Windows, so copying unit by unit keeps surrogate pairs intact.
    return std::wstring(u16.begin(), u16.end());
}

// `alarm NAME VALUE=DATA ... | delete`, `mday ...`: the Clock writes a setting
// and adds 1 to its root's "Changed".
void WriteSetting(const Words& words, bool memorialDay) {
    if (words.size() < 2) throw Failure{2, "usage: " + words[0].text + " NAME VALUE=DATA ... | delete"};
    HKEY root = nullptr;
    const std::u16string rootPath = ClockRoot(memorialDay);
    // Creates the root if it is not there yet and opens it otherwise, so a script can write the
    // first entry itself.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(rootPath.c_str()), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &root, nullptr) !=
        ERROR_SUCCESS)
        throw Failure{2, "cannot open the Clock's key"};
    const std::wstring name = Wide(words[1].text);
    // "delete" counts only as the third and last word; it removes the entry's key with everything
    // below it.
    if (words.size() == 3 && words[2].text == "delete") {
        RegDeleteTreeW(root, name.c_str());
    } else {
        HKEY entry = nullptr;
        RegCreateKeyExW(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr);
        // Words 0 and 1 are the command and the entry's name. Values not mentioned keep what they
        // had, and a name alone just makes sure the entry's key exists.
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string& write = words[i].text;
            // The split is at the first '=', so the data may contain more of them: `NAME=a=b`
            // writes "a=b".
            const size_t eq = write.find('=');
            std::u16string clockName;
            bool isText = false;
            if (eq == std::string::npos || !FindClockValue(memorialDay, write.substr(0, eq), &clockName, &isText))
                throw Failure{2, "bad VALUE=DATA \"" + write + "\""};
            const std::wstring valueName(clockName.begin(), clockName.end()), data = Wide(write.substr(eq + 1));
            if (isText) {
                RegSetValueExW(entry, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
            } else {
                // Base 0 takes the base from the prefix: 10 is ten, 0x10 is 16 and 010 is 8. Text
                // that is no number makes stoul throw, which PlayScript reports as a bad argument.
                const DWORD number = static_cast<DWORD>(std::stoul(write.substr(eq + 1), nullptr, 0));
                RegSetValueExW(entry, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                               sizeof number);
            }
        }
        RegCloseKey(entry);
    }
    // Comes after the writes, so the count moves once the new values are in place. A deletion is
    // counted as well.
    BumpChanged(root);
    RegCloseKey(root);
}

// Carries out script lines one at a time and keeps the mark that expectations search from.
// Successive `expect` lines share one mark, so they may name lines in any order, and one printed
// line can satisfy several.
class CScriptPlayer {
public:
    explicit CScriptPlayer(CCapturedOutput& output) : m_output(output) {}

    // Runs one line; false for `quit`.
    bool Play(const std::string& line, const Words& words) {
        const std::string& command = words[0].text;
        const bool expectation = command == "expect";
        // The mark is set before the command acts, so whatever the command prints lies after it.
        // An `expect` leaves it alone.
        if (!expectation) m_mark = m_output.Mark();
        if (expectation) {
            _Expect(line, words);
        } else if (command == "say") {
            m_output.Answer("# " + qvsim::RawTextFrom(line, words, 1));
        } else if (command == "time" || command == "settime") {
            int64_t when = 0;
            std::string error;
            if (words.size() != 3 || !ParseMoment(words[1].text + " " + words[2].text, &when, &error))
                throw Failure{2, error.empty() ? "usage: " + command + " DATE TIME" : error};
            bridge::SetLocalNowMs(when);
            // settime: the user sets the clock, and the time-change event fires.
            if (command == "settime") bridge::FireTimeChange();
        } else if (command == "setzone") {
            int minutes = 0;
            std::string error;
            if (words.size() != 2 || !qvsim::ParseZone(words[1].text, &minutes, &error))
                throw Failure{2, error.empty() ? "usage: setzone +HH:MM | -HH:MM" : error};
            bridge::SetZoneOffsetMinutes(minutes);
            bridge::FireTimeZoneChange();
        } else if (command == "alarm") {
            WriteSetting(words, false);
        } else if (command == "mday") {
            WriteSetting(words, true);
        } else if (command == "boot" || command == "start") {
            // `start` passes the rest of the line as it was typed, not the split words, while
            // `boot` passes no arguments.
            const std::string arguments = command == "boot" ? "" : qvsim::RawTextFrom(line, words, 1);
            if (!bridge::StartPhoneProgram(ServicePath(), handset::FromUtf8(arguments), nullptr))
                throw Failure{1, "cannot start Quorvale.exe"};
        } else if (command == "wait") {
            _Wait(words);
        } else if (command == "softkey") {
            if (words.size() != 3) throw Failure{2, "usage: softkey 0xID LABEL"};
            // Base 16 accepts the ID with or without its prefix: 0x1F and 1F are both 31.
            const uint32_t id = static_cast<uint32_t>(std::stoul(words[1].text, nullptr, 16));
            const bridge::SoftKeyChoice choice = bridge::ChooseSoftKey(id, handset::FromUtf8(words[2].text));
            if (choice == bridge::SoftKeyChoice::NoSuchBubble) throw Failure{1, "no such bubble " + words[1].text};
            if (choice == bridge::SoftKeyChoice::NoSuchSoftKey) throw Failure{1, "no such soft key " + words[2].text};
        } else if (command == "close") {
            if (words.size() != 3) throw Failure{2, "usage: close CLASS TITLE"};
            HWND hwnd = FindWindowW(Wide(words[1].text).c_str(), Wide(words[2].text).c_str());
            if (hwnd == nullptr) throw Failure{1, "no such window"};
            // SendMessageW returns only after the window has handled the close, so the next script
            // line runs after that.
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        } else if (command == "notifications") {
            // The answers travel through the pipe like the phone's own lines, so an `expect` after
            // this command can check them.
            for (const std::string& answer : bridge::DescribeNotifications()) m_output.Answer(answer);
        } else if (command == "bubbles") {
            for (const std::string& answer : bridge::DescribeBubbles()) m_output.Answer(answer);
        } else if (command == "quit") {
            return false;
        } else {
            throw Failure{2, "unknown command \"" + command + "\" (QvPhone plays a part of qvsim's commands)"};
        }
        return true;
    }

private:
    void _Wait(const Words& words) {
        // Quoting takes the keyword meaning away: a quoted "until" is read as a duration.
        if (words.size() >= 2 && words[1].text == "until" && !words[1].quoted) {
            WaitUntilClock(NextOccurrence(words));
            return;
        }
        uint64_t ms = 0;
        std::string error;
        if (words.size() != 2 || !qvsim::ParseDuration(words[1].text, &ms, &error))
            throw Failure{2, error.empty() ? "usage: wait DURATION | until [DATE] TIME" : error};
        WaitUntilClock(bridge::LocalNowMs() + static_cast<int64_t>(ms));
    }

    void _Expect(const std::string& line, const Words& words) {
        // `no` is a keyword only when unquoted and followed by a text. `expect no` by itself waits
        // for a line holding "no".
        const bool absent = words.size() == 3 && words[1].text == "no" && !words[1].quoted;
        if (words.size() != (absent ? 3u : 2u)) throw Failure{2, "usage: expect [no] TEXT"};
        const std::string& text = words.back().text;
        if (absent) {
            // What has come by the time the phone is quiet is all there is to see.
            m_output.WaitQuiet(std::chrono::milliseconds(500));
            // Zero patience makes this one look over the lines since the mark, with no further
            // waiting.
            if (m_output.WaitForText(m_mark, text, std::chrono::milliseconds(0)))
                throw Failure{1, "expected no \"" + text + "\" (" + qvsim::RawTextFrom(line, words, 0) + ")"};
            return;
        }
        if (!m_output.WaitForText(m_mark, text, kExpectPatience))
            throw Failure{1, "expected \"" + text + "\""};
    }

    CCapturedOutput& m_output;
    size_t m_mark = 0;
};

}  // namespace

int PlayScript(const wchar_t* path) {
    std::ifstream file(path);
    const std::string name = handset::ToUtf8(std::u16string(path, path + wcslen(path)));
    // Checked before the output is taken over, so an unreadable script returns without a pipe or a
    // started phone.
    if (!file) {
        std::fprintf(stderr, "QvPhone: %s: cannot read\n", name.c_str());
        return 2;
    }
    CCapturedOutput output;
    KeepPhoneRunning();
    CScriptPlayer player(output);
    std::string line;
    int lineNumber = 0;
    int status = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        // A carriage return left at the end of the line would otherwise reach the lexer as part of
        // the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Words words;
        std::string error;
        if (!qvsim::SplitScriptLine(line, &words, &error)) {
            std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), lineNumber, error.c_str());
            status = 2;
            break;
        }
        // Play reads words[0], so a line without words must not reach it. Skipping it also leaves
        // the mark where it was.
        if (words.empty()) continue;
        try {
            // `quit` ends the loop with the status still 0, as reaching the end of the script
            // does.
            if (!player.Play(line, words)) break;
        } catch (const Failure& failure) {
            std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), lineNumber, failure.message.c_str());
            status = failure.status;
            break;
        } catch (const std::exception&) {
            std::fprintf(stderr, "%s:%d: bad argument\n", name.c_str(), lineNumber);
            status = 2;
            break;
        }
    }
    // Runs after a failure or `quit` too, so late lines can still be copied to the real output.
    // With 1.5 seconds of quiet asked for, a phone that keeps printing holds the player for about
    // 15 seconds.
    output.WaitQuiet(kQuietEnd);
    std::fflush(stdout);
    return status;
}

}  // namespace phone
