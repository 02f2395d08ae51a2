/*
 * Writes the handset's clock, notifications and registry as lines of text, reads such text back,
 * and puts the result into a running handset. Saving goes from FormatHandsetContent to
 * HandsetStateText, which sets the version and clock lines before the content. Loading takes two
 * steps: ParseHandsetState checks the whole text and fills a HandsetState without touching the
 * handset, and RestoreHandsetState then applies it. StateParser walks the sections and uses a
 * LineReader for the words of a line. The writers and readers mirror each other, so a change to
 * the form of a line has to be made in both.
 */
#include "state/HandsetState.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "Handset.h"
#include "kernel/Scheduler.h"
#include "notify/NotificationHandles.h"
#include "registry/ControllerRegistry.h"
#include "text/HexText.h"
#include "text/Utf.h"

namespace handset {

namespace {

// Shared by HandsetStateText and _Version. The version number follows the trailing space directly,
// so changing this text makes files already saved unreadable.
const char kVersionPrefix[] = "Quorvale handset state ";
// Marks a file as complete: Run refuses a text without this line as cut short.
const char kEndLine[] = "[end]";
const char kRegistryLine[] = "[registry]";

// Used for writing by TriggerTypeName and for reading by _Notification, so a name changed here
// changes in both directions.
const struct {
    DWORD type;
    const char* name;
} kTriggerTypes[] = {{CNT_EVENT, "event"}, {CNT_TIME, "time"}, {CNT_PERIOD, "period"}};

// ---- writing ------------------------------------------------------------------

std::string FormatMoment(WallMs wall) {
    char ms[8];
    // A remainder keeps the sign of its dividend, so a moment before the zero point is folded back
    // into 0 to 999: -1 becomes 999 and prints ".999".
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(((wall % 1000) + 1000) % 1000));
    return FormatWall(wall) + ms;
}

std::string FormatZone(int minutes) {
    char text[16];
    // The sign is printed on its own because whole hours cannot carry it: -30 minutes gives 0
    // hours and must still read "-00:30".
    const int magnitude = minutes < 0 ? -minutes : minutes;
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

// A SYSTEMTIME field for field, whatever its values, so it reads back the same.
std::string FormatSystemTime(const SYSTEMTIME& st) {
    // Eight fields of at most five digits and their separators take 55 characters, so the buffer
    // holds whatever a WORD can contain.
    char text[80];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u weekday %u", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
    return text;
}

// Double quotes around the text; \\ and \" escape themselves, \n \r \t and
// \uXXXX stand for control characters and unpaired surrogates.
std::string QuoteStateText(const std::u16string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // Both halves of a surrogate pair are converted together, since one half alone has no
        // UTF-8 form. The extra step of i keeps the second half from being written again.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += ToUtf8(text.substr(i, 2));
            ++i;
        } else if (c == u'\\' || c == u'"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += ToUtf8(std::u16string(1, c));
        }
    }
    return out + "\"";
}

std::string TriggerTypeName(DWORD type) {
    for (const auto& known : kTriggerTypes)
        if (known.type == type) return known.name;
    return std::to_string(type);
}

// handle: the number the file gives the notification (see FormatHandsetState).
void AppendNotification(const UserNotifications::Record& record, uint32_t handle, std::vector<std::string>* lines) {
    lines->push_back("[notification " + HexId(handle) + "]");
    lines->push_back("type " + TriggerTypeName(record.type));
    lines->push_back("event " + std::to_string(record.event));
    lines->push_back("start " + FormatSystemTime(record.start));
    lines->push_back("end " + FormatSystemTime(record.end));
    lines->push_back("application " + QuoteStateText(record.application));
    // The line is left out when there are no arguments, so the reader can tell that case from
    // arguments that are present but empty.
    if (record.hasArguments) lines->push_back("arguments " + QuoteStateText(record.arguments));
    // These four lines are written together or not at all, and _Notification insists on the same.
    if (record.hasUser) {
        char user[80];
        std::snprintf(user, sizeof user, "user flags 0x%08x maxsound %u reserved %u",
                      static_cast<unsigned>(record.userFlags), static_cast<unsigned>(record.userMaxSound),
                      static_cast<unsigned>(record.userReserved));
        lines->push_back(user);
        lines->push_back("user-title " + QuoteStateText(record.userTitle));
        lines->push_back("user-text " + QuoteStateText(record.userText));
        lines->push_back("user-sound " + QuoteStateText(record.userSound));
    }
    // The blank line is for people reading the file; the parser skips it.
    lines->push_back("");
}

