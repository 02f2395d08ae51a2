// The registry-export format: what the writer makes of every value type, the
// round trip export -> import into an empty registry -> export, the forms
// the reader accepts (UTF-16LE and UTF-8, REGEDIT4, deletions, continued hex
// lines), and the message each unreadable line gets.
#include <algorithm>
#include <string>
#include <vector>

#include "registry/RegExportFormat.h"
#include "registry/RegistryData.h"
#include "unit/handset/registry/RegistryFixture.h"

namespace handset::testing {
namespace {

// The key that the export tests fill and write out. One of them asks for it in another case with a
// trailing backslash, and one before it exists. The key lines expected further down spell this
// text out literally, so a change here means changing those too.
const std::u16string kKey = u"Software\\Test";

std::vector<std::string> Export(const ControllerRegistry& registry, HKEY root, const std::u16string& key) {
    std::vector<std::string> lines;
    std::string error;
    // EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros need a function that returns
    // void. After a failed export the writer's message is reported and the caller goes on with
    // whatever lines were filled in.
    EXPECT_TRUE(FormatRegExport(registry, root, key, &lines, &error)) << error;
    return lines;
}

// Reads file bytes as `reg import` does; an empty string when all went well, else "LINE: message".
std::string Import(ControllerRegistry& registry, const std::string& bytes) {
    std::vector<std::string> lines;
    std::vector<RegChange> changes;
    TextError error;
    if (!DecodeTextLines(bytes, &lines, &error) || !ParseRegExport(lines, 1, &changes, &error))
        return std::to_string(error.line) + ": " + error.message;
    std::string refused;
    // A refusal here comes from the registry after every line was read, so it carries the word
    // "apply" where a reading error carries its line number.
    if (!ApplyRegChanges(registry, changes, &refused)) return "apply: " + refused;
    return "";
}

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int v : values) bytes.push_back(static_cast<BYTE>(v));
    return bytes;
}

// One value of every type and of every shape the short forms cannot keep.
void FillEveryType(ControllerRegistry& registry) {
    std::vector<BYTE> long_(200);
    // The cast wraps at 256: index 36 gives fc and index 37 gives 03. As 7 is odd, no byte repeats
    // within the 200, so a byte lost or swapped where a hex line is continued shows up in the
    // comparison.
    for (size_t i = 0; i < long_.size(); ++i) long_[i] = static_cast<BYTE>(i * 7);
    // The order of these calls matters: the export lists values in the order they were set, and
    // WritesTheFormsTheRegistryEditorWrites compares its first lines by position, from this value
    // through Binary. A new value belongs after Binary, or in that expected list as well.
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"", REG_SZ, SzBytes(u"default"));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Plain", REG_SZ, SzBytes(u"C:\\Windows \"quoted\" \u00e9\u6642 \U0001F600"));
    // SzBytes gives an empty text its two NUL bytes, while Zero below has no bytes at all. The
    // export must keep the two apart: "" for this one and hex(1): with nothing after it for Zero.
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Empty", REG_SZ, SzBytes(u""));
    // A line break inside quotes would split the value over two lines of the file, so this text is
    // expected as hex(1).
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Two lines", REG_SZ, SzBytes(u"a\r\nb"));
    // This value and the next two are REG_SZ data that is not one text with one NUL at its end:
    // the NUL is missing, cut in half, or also stands in the middle. Quoted text would read back
    // with different bytes, so all three are expected as hex(1).
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"NoNul", REG_SZ, Bytes({0x61, 0x00}));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"OddSz", REG_SZ, Bytes({0x61, 0x00, 0x00}));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"InnerNul", REG_SZ, Bytes({0x61, 0, 0, 0, 0x62, 0, 0, 0}));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Zero", REG_SZ, {});
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Dword", REG_DWORD, DwordBytes(0xDEADBEEF));
    // Three bytes do not make a dword, and writing them as dword: would lose the length. The
    // expected form is hex(4), where 4 is REG_DWORD.
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Short dword", REG_DWORD, Bytes({1, 2, 3}));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Expand", REG_EXPAND_SZ, SzBytes(u"%WINDIR%\\x"));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Binary", REG_BINARY, long_);
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"No bytes", REG_BINARY, {});
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"None", REG_NONE, Bytes({0xff}));
    // Types without a short form go out as hex(TYPE) with the number in hex: 5 stays hex(5), and
    // type 11 below becomes hex(b).
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"BigEndian", 5, Bytes({0, 0, 0, 1}));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Multi", REG_MULTI_SZ, Bytes({0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}));
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Qword", 11, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    // The type fills all eight hex digits that the reader allows in hex(TYPE), and the 200 bytes
    // make its data run over several lines too.
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Odd type", 0x12345678, long_);
    registry.SetValue(HKEY_CURRENT_USER, kKey, std::u16string(90, u'n'), REG_BINARY, Bytes({1, 2}));
    // The brackets in the key name check that a key line is read up to its last ']' and not the
    // first. SetValue makes the missing keys on the way, so "Sub [1]" exists without values of its
    // own.
    registry.SetValue(HKEY_CURRENT_USER, kKey + u"\\Sub [1]\\Deeper", u"x", REG_DWORD, DwordBytes(1));
    // Nothing is stored in this key, so its key line is the only trace of it in the export. The
    // round trip loses it if the reader makes keys only when a value follows.
    registry.CreateKey(HKEY_CURRENT_USER, kKey + u"\\Empty key");
}

