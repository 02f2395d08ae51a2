// Which files reg export and reg import may reach: any at all for a script,
// none for a served phone without a folder, and with --files DIR only what
// lies inside DIR, whatever "..", absolute names or links try.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HostFiles.h"
#include "Session.h"
#include "support/RunProgram.h"

namespace qvsim {
namespace {

// Builds a small folder tree on disk and checks which names HostFiles turns into paths and which
// it refuses, first directly and then through the reg commands of a session. The tree has an
// "inside" folder that files is confined to and an "outside" folder next to it, with links leading
// both ways out and one that stays in. Each test gets its own tree from the constructor.
class HostFilesTest : public ::testing::Test {
protected:
    HostFilesTest() : top(folder.path()) {
        ::mkdir((top + "/inside").c_str(), 0700);
        ::mkdir((top + "/inside/sub").c_str(), 0700);
        ::mkdir((top + "/outside").c_str(), 0700);
        // The outside file really exists, so a refusal can't be put down to a missing file. The
        // temporary stream closes at the end of the statement, which puts the content on disk
        // before any test looks.
        std::ofstream(top + "/outside/secret.reg") << "x";
        std::ofstream(top + "/inside/kept.reg") << "x";
        EXPECT_EQ(0, ::symlink((top + "/outside/secret.reg").c_str(), (top + "/inside/link.reg").c_str()));
        EXPECT_EQ(0, ::symlink((top + "/outside").c_str(), (top + "/inside/away").c_str()));
        // A relative link target is resolved from the folder holding the link, so near.reg leads
        // to inside/kept.reg and must be allowed.
        EXPECT_EQ(0, ::symlink("kept.reg", (top + "/inside/near.reg").c_str()));
        std::string error;
        EXPECT_TRUE(HostFiles::Inside(top + "/inside", &files, &error)) << error;
        // Resolve answers with links followed, so expected paths are built from the real name of
        // the folder; the temporary folder may itself lie behind a link. realpath allocates the
        // result, which is freed here.
        char* real = ::realpath((top + "/inside").c_str(), nullptr);
        inside = real;
        ::free(real);
    }

    // Members are initialised in declaration order and top is read from folder, so folder must
    // stay first.
    const qvtest::TempFolder folder;
    const std::string top;
    std::string inside;
    HostFiles files;
};

TEST_F(HostFilesTest, NamesAreKeptInsideTheFolder) {
    // "sub/.." is refused because it names the folder itself, not a file in it. "away/new.reg"
    // does not exist yet, so its parent must be resolved to see that it lies outside.
    // "missing/new.reg" is refused because a new file needs an existing parent folder.
    const struct {
        std::string name;
        std::string path;  // empty: refused
    } cases[] = {
        {"new.reg", inside + "/new.reg"},
        {"sub/new.reg", inside + "/sub/new.reg"},
        {"./kept.reg", inside + "/kept.reg"},
        {inside + "/kept.reg", inside + "/kept.reg"},
        {"near.reg", inside + "/kept.reg"},
        {"../outside/secret.reg", ""},
        {"sub/../../outside/secret.reg", ""},
        {"sub/..", ""},
        {top + "/outside/secret.reg", ""},
        {"/etc/passwd", ""},
        {"link.reg", ""},
        {"away/secret.reg", ""},
        {"away/new.reg", ""},
        {"missing/new.reg", ""},
        {"", ""},
        {"sub/", ""},
        {".", ""},
    };
    for (const auto& c : cases) {
        std::string path, error;
        const bool ok = files.Resolve(c.name, &path, &error);
        EXPECT_EQ(!c.path.empty(), ok) << c.name << ": " << path << error;
        if (ok) EXPECT_EQ(c.path, path) << c.name;
        else EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST_F(HostFilesTest, AServedPhoneWithoutAFolderReachesNoFileAndAScriptAnyFile) {
    std::string path, error;
    EXPECT_FALSE(HostFiles::None().Resolve("x.reg", &path, &error));
    EXPECT_NE(std::string::npos, error.find("--files")) << error;
    // A default HostFiles hands the name back unchanged, ".." included.
    EXPECT_TRUE(HostFiles().Resolve("../x.reg", &path, &error));
    EXPECT_EQ("../x.reg", path);
    HostFiles notAFolder;
    EXPECT_FALSE(HostFiles::Inside(top + "/inside/kept.reg", &notAFolder, &error));
    EXPECT_FALSE(HostFiles::Inside(top + "/nowhere", &notAFolder, &error));
}

// Deleting the key between export and import means that the value shown can only have come from
// the file.
TEST_F(HostFilesTest, RegExportAndImportGoThroughTheFolder) {
    SessionOptions options;
    options.hostFiles = files;
    std::ostringstream out;
    Session session(out, options);
    std::istringstream script(
        "reg set HKCU\\Qv Hour dword 7\n"
        "reg export HKCU\\Qv sub/qv.reg\n"
        "reg delete HKCU\\Qv\n"
        "reg import sub/qv.reg\n"
        "reg show HKCU\\Qv\n"
        "expect \"Hour = dword 7\"\n"
        "reg export HKCU\\Qv ../outside/qv.reg\n");
    EXPECT_EQ(kExitBadCommand, session.Run(script)) << out.str();
    // This message comes from the last script line, so it also proves that the run got past the
    // export, import and expect before it.
    EXPECT_NE(std::string::npos, out.str().find("reg export: ../outside/qv.reg")) << out.str();
    EXPECT_NE(0, ::access((top + "/outside/qv.reg").c_str(), F_OK));
}

}  // namespace
}  // namespace qvsim