// ---- reading ------------------------------------------------------------------

// Reads the words of one line from left to right; every step says what it wanted.
class LineReader {
public:
    // The reader keeps only a view of the text, so the line must outlive it.
    LineReader(std::string_view text, size_t line, TextError* error) : m_text(text), m_line(line), m_error(error) {}

    // The result is false in every case, so a step can return it directly and a chain of && stops
    // at the first error, leaving that message in place.
    bool Fail(const std::string& message) {
        *m_error = {m_line, message};
        return false;
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Called last in a chain, so that a line with something after its final word is refused
    // instead of being half read.
    bool End() { return AtEnd() || Fail("unexpected text \"" + std::string(m_text.substr(m_pos)) + "\""); }
    bool Literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) == word) {
            m_pos += word.size();
            return true;
        }
        return Fail("want \"" + std::string(word) + "\" at \"" + std::string(m_text.substr(m_pos)) + "\"");
    }
    // Decimal digits (min..max of them) up to limit.
    bool Number(const char* what, size_t minDigits, size_t maxDigits, uint64_t limit, uint64_t* value) {
        // The fixed widths come from the digit counts: with a minimum of 2, "07" passes and "7"
        // does not. The loop stops after 20 digits, where the number may already have wrapped, but
        // the callers here allow at most 10 digits, so such a run is refused by its length.
        size_t start = m_pos;
        uint64_t number = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9' && m_pos - start < 20)
            number = number * 10 + static_cast<uint64_t>(m_text[m_pos++] - '0');
        size_t digits = m_pos - start;
        if (digits < minDigits || digits > maxDigits || number > limit)
            return Fail(std::string("bad ") + what + " in \"" + std::string(m_text) + "\"");
        *value = number;
        return true;
    }
    bool Hex32(const char* what, uint64_t* value) {
        if (!Literal("0x")) return false;
        size_t start = m_pos;
        uint64_t number = 0;
        // Up to nine digits are taken, one more than is allowed, so that a number that is too long
        // is reported as bad and not as text left over after it.
        while (m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos])) && m_pos - start < 9) {
            const char c = m_text[m_pos++];
            // Setting bit 0x20 turns an upper-case letter into lower case: 'F' becomes 'f', which
            // gives 15. Digits sort below the letters, so the test against '9' separates the two.
            number = number * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (m_pos == start || m_pos - start > 8) return Fail(std::string("bad ") + what + " in \"" + std::string(m_text) + "\"");
        *value = number;
        return true;
    }
    bool Quoted(std::u16string* out);
    // "YYYY-MM-DD HH:MM:SS.mmm", a moment the clock can show.
    bool Moment(WallMs* wall);
    // Takes any value that fits a WORD in each field; whether the date exists is tested later, and
    // only for the notifications that need it.
    bool SystemTime(SYSTEMTIME* st);

private:
    std::string_view m_text;
    // Never goes beyond the end of the text. The substr calls in this class rely on that, as they
    // throw for a start past the end.
    size_t m_pos = 0;
    size_t m_line;
    TextError* m_error;
};