TEST(RegExportFormat, RoundTripOverEveryValueTypeGivesTheSameBytes) {
    FakeRegistryHost host;
    RegistryStore firstStore(host);
    ControllerRegistry first(firstStore);
    FillEveryType(first);
    const std::string exported = EncodeRegExportFile(Export(first, HKEY_CURRENT_USER, kKey));

    // Both stores share the host but not their data. The second starts empty, so whatever it holds
    // after the import came from the exported file.
    RegistryStore secondStore(host);
    ControllerRegistry second(secondStore);
    ASSERT_EQ("", Import(second, exported));
    // This comparison covers the subkeys as well. The byte comparison further down lists only the
    // values directly under kKey.
    EXPECT_EQ(exported, EncodeRegExportFile(Export(second, HKEY_CURRENT_USER, kKey)));
    // The bytes themselves came back, not only the text.
    std::vector<RegistryValue> before, after;
    ASSERT_TRUE(first.ListKey(HKEY_CURRENT_USER, kKey, &before, nullptr));
    ASSERT_TRUE(second.ListKey(HKEY_CURRENT_USER, kKey, &after, nullptr));
    // The loop indexes both lists with one counter, so equal sizes must be certain first. It also
    // makes the order of the values part of what has to survive.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].name, after[i].name);
        EXPECT_EQ(before[i].type, after[i].type);
        EXPECT_EQ(before[i].data, after[i].data);
    }
    EXPECT_TRUE(second.ListKey(HKEY_CURRENT_USER, kKey + u"\\Empty key", nullptr, nullptr));
}

