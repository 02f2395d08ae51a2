// The list of calls `fail` accepts is the handset's own: every platform call
// that asks CallFaults.h by name is in it, and nothing else is; and no call
// asks the fault switch another way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "faults/FaultableCalls.h"

namespace {

// The names the handset's sources pass to CallFails (directly or through
// the registry's Fails helper).
std::set<std::string> NamesAskedInSources() {
    const std::regex asks(R"re(\b(?:CallFails|Fails)\("([A-Za-z0-9_]+)"\))re");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QV_SOURCE_DIR "/handset")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), asks); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

// Outside handset/faults/, no source asks the fault switch but through
// CallFaults.h: the managers never see it.
TEST(FaultableCalls, OnlyTheOneHelperAsksTheFaultSwitch) {
    const std::regex asksDirectly(R"re(\bShouldFail\w*\(|faults\(\)\.)re");
    const std::filesystem::path faults = std::filesystem::path(QV_SOURCE_DIR "/handset/faults");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QV_SOURCE_DIR "/handset")) {
        const auto extension = entry.path().extension();
        if ((extension != ".cpp" && extension != ".h") || entry.path().parent_path() == faults) continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        EXPECT_FALSE(std::regex_search(source, asksDirectly)) << entry.path() << " asks the fault switch itself";
    }
}

TEST(FaultableCalls, ListsExactlyTheCallsThatAskShouldFail) {
    const auto listed = handset::FaultableCalls();
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    const std::set<std::string> asked = NamesAskedInSources();
    ASSERT_GT(asked.size(), 40u);
    for (const std::string& name : asked) EXPECT_TRUE(handset::IsFaultableCall(name)) << name << " is not listed";
    for (std::string_view name : listed) EXPECT_TRUE(asked.count(std::string(name))) << name << " asks nothing";
    EXPECT_FALSE(handset::IsFaultableCall("RegOpenKey"));
}

}  // namespace