bool LineReader::Quoted(std::u16string* out) {
    out->clear();
    if (!Literal("\"")) return false;
    std::string plain;
    const auto flush = [&] {
        *out += FromUtf8(plain);
        plain.clear();
    };
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos++];
        if (c == '"') {
            flush();
            return true;
        }
        if (c != '\\') {
            plain.push_back(c);
            continue;
        }
        // A backslash as the last character has nothing to escape, so the line ends up reported as
        // lacking its closing quote.
        if (m_pos >= m_text.size()) break;
        const char escaped = m_text[m_pos++];
        switch (escaped) {
        case '\\': case '"': plain.push_back(escaped); break;
        case 'n': plain.push_back('\n'); break;
        case 'r': plain.push_back('\r'); break;
        case 't': plain.push_back('\t'); break;
        case 'u': {
            uint64_t unit = 0;
            for (int i = 0; i < 4; ++i) {
                // Past the end of the line a blank stands in for the missing digit. It fails the
                // next test, so a short escape needs no check of its own.
                const char h = m_pos < m_text.size() ? m_text[m_pos++] : ' ';
                if (!std::isxdigit(static_cast<unsigned char>(h))) return Fail("bad \\u escape: want 4 hex digits");
                unit = unit * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            // The bytes gathered so far must go out first, or the escaped unit would land ahead of
            // the text before it. The unit bypasses the UTF-8 run because it may be a lone
            // surrogate.
            flush();
            out->push_back(static_cast<char16_t>(unit));
            break;
        }
        default: return Fail(std::string("bad escape \\") + escaped + " in text");
        }
    }
    return Fail("text has no closing quote");
}

bool LineReader::Moment(WallMs* wall) {
    uint64_t y, mo, d, h, mi, s, ms;
    // The widths and limits test each field on its own, so 2023-02-30 gets through here and is
    // refused by the date check below.
    if (!Number("year", 4, 5, 30827, &y) || !Literal("-") || !Number("month", 2, 2, 12, &mo) || !Literal("-") ||
        !Number("day", 2, 2, 31, &d) || !Literal(" ") || !Number("hour", 2, 2, 23, &h) || !Literal(":") ||
        !Number("minute", 2, 2, 59, &mi) || !Literal(":") || !Number("second", 2, 2, 59, &s) || !Literal(".") ||
        !Number("milliseconds", 3, 3, 999, &ms))
        return false;
    if (y < 1601 || !IsValidDate(static_cast<int64_t>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d)))
        return Fail("no such day in \"" + std::string(m_text) + "\"");
    *wall = WallFromParts(static_cast<int64_t>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d),
                          static_cast<unsigned>(h), static_cast<unsigned>(mi), static_cast<unsigned>(s),
                          static_cast<unsigned>(ms));
    return true;
}

// The mirror of FormatSystemTime. Fewer digits than it writes are accepted too. The fields are
// collected first, so *st is left alone when one of them is bad.
bool LineReader::SystemTime(SYSTEMTIME* st) {
    uint64_t f[8];
    if (!Number("year", 1, 5, 0xFFFF, &f[0]) || !Literal("-") || !Number("month", 1, 5, 0xFFFF, &f[1]) ||
        !Literal("-") || !Number("day", 1, 5, 0xFFFF, &f[2]) || !Literal(" ") || !Number("hour", 1, 5, 0xFFFF, &f[3]) ||
        !Literal(":") || !Number("minute", 1, 5, 0xFFFF, &f[4]) || !Literal(":") ||
        !Number("second", 1, 5, 0xFFFF, &f[5]) || !Literal(".") || !Number("milliseconds", 1, 5, 0xFFFF, &f[6]) ||
        !Literal(" weekday ") || !Number("weekday", 1, 5, 0xFFFF, &f[7]))
        return false;
    st->wYear = static_cast<WORD>(f[0]);
    st->wMonth = static_cast<WORD>(f[1]);
    st->wDay = static_cast<WORD>(f[2]);
    st->wHour = static_cast<WORD>(f[3]);
    st->wMinute = static_cast<WORD>(f[4]);
    st->wSecond = static_cast<WORD>(f[5]);
    st->wMilliseconds = static_cast<WORD>(f[6]);
    st->wDayOfWeek = static_cast<WORD>(f[7]);
    return true;
}

// Needed because SystemTime accepts any numbers. _Notification asks this of a start time unless
// the notification is of the event type, which may carry any start.
bool IsValidTriggerTime(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && IsValidDate(st.wYear, st.wMonth, st.wDay) && st.wHour < 24 && st.wMinute < 60 &&
           st.wSecond < 60;
}

// The first word of a line: what the line sets.
std::string Keyword(std::string_view text) { return std::string(text.substr(0, text.find(' '))); }