TEST(RegExportFormat, WritesTheFormsTheRegistryEditorWrites) {
    FakeRegistryHost host;
    RegistryStore store(host);
    ControllerRegistry registry(store);
    FillEveryType(registry);
    // The key as the registry spells it, whatever case it was asked for in.
    const std::vector<std::string> lines = Export(registry, HKEY_CURRENT_USER, u"software\\TEST\\");
    // Twenty-two bytes fill the line exactly: 13 columns for the name and "=hex:", 22 times 3 for
    // the digits and commas, and 1 for the backslash make 80. The Expand line in the list works
    // out the same way: 16 columns, 21 bytes and the backslash make 80, which leaves its last 00
    // for the next line.
    const std::string binary =
        "\"Binary\"=hex:00,07,0e,15,1c,23,2a,31,38,3f,46,4d,54,5b,62,69,70,77,7e,85,8c,93,\\";
    const std::vector<std::string> expected = {
        "Windows Registry Editor Version 5.00",
        "",
        "[HKEY_CURRENT_USER\\Software\\Test]",
        "@=\"default\"",
        "\"Plain\"=\"C:\\\\Windows \\\"quoted\\\" \u00e9\u6642 \U0001F600\"",
        "\"Empty\"=\"\"",
        "\"Two lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00",
        "\"NoNul\"=hex(1):61,00",
        "\"OddSz\"=hex(1):61,00,00",
        "\"InnerNul\"=hex(1):61,00,00,00,62,00,00,00",
        "\"Zero\"=hex(1):",
        "\"Dword\"=dword:deadbeef",
        "\"Short dword\"=hex(4):01,02,03",
        "\"Expand\"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,5c,00,78,00,00,\\",
        "  00",
        binary,
    };
    // Must stop the test when it fails, because the next check builds a range of expected.size()
    // lines from the start of the export.
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(lines.begin(), lines.begin() + expected.size()));
    // Continued hex lines: two spaces in, a backslash at the end of all but the
    // last, 80 columns at most unless the value's name alone is longer.
    size_t continued = 0;
    for (const std::string& line : lines) {
        // rfind with position 0 tests only whether the line starts with the text. The line of the
        // 90-letter name is exempt: the name and its quotes alone take 92 columns.
        if (line.rfind("\"nnn", 0) != 0) {
            EXPECT_LE(line.size(), 80u) << line;
        }
        if (line.rfind("  ", 0) == 0) ++continued;
    }
    // Guards against a writer that stops continuing lines. With two blanks in front, 80 columns
    // hold at most 26 bytes, so the 178 bytes of Binary left after its first line need at least
    // seven more lines, and "Odd type" needs about as many.
    EXPECT_GT(continued, 10u);
    const auto find = [&lines](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(find("\"No bytes\"=hex:"));
    EXPECT_TRUE(find("\"None\"=hex(0):ff"));
    EXPECT_TRUE(find("\"BigEndian\"=hex(5):00,00,00,01"));
    EXPECT_TRUE(find("\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00"));
    EXPECT_TRUE(find("\"Qword\"=hex(b):01,02,03,04,05,06,07,08"));
    EXPECT_TRUE(find("[HKEY_CURRENT_USER\\Software\\Test\\Sub [1]\\Deeper]"));
    EXPECT_TRUE(find(std::string("\"").append(90, 'n').append("\"=hex:01,\\")));   // a long name: the first byte stays on its line
    // The export ends with a blank line, so the last key's block is closed like the others.
    EXPECT_EQ("", lines.back());
    // The file: UTF-16LE after its byte-order mark, CR LF line ends.
    EXPECT_EQ(std::string("\xFF\xFE" "W\0i\0", 6), EncodeRegExportFile(lines).substr(0, 6));
    // The header has 36 characters of two bytes each after the two-byte mark, so its last
    // character, '0', sits at byte 2 + 35 * 2 = 72. From there the 12 bytes are that '0', its CR
    // LF, the CR LF of the blank line, and the '[' of the first key.
    EXPECT_EQ(std::string("0\0\r\0\n\0\r\0\n\0[\0", 12), EncodeRegExportFile(lines).substr(72, 12));
}

TEST(RegExportFormat, RefusesNamesItCannotCarryAndMissingKeys) {
    FakeRegistryHost host;
    RegistryStore store(host);
    ControllerRegistry registry(store);
    std::vector<std::string> lines;
    std::string error;
    // Nothing has been set yet, so the key does not exist. The writer must say so rather than
    // produce a file with a header alone.
    EXPECT_FALSE(FormatRegExport(registry, HKEY_CURRENT_USER, kKey, &lines, &error));
    EXPECT_EQ("no such key", error);
    // The registry itself takes a name with a line break, but a file read line by line cannot
    // carry it. Value data has hex as a way out and a name has none, so the whole export fails.
    registry.SetValue(HKEY_CURRENT_USER, kKey, u"Two\nlines", REG_SZ, SzBytes(u"x"));
    EXPECT_FALSE(FormatRegExport(registry, HKEY_CURRENT_USER, kKey, &lines, &error));
    EXPECT_NE(std::string::npos, error.find("line break")) << error;
}

