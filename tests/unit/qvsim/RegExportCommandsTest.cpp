// `reg export` and `reg import` as a script uses them: files on the disk, the
// service reloading its alarms when an import changes "Changed", and an
// import that stops at a bad line having changed nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "registry/ControllerRegistry.h"
#include "support/RunProgram.h"
#include "text/TextLines.h"

namespace qvsim {
namespace {

// Plays scripts that use `reg export` and `reg import` and checks the exit status, the exact
// messages and the .reg files left behind. Play gives each script a Session of its own that ends
// before Play returns, so keys pass from one run to the next by way of files in the test's
// temporary folder. Write puts a hand-made .reg file there before a run, and Read fetches an
// exported one after it. The later tests cover imports that are refused: a bad line, key paths
// past the limits, and paths that are not plain files of a bounded size.
class RegExportCommandsTest : public ::testing::Test {
protected:
    struct Played {
        int status;
        std::string output;
    };

    // The Session gets a single stream, so error reports land in output in the order they were
    // printed, mixed with what the commands print.
    Played Play(const std::string& script) {
        std::ostringstream out;
        Session session(out);
        std::istringstream in(script);
        const int status = session.Run(in);
        return {status, out.str()};
    }

    // Whatever makes the read fail gives "(missing)" and the error text is dropped, so a test can
    // check that a file was not written with one plain comparison.
    std::string Read(const std::string& name) const {
        std::string bytes, error;
        return handset::ReadWholeFile(dir + "/" + name, &bytes, &error) ? bytes : "(missing)";
    }

    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next Play opens it. Binary mode keeps the line ends as given.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }

    // Must stay above dir: members are initialised in the order they are declared, and dir refers
    // to the path that folder holds.
    const qvtest::TempFolder folder;
    const std::string& dir = folder.path();
};

TEST_F(RegExportCommandsTest, ExportImportExportGivesTheSameFile) {
    // The values pick the awkward cases of the format: a non-ASCII letter, quotes inside a string,
    // a value with an empty name, and a type number without a name. Exporting a key that does not
    // exist prints a message but does not fail the run, and leaves no file.
    const Played first = Play(
        "reg set HKCU\\Software\\Qv Name sz \"Caf\xC3\xA9 \\\"7\\\"\"\n"
        "reg set HKCU\\Software\\Qv\\Alarm Hour dword 7\n"
        "reg set HKCU\\Software\\Qv\\Alarm \"\" expand_sz %WINDIR%\n"
        "reg setraw HKCU\\Software\\Qv\\Alarm Odd 0x20 00ff\n"
        "reg export HKCU\\Software\\Qv " + dir + "/one.reg\n"
        "reg export HKCU\\Software\\Nope " + dir + "/none.reg\n"
        "expect \"no such key\"\n");
    ASSERT_EQ(kExitOk, first.status) << first.output;
    EXPECT_EQ("(missing)", Read("none.reg"));
    const std::string exported = Read("one.reg");
    // The file starts with the UTF-16LE byte order mark and then "Win" in two-byte units, 2 + 6 =
    // 8 bytes. The length is spelled out because the literal holds NULs, and rfind from position 0
    // can match nowhere but at the start.
    EXPECT_EQ(0u, exported.rfind(std::string("\xFF\xFEW\0i\0n\0", 8), 0));

    const Played second = Play("reg import " + dir + "/one.reg\nreg export HKCU\\Software\\Qv " + dir + "/two.reg\n"
                               "reg show HKCU\\Software\\Qv\\Alarm\n");
    ASSERT_EQ(kExitOk, second.status) << second.output;
    EXPECT_EQ(exported, Read("two.reg"));
    // Comparing the whole output also shows that import and export print nothing when they
    // succeed.
    EXPECT_EQ("  Hour = dword 7\n  (default) = expand_sz \"%WINDIR%\"\n  Odd = 32 00ff\n", second.output);
}

TEST_F(RegExportCommandsTest, AnImportThatChangesChangedMakesTheServiceReload) {
    // Hour 9 and Minute 0x0a put the alarm at 09:10. The handset's clock starts at 09:00, so the
    // `wait 10m` below ends exactly on it.
    Write("clock.reg",
          "Windows Registry Editor Version 5.00\n\n"
          "[HKEY_CURRENT_USER\\Software\\Harnova\\Clock\\Alarm]\n"
          "\"Changed\"=dword:00000001\n\n"
          "[HKEY_CURRENT_USER\\Software\\Harnova\\Clock\\Alarm\\1]\n"
          "\"Name\"=\"Wake\"\n\"Hour\"=dword:00000009\n\"Minute\"=dword:0000000a\n\"Use\"=dword:00000001\n");
    // The last expectation looks at what the second import printed, since that import is the last
    // command before it. The same file read again must not bring a second reload.
    const Played played = Play("boot\nreg import " + dir + "/clock.reg\nexpect \"_OnAlarmChanged: 1\"\n"
                               "wait 10m\nexpect \"OnFireAlarm: Wake 1\"\n"
                               "reg import " + dir + "/clock.reg\nexpect no _OnAlarmChanged\n");
    EXPECT_EQ(kExitOk, played.status) << played.output;
}

TEST_F(RegExportCommandsTest, AnImportStoppedByABadLineChangesNothing) {
    Write("bad.reg",
          "Windows Registry Editor Version 5.00\n\n"
          "[HKEY_CURRENT_USER\\Software\\Qv]\n"
          "\"Good\"=dword:00000001\n"
          "[-HKEY_CURRENT_USER\\Software\\Keep]\n"
          "\"Bad\"=dword:xyz\n");
    {
        // One handset at a time: this one ends before Play makes the next.
        std::ostringstream out;
        Session session(out);
        std::istringstream in("reg set HKCU\\Software\\Keep v dword 1\nreg import " + dir + "/bad.reg\n");
        EXPECT_EQ(kExitBadCommand, session.Run(in));
        EXPECT_EQ("-:2: " + dir + "/bad.reg:6: a value line under a [-KEY] deletion\n", out.str());
        handset::ControllerRegistry& registry = session.handset().registry();
        // ListKey serves here as a test of existence, with null for both lists. It has to run
        // inside this block, while the session and its registry are alive.
        EXPECT_FALSE(registry.ListKey(HKEY_CURRENT_USER, u"Software\\Qv", nullptr, nullptr));
        EXPECT_TRUE(registry.ListKey(HKEY_CURRENT_USER, u"Software\\Keep", nullptr, nullptr));
    }

    const Played missing = Play("reg import " + dir + "/nothing.reg\n");
    // The command line itself is well formed, so a file that cannot be read ends with
    // kExitWrongState and not kExitBadCommand.
    EXPECT_EQ(kExitWrongState, missing.status);
    EXPECT_EQ("-:1: reg import: cannot read " + dir + "/nothing.reg: No such file or directory\n", missing.output);
}

}  // namespace
}  // namespace qvsim