// Walks the lines from top to bottom with one index. A section's method gets the index of its
// heading and, when it succeeds, leaves it at the next heading or at the end of the lines. The
// first error ends the run.
class StateParser {
public:
    StateParser(const std::vector<std::string>& lines, HandsetState* state, TextError* error)
        : m_lines(lines), m_state(state), m_error(error) {}

    bool Run();

private:
    // Lines are indexed from 0 here but reported from 1, as an editor shows them.
    bool _Fail(size_t index, const std::string& message) {
        *m_error = {index + 1, message};
        return false;
    }
    bool _Version();
    bool _Clock(size_t* index);
    bool _Notification(size_t* index);
    // The index of the next line that begins a section, or of the end of the lines.
    size_t _SectionEnd(size_t from) const;

    const std::vector<std::string>& m_lines;
    // Filled while the lines are read, so it holds only part of the state after a failed run.
    HandsetState* m_state;
    TextError* m_error;
    // The handles of all notifications read so far, kept across sections so that a repeat is
    // caught wherever it stands.
    std::set<uintptr_t> m_handles;
};

// The test for an empty line comes first, so line[0] is there to look at. A '#' counts only as the
// first character; after other words it is ordinary text.
bool IsSkipped(const std::string& line) { return line.empty() || line[0] == '#'; }

bool StateParser::_Version() {
    // Run has already refused an empty file, so there is a first line. Comments and blank lines
    // are not skipped before it.
    const std::string& first = m_lines[0];
    const std::string prefix = kVersionPrefix;
    if (first.compare(0, prefix.size(), prefix) != 0)
        return _Fail(0, "not a Quorvale handset state file: want \"" + prefix + std::to_string(kHandsetStateVersion) +
                            "\" on the first line");
    uint64_t version = 0;
    LineReader reader(std::string_view(first).substr(prefix.size()), 1, m_error);
    if (!reader.Number("format version", 1, 9, 999999999, &version) || !reader.End()) return false;
    // Tested before any other line is read, so a file in a later format is named as such and not
    // reported for some line unknown here.
    if (version > static_cast<uint64_t>(kHandsetStateVersion))
        return _Fail(0, "state format version " + std::to_string(version) + " is newer than this qvsim reads (" +
                            std::to_string(kHandsetStateVersion) + ")");
    if (version < 1) return _Fail(0, "bad format version 0");
    return true;
}

// Any line that starts with '[' ends a section. Texts inside a section follow a keyword, so a '['
// within them is never taken for a heading.
size_t StateParser::_SectionEnd(size_t from) const {
    while (from < m_lines.size() && (m_lines[from].empty() || m_lines[from][0] != '[')) ++from;
    return from;
}

bool StateParser::_Clock(size_t* index) {
    const size_t end = _SectionEnd(*index + 1);
    std::set<std::string> seen;
    for (size_t i = *index + 1; i < end; ++i) {
        if (IsSkipped(m_lines[i])) continue;
        const std::string key = Keyword(m_lines[i]);
        LineReader reader(m_lines[i], i + 1, m_error);
        // Without this a second line would silently replace the value of the first.
        if (!seen.insert(key).second) return _Fail(i, "\"" + key + "\" given twice");
        bool ok = false;
        if (key == "local" || key == "host") {
            // The key was taken from this same line, so this step fails only when no blank follows
            // it.
            ok = reader.Literal(key + " ") &&
                 reader.Moment(key == "local" ? &m_state->clock.local : &m_state->clock.hostUtc) && reader.End();
        } else if (key == "zone") {
            uint64_t hours = 0, minutes = 0;
            // The sign is read from the text because "-00:30" has zero hours, which cannot be
            // negative. Anything other than '-' must be '+', so "zone 05:00" is refused.
            const bool west = m_lines[i].compare(0, 6, "zone -") == 0;
            ok = reader.Literal("zone ") && (reader.Literal(west ? "-" : "+")) &&
                 reader.Number("zone hours", 2, 2, 14, &hours) && reader.Literal(":") &&
                 reader.Number("zone minutes", 2, 2, 59, &minutes) && reader.End();
            // The limits on the single numbers let 14:30 through, which is 870 minutes against the
            // 840 allowed.
            if (ok && hours * 60 + minutes > 14 * 60) return _Fail(i, "zone more than 14:00 away from UTC");
            m_state->clock.zoneMinutes = (west ? -1 : 1) * static_cast<int>(hours * 60 + minutes);
        } else {
            return _Fail(i, "unknown clock line \"" + key + "\": want local, zone or host");
        }
        if (!ok) return false;
    }
    // A missing line has no place of its own, so the error points to the section's heading.
    for (const char* required : {"local", "zone", "host"})
        if (seen.count(required) == 0) return _Fail(*index, std::string("[clock] has no \"") + required + "\" line");
    *index = end;
    return true;
}