TEST(RegExportFormat, ReadsWhatOtherWritersMake) {
    FakeRegistryHost host;
    RegistryStore store(host);
    ControllerRegistry registry(store);
    // The value sits one level below Old, so the deletion line for Old has to take a key that
    // still has a subkey.
    registry.SetValue(HKEY_CURRENT_USER, u"Old\\Sub", u"v", REG_DWORD, DwordBytes(1));
    registry.SetValue(HKEY_CURRENT_USER, u"Keep", u"gone", REG_DWORD, DwordBytes(1));
    registry.SetValue(HKEY_CURRENT_USER, u"Keep", u"", REG_SZ, SzBytes(u"gone too"));
    // A hand-written UTF-8 file with a byte-order mark: comments, blanks around '=', upper-case
    // hex, fewer dword digits, continued hex with blanks, deletions of what exists and what does not.
    const std::string utf8 =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "; a comment\n"
        "[-HKEY_CURRENT_USER\\Old]\n"
        "[-HKEY_CURRENT_USER\\Never was]\n"
        "[HKEY_CURRENT_USER\\Keep]\n"
        "\"gone\"=-\n"
        "@=-\n"
        "\"missing\"=-\n"
        "  \"n\" = dword:A\n"
        "\"h\"=hex(2):41,00,\\\n"
        "    42 , 00,\\\n"
        "  00,00\n"
        "\"t\"=\"caf\xC3\xA9\"\n"
        "[HKLM\\Short\\Root]\n";
    // Deleting a key or a value that is not there counts as success, otherwise the "Never was" and
    // "missing" lines would end the import with an "apply:" message.
    ASSERT_EQ("", Import(registry, utf8));
    EXPECT_FALSE(registry.ListKey(HKEY_CURRENT_USER, u"Old", nullptr, nullptr));
    std::vector<std::string> shown;
    ASSERT_TRUE(registry.ShowKey(HKEY_CURRENT_USER, u"Keep", &shown));
    // Both old values of Keep are gone, and the new ones stand in file order. dword:A is 10. The
    // three hex lines join to 41,00,42,00,00,00, which is "AB" with its NUL.
    EXPECT_EQ(shown, (std::vector<std::string>{"  n = dword 10", "  h = expand_sz \"AB\"", "  t = sz \"caf\xC3\xA9\""}));
    // A key line with no values under it still makes the key, and the reader takes HKLM for the
    // long root name.
    EXPECT_TRUE(registry.ListKey(HKEY_LOCAL_MACHINE, u"Short\\Root", nullptr, nullptr));

    // UTF-16LE as the registry editor writes it, and the older REGEDIT4 with 8-bit text in hex(2).
    const std::string utf16 = EncodeRegExportFile({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Four]",
                                                   "\"e\"=hex(2):25,41,25,00", "\"s\"=\"\\u00e9\""});
    EXPECT_EQ("5: bad escape \\u in the text: write a backslash as \\\\ and a quote as \\\"", Import(registry, utf16));
    const std::string fixed = EncodeRegExportFile({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Four]",
                                                   "\"e\"=hex(2):25,41,25,00", "\"s\"=\"\u00e9\""});
    ASSERT_EQ("", Import(registry, fixed));
    shown.clear();
    ASSERT_TRUE(registry.ShowKey(HKEY_CURRENT_USER, u"Four", &shown));
    // Under the REGEDIT4 header, hex(2) data is 8-bit text: 25,41,25,00 is "%A%" with its NUL and
    // is widened to UTF-16 on import. Read directly as UTF-16, the same four bytes would be U+4125
    // followed by '%'.
    EXPECT_EQ(shown, (std::vector<std::string>{"  e = expand_sz \"%A%\"", "  s = sz \"\u00e9\""}));
}

// "00,00,...,00": count bytes of hex data.
std::string HexList(size_t count) {
    // Starts with one byte so that commas stand only between bytes. The result has 3 * count - 1
    // characters, and a count of 0 would still give one byte.
    std::string text = "00";
    for (size_t i = 1; i < count; ++i) text += ",00";
    return text;
}