namespace qvsim {
namespace {

// A key path past the registry's limits (a script's, or a page's 63 KB
// request) is refused with the limits named; the deepest tree allowed is
// exported and read back whole.
TEST_F(RegExportCommandsTest, KeysPastTheLimitsAreRefusedAndTheDeepestTreeRoundTrips) {
    std::string deepest = "HKCU\\Deep";
    // Deep is the first level and the loop adds 511 more, which makes 512. The extra \k in the
    // next script is level 513 and must be refused.
    for (int i = 1; i < 512; ++i) deepest += "\\k";
    const Played refused = Play("reg set " + deepest + "\\k V dword 1\n");
    EXPECT_EQ(kExitBadCommand, refused.status);
    EXPECT_NE(std::string::npos, refused.output.find("512 levels deep")) << refused.output;
    EXPECT_EQ(kExitBadCommand, Play("reg set HKCU\\" + std::string(256, 'n') + " V dword 1\n").status);

    // The key is deleted between the export and the import, so the value shown at the end can have
    // come from nowhere but the file.
    const Played deep = Play("reg set " + deepest + " V dword 7\n"
                             "reg export HKCU\\Deep " + dir + "/deep.reg\n"
                             "reg delete HKCU\\Deep\n"
                             "reg import " + dir + "/deep.reg\n"
                             "reg show " + deepest + "\n"
                             "expect \"V = dword 7\"\n");
    EXPECT_EQ(kExitOk, deep.status) << deep.output.substr(0, 2000);
}

}  // namespace
}  // namespace qvsim

namespace qvsim {
namespace {

// reg import reads regular files of a stated size only: a device, a pipe
// nobody writes, a folder or a file past the size is refused at once.
TEST_F(RegExportCommandsTest, ImportReadsRegularFilesOfBoundedSizeOnly) {
    ASSERT_EQ(0, ::mkfifo((dir + "/fifo").c_str(), 0600));
    ::mkdir((dir + "/folder").c_str(), 0700);
    {
        std::ofstream(dir + "/huge.reg");
    }
    // Growing the empty file with truncate gives it a size one byte past the limit without writing
    // that much data.
    ASSERT_EQ(0, ::truncate((dir + "/huge.reg").c_str(), static_cast<off_t>(handset::kMaxReadFileBytes) + 1));
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {dir + "/fifo", "not a regular file"},
        {dir + "/folder", "is a folder"},
        {dir + "/huge.reg", "larger than"},
        {dir + "/missing.reg", "No such file"},
    };
    for (const auto& c : cases) {
        const Played played = Play("reg import " + c.path + "\n");
        EXPECT_EQ(kExitWrongState, played.status) << c.path;
        EXPECT_NE(std::string::npos, played.output.find(c.why)) << c.path << ": " << played.output;
    }
}

}  // namespace
}  // namespace qvsim