// Builds the record on the side and adds it to the state only after every check has passed. The
// order of the lines within the section does not matter; which ones were present is judged after
// the loop from the keys seen.
bool StateParser::_Notification(size_t* index) {
    UserNotifications::Record record;
    uint64_t handle = 0;
    {
        LineReader reader(m_lines[*index], *index + 1, m_error);
        if (!reader.Literal("[notification ") || !reader.Hex32("handle", &handle) || !reader.Literal("]") ||
            !reader.End())
            return false;
    }
    // The writer numbers handles afresh, but a file edited by hand may hold any number, so the
    // form and the uniqueness of a handle are tested here.
    if (handle == 0 || handle % 4 != 0) return _Fail(*index, "a notification handle is a multiple of 4, not 0");
    if (!m_handles.insert(static_cast<uintptr_t>(handle)).second) return _Fail(*index, "the handle is given twice");
    record.handle = static_cast<uintptr_t>(handle);
    const size_t end = _SectionEnd(*index + 1);
    std::set<std::string> seen;
    for (size_t i = *index + 1; i < end; ++i) {
        if (IsSkipped(m_lines[i])) continue;
        const std::string key = Keyword(m_lines[i]);
        if (!seen.insert(key).second) return _Fail(i, "\"" + key + "\" given twice");
        LineReader reader(m_lines[i], i + 1, m_error);
        // Takes the keyword and its blank, so the branches below read from the value on.
        if (!reader.Literal(key + " ")) return false;
        uint64_t number = 0, flags = 0, maxSound = 0, reserved = 0;
        bool ok = true;
        if (key == "type") {
            // The 5 skips "type ", which the reader has just matched. The whole rest of the line
            // is compared, so a trailing blank makes the type unknown.
            const std::string name = m_lines[i].substr(5);
            bool known = false;
            for (const auto& type : kTriggerTypes) {
                if (name != type.name) continue;
                record.type = type.type;
                known = true;
            }
            if (!known) return _Fail(i, "bad type \"" + name + "\": want time, period or event");
        } else if (key == "event") {
            ok = reader.Number("event", 1, 10, 0xFFFFFFFF, &number) && reader.End();
            record.event = static_cast<DWORD>(number);
        } else if (key == "start" || key == "end") {
            ok = reader.SystemTime(key == "start" ? &record.start : &record.end) && reader.End();
        } else if (key == "application" || key == "arguments" || key == "user-title" || key == "user-text" ||
                   key == "user-sound") {
            // The keys are the same five as in the condition above, so the lookup finds a field
            // and never adds a null pointer. A text keyword added to one must be added to the
            // other.
            std::map<std::string, std::u16string*> texts = {
                {"application", &record.application}, {"arguments", &record.arguments},
                {"user-title", &record.userTitle},    {"user-text", &record.userText},
                {"user-sound", &record.userSound}};
            ok = reader.Quoted(texts[key]) && reader.End();
        } else if (key == "user") {
            ok = reader.Literal("flags ") && reader.Hex32("flags", &flags) && reader.Literal(" maxsound ") &&
                 reader.Number("maxsound", 1, 10, 0xFFFFFFFF, &maxSound) && reader.Literal(" reserved ") &&
                 reader.Number("reserved", 1, 10, 0xFFFFFFFF, &reserved) && reader.End();
            record.userFlags = static_cast<DWORD>(flags);
            record.userMaxSound = static_cast<DWORD>(maxSound);
            record.userReserved = static_cast<DWORD>(reserved);
        } else {
            return _Fail(i, "unknown notification line \"" + key + "\"");
        }
        // Some fields may already hold a value from a bad line, but the record is dropped here and
        // nobody sees it.
        if (!ok) return false;
    }
    for (const char* required : {"type", "event", "start", "end", "application"})
        if (seen.count(required) == 0)
            return _Fail(*index, std::string("the notification has no \"") + required + "\" line");
    record.hasArguments = seen.count("arguments") != 0;
    record.hasUser = seen.count("user") != 0;
    // Each key was seen at most once, so the sum is 3 only when all three texts are there. A
    // "user" line with two texts gives 2 and is refused, as is a text without a "user" line.
    const size_t userTexts = seen.count("user-title") + seen.count("user-text") + seen.count("user-sound");
    if (userTexts != (record.hasUser ? 3u : 0u))
        return _Fail(*index, "a user record needs its user, user-title, user-text and user-sound lines together");
    if (record.application.empty()) return _Fail(*index, "the notification's application is empty");
    // For an event the start is kept as it stands, since no clock time is derived from it here.
    if (record.type != CNT_EVENT && !IsValidTriggerTime(record.start))
        return _Fail(*index, "a time notification needs a start time the clock can show");
    m_state->notifications.push_back(std::move(record));
    *index = end;
    return true;
}