std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(RegExportFormat, EachUnreadableLineIsNamedAndNothingChanges) {
    const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\T]\n\"before\"=dword:1\n";
    // Limits are tested one step past their end: 256 against 255, 16384 against 16383, 513 levels
    // against 512. The 600000 hex bytes are under 1048576 as written but come to 1200000 once
    // REGEDIT4 text is widened. Texts with a NUL inside are given a length, because building a
    // string from a plain literal stops at the first NUL. Length 9 in the half-character case
    // takes in the literal's own closing NUL as the odd byte.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "1: empty file, not a registry export"},
        {"REGEDIT5\n", "1: not a registry export file: want \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" on the first line"},
        {"\xFE\xFF\0W", "1: UTF-16 big-endian text is not read: save it as UTF-16LE or UTF-8"},
        {head + "\"a\"=\"\xC3\x28\"\n", "5: not UTF-8 text (nor UTF-16LE with its byte-order mark)"},
        {std::string("\xFF\xFE" "R\0\n\0\x00\xD8\n\0", 10), "2: not well-formed UTF-16 text (an unpaired surrogate)"},
        {std::string("\xFF\xFE" "R\0E\0G\0", 9), "1: UTF-16 text ends in half a character"},
        {"REGEDIT4\n\"a\"=dword:1\n", "2: a value line before any [KEY] line"},
        {head + "[HKEY_CURRENT_USER\\T\n", "5: a key line must end with ']'"},
        {head + "[]\n", "5: empty key name"},
        {head + "[HKEY_CLASSES_ROOT\\x]\n", "5: unknown root key \"HKEY_CLASSES_ROOT\": the handset has HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE"},
        {head + "[HKEY_CURRENT_USER\\a\\\\b]\n", "5: bad key path \"HKEY_CURRENT_USER\\a\\\\b\": an empty name between backslashes or a name longer than 255 characters"},
        {head + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n", "5: bad key path \"HKEY_CURRENT_USER\\" + std::string(256, 'k') + "\": an empty name between backslashes or a name longer than 255 characters"},
        {head + "[-HKEY_LOCAL_MACHINE]\n", "5: a root key cannot be deleted"},
        {head + "[-HKEY_CURRENT_USER\\T]\n\"a\"=dword:1\n", "6: a value line under a [-KEY] deletion"},
        {head + "a=dword:1\n", "5: not a key line ([KEY]) nor a value line (\"NAME\"=DATA or @=DATA)"},
        {head + "\"a=dword:1\n", "5: a value name has no closing quote"},
        {head + "\"a\\q\"=dword:1\n", "5: bad escape \\q in a value name: write a backslash as \\\\ and a quote as \\\""},
        {head + "\"" + std::string(16384, 'v') + "\"=dword:1\n", "5: value name longer than 16383 characters"},
        {head + "\"a\" dword:1\n", "5: want '=' after the value name"},
        {head + "\"a\"=\"text\n", "5: the text has no closing quote"},
        {head + "\"a\"=\"C:\\Windows\"\n", "5: bad escape \\W in the text: write a backslash as \\\\ and a quote as \\\""},
        {head + "\"a\"=\"text\" more\n", "5: text after the closing quote"},
        {head + "\"a\"=dword:\n", "5: bad dword \"\": want up to 8 hex digits, as dword:0000000a"},
        {head + "\"a\"=dword:123456789\n", "5: bad dword \"123456789\": want up to 8 hex digits, as dword:0000000a"},
        {head + "\"a\"=dword:12g4\n", "5: bad dword \"12g4\": want up to 8 hex digits, as dword:0000000a"},
        {head + "\"a\"=hex(x):00\n", "5: bad hex(TYPE): want the type number in up to 8 hex digits, as hex(2):"},
        {head + "\"a\"=hex(2:00\n", "5: bad hex(TYPE): want the type number in up to 8 hex digits, as hex(2):"},
        {head + "\"a\"=hex 00\n", "5: want ':' after hex or hex(TYPE)"},
        {head + "\"a\"=hex:0g\n", "5: bad hex data at \"0g\": want bytes of two hex digits separated by commas"},
        {head + "\"a\"=hex:001\n", "5: bad hex data at \"001\": want bytes of two hex digits separated by commas"},
        {head + "\"a\"=hex:00 11\n", "5: bad hex data at \"11\": want bytes of two hex digits separated by commas"},
        {head + "\"a\"=hex:00,,11\n", "5: empty byte in hex data (two commas, or one at the start)"},
        {head + "\"a\"=hex:00,\\\n  11,\\\n  zz\n", "7: bad hex data at \"zz\": want bytes of two hex digits separated by commas"},
        {head + "\"a\"=\"x\\\\\"\\\n\"b\"=dword:1\n", "5: only hex data goes on after a backslash at the end of a line"},
        {head + "\"a\"=sz:text\n", "5: bad value data: want \"text\", dword:, hex:, hex(TYPE): or - (delete)"},
        // What the registry would refuse, or what no export or save could write back.
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\T]\n\"before\"=dword:1\n\"a\"=hex(2):" + HexList(600000) + "\n",
         "5: value data longer than 1048576 bytes once widened to UTF-16"},
        {head + "[HKEY_CURRENT_USER" + Repeated("\\k", 513) + "]\n", "5: key path deeper than 512 levels"},
        {head + std::string("\"a\0b\"=dword:1\n", 15), "5: a value name holds a NUL or a line break"},
        {head + "\"a\rb\"=dword:1\n", "5: a value name holds a NUL or a line break"},
        {head + "[HKEY_CURRENT_USER\\a\rb]\n", "5: a key name holds a NUL or a line break"},
        {head + std::string("[HKEY_CURRENT_USER\\a\0b]\n", 24), "5: a key name holds a NUL or a line break"},
    };
    for (const auto& c : cases) {
        // Cut to 120 characters because the longest case text runs to about 1.8 million and would
        // flood the failure output.
        SCOPED_TRACE(c.text.substr(0, 120));
        // A new host, store and registry for each case, so nothing left by one case can hide or
        // cause a failure in the next.
        FakeRegistryHost host;
        RegistryStore store(host);
        ControllerRegistry registry(store);
        EXPECT_EQ(c.error, Import(registry, c.text));
        // Nothing of the file was applied, not even the lines before the bad one.
        std::vector<std::u16string> subkeys;
        // The empty path names the root key itself. If the lines from head had been applied, T
        // would be listed here.
        ASSERT_TRUE(registry.ListKey(HKEY_CURRENT_USER, u"", nullptr, &subkeys));
        EXPECT_TRUE(subkeys.empty());
    }
}

