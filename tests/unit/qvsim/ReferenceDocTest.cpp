// docs/qvsim.md stays the reference of the script language: it names every
// command of the table and every value the Clock writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Commands.h"
#include "apps/ClockApp.h"

namespace qvsim {
namespace {

TEST(ReferenceDoc, NamesEveryCommandAndEveryClockValue) {
    std::ifstream file(QV_SOURCE_DIR "/docs/qvsim.md");
    ASSERT_TRUE(file) << "docs/qvsim.md is missing";
    std::stringstream text;
    text << file.rdbuf();
    const std::string doc = text.str();
    for (const std::string& name : CommandNames())
        EXPECT_NE(doc.find("| `" + name), std::string::npos) << "command " << name << " has no row in docs/qvsim.md";
    for (const handset::ClockEntryKind kind : {handset::ClockEntryKind::Alarm, handset::ClockEntryKind::MemorialDay})
        for (const handset::ClockValue& value : handset::ClockApp::Values(kind))
            EXPECT_NE(doc.find(std::string("`") + value.name + "`"), std::string::npos)
                << "value " << value.name << " is not in docs/qvsim.md";
    for (const char* option : {"--realtime", "--events", "--echo", "--summary", "--schedule", "--version", "`--`"})
        EXPECT_NE(doc.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace qvsim