// The only way to succeed is through the [registry] branch, which needs the clock before it. A
// state that was read therefore has a clock, and notifications can stand only ahead of the
// registry part.
bool StateParser::Run() {
    if (m_lines.empty()) return _Fail(0, "empty file, not a handset state");
    if (!_Version()) return false;
    // Index 0 is the version line, which has been dealt with.
    size_t i = 1;
    bool clock = false;
    while (i < m_lines.size()) {
        const std::string& line = m_lines[i];
        if (IsSkipped(line)) {
            ++i;
        } else if (line == "[clock]") {
            if (clock) return _Fail(i, "[clock] given twice");
            clock = true;
            if (!_Clock(&i)) return false;
        } else if (line.compare(0, 14, "[notification ") == 0) {
            if (!_Notification(&i)) return false;
        } else if (line == kRegistryLine) {
            if (!clock) return _Fail(i, "[registry] before [clock]");
            // The registry part runs to the [end] line; its own lines start with '[' too.
            size_t end = i + 1;
            while (end < m_lines.size() && m_lines[end] != kEndLine) ++end;
            // Tested before the registry lines are parsed, so a file that was cut short is
            // reported as that and not as a broken registry entry.
            if (end == m_lines.size())
                return _Fail(m_lines.size() - 1, "the file ends before its [end] line: it was cut short");
            std::vector<std::string> reg(m_lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                         m_lines.begin() + static_cast<std::ptrdiff_t>(end));
            if (reg.empty()) return _Fail(i, "[registry] is empty: want the registry-export header");
            if (!ParseRegExport(reg, i + 2, &m_state->registry, m_error)) return false;
            // Only empty lines may follow; even a '#' comment is refused here.
            for (size_t after = end + 1; after < m_lines.size(); ++after)
                if (!m_lines[after].empty()) return _Fail(after, "text after the [end] line");
            return true;
        } else {
            return _Fail(i, "unknown line \"" + line + "\": want [clock], [notification 0x...] or [registry]");
        }
    }
    return _Fail(m_lines.size() - 1, "the file ends before its [registry] part and [end] line: it was cut short");
}

void ClearRoot(ControllerRegistry& registry, HKEY root) {
    std::vector<RegistryValue> values;
    std::vector<std::u16string> subkeys;
    // The names are collected before the first delete, so nothing is walked while it shrinks. The
    // root itself stays.
    registry.ListKey(root, u"", &values, &subkeys);
    for (const RegistryValue& value : values) registry.DeleteValue(root, u"", value.name);
    for (const std::u16string& name : subkeys) registry.DeleteKey(root, name);
}

}  // namespace