TEST(RegExportFormat, AChangedValueFiresItsWatchAnUnchangedOneDoesNot) {
    FakeRegistryHost host;
    RegistryStore store(host);
    ControllerRegistry registry(store);
    ProcessRegistry process(store);
    registry.SetValue(HKEY_CURRENT_USER, u"Clock", u"Changed", REG_DWORD, DwordBytes(1));
    HREGNOTIFY watch = nullptr;
    host.currentPid = 7;
    // The window handle is made up: the fake records each post to a handle and reports success, so
    // no window has to exist. The fake names process 7 as the current one only while the watch is
    // set up, and goes back to 0 before the controller's imports.
    ASSERT_EQ(S_OK, process.NotifyWindow(7, HKEY_CURRENT_USER, u"Clock", u"Changed", reinterpret_cast<HWND>(0x10),
                                         0x8067, 0, nullptr, &watch));
    host.currentPid = 0;
    const std::string same = "REGEDIT4\n[HKEY_CURRENT_USER\\Clock]\n\"Changed\"=dword:00000001\n";
    // The file writes the same four bytes the value already holds. The import succeeds, but a
    // watch answers to a change of data and not to a write, so no post may follow.
    ASSERT_EQ("", Import(registry, same));
    EXPECT_TRUE(host.posts.empty());
    ASSERT_EQ("", Import(registry, "REGEDIT4\n[HKEY_CURRENT_USER\\Clock]\n\"Changed\"=dword:00000002\n"));
    // The step from 1 to 2 must give exactly one post. The ASSERT also protects the access to
    // posts[0] below.
    ASSERT_EQ(1u, host.posts.size());
    EXPECT_EQ(0x8067u, host.posts[0].msg);
    EXPECT_TRUE(host.events.empty());   // the controller's own changes print no event line
}

}  // namespace
}  // namespace handset::testing