WallMs HostUtcNow() {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The system clock counts from 1970, so the days up to that date are added to place the result
    // on the same scale as the other WallMs moments.
    return DaysFromCivil(1970, 1, 1) * kMsPerDay + sinceEpoch.count();
}

// The version has to be the very first line, since _Version looks nowhere else. The '#' line is
// skipped on reading, and the content is expected to bring the [registry] part and the [end] line.
std::string HandsetStateText(const SavedClock& clock, const std::string& content) {
    return kVersionPrefix + std::to_string(kHandsetStateVersion) +
           "\n# The handset's saved state (qvsim --state); docs/state-format.md says how to read it.\n\n"
           "[clock]\n"
           "local " + FormatMoment(clock.local) + "\nzone " + FormatZone(clock.zoneMinutes) +
           "\nhost " + FormatMoment(clock.hostUtc) + "\n\n" + content;
}

// Leaves the clock out, so the text depends on the notifications and the registry alone. *content
// is written only after both roots could be formatted and keeps its old value on failure.
bool FormatHandsetContent(Handset& handset, std::string* content, std::string* error) {
    std::vector<std::string> lines;
    // The handles are numbered afresh, in the phone's handle order, from the
    // first one the phone hands out: a phone that starts sets its own anew
    // (so the numbers it held matter only among themselves), and two saves
    // of the same phone then read the same.
    uint32_t handle = kFirstNotificationHandle;
    for (const auto& record : handset.notifications().Records()) {
        AppendNotification(record, handle, &lines);
        handle += kNotificationHandleStep;
    }
    // Has to come after the notifications, because the parser takes everything from here to the
    // [end] line as registry text.
    lines.push_back(kRegistryLine);
    std::vector<std::string> user, machine;
    if (!FormatRegExport(handset.registry(), HKEY_CURRENT_USER, u"", &user, error) ||
        !FormatRegExport(handset.registry(), HKEY_LOCAL_MACHINE, u"", &machine, error))
        return false;
    lines.insert(lines.end(), user.begin(), user.end());
    // This relies on the export header being exactly two lines long; a longer one would leave part
    // of itself in the middle of the registry part.
    lines.insert(lines.end(), machine.begin() + 2, machine.end());   // one header for both roots
    lines.push_back(kEndLine);
    content->clear();
    for (const std::string& line : lines) *content += line + "\n";
    return true;
}

bool FormatHandsetState(Handset& handset, const SavedClock& clock, std::string* text, std::string* error) {
    std::string content;
    // On failure *text is left as it was.
    if (!FormatHandsetContent(handset, &content, error)) return false;
    *text = HandsetStateText(clock, content);
    return true;
}

bool ParseHandsetState(const std::string& bytes, HandsetState* state, TextError* error) {
    std::vector<std::string> lines;
    if (!DecodeTextLines(bytes, &lines, error)) return false;
    // The parser fills this local state, and the caller's is replaced only after the whole text
    // was accepted, so a bad file changes nothing.
    HandsetState parsed;
    StateParser parser(lines, &parsed, error);
    if (!parser.Run()) return false;
    *state = std::move(parsed);
    return true;
}

// Replaces what the handset holds and does not merge with it. The saved hostUtc is not used here,
// so the clock starts at the saved local time however long ago the save was made.
void RestoreHandsetState(Handset& handset, const HandsetState& state) {
    // Zone and local time come first, so the clock already shows the saved time when the
    // notifications are put back.
    handset.scheduler().SetZoneOffsetMinutes(state.clock.zoneMinutes);
    handset.SetLocalTimeQuietly(state.clock.local);
    handset.notifications().Restore(state.notifications);
    // Both roots are emptied before the saved entries go in; otherwise keys and values the file
    // does not name would survive the restore.
    ClearRoot(handset.registry(), HKEY_CURRENT_USER);
    ClearRoot(handset.registry(), HKEY_LOCAL_MACHINE);
    // ParseHandsetState refused every change the registry would, so none fails here.
    std::string unused;
    ApplyRegChanges(handset.registry(), state.registry, &unused);
}

}  // namespace handset
