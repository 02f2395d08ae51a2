// Names for the cases of value-parameterised tests: letters and digits only,
// the same on every run and machine, so that `ctest -R` and
// `ctest --rerun-failed` can find a case again. GoogleTest would otherwise
// name a case by the raw bytes of its parameter.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace qvtest {

// "name and sound only" -> "NameAndSoundOnly"; "AppArgTimer:3" -> "AppArgTimer3".
inline std::string CamelCaseName(std::string_view text) {
    std::string name;
    bool startWord = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += startWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            startWord = false;
        } else {
            startWord = true;
        }
    }
    return name;
}

// A case's name from a text that describes it, made unique by its index.
template <typename Param>
std::string CaseName(const ::testing::TestParamInfo<Param>& info, std::string_view text) {
    const std::string name = CamelCaseName(text);
    return (name.empty() ? std::string("Empty") : name) + "_" + std::to_string(info.index);
}

}  // namespace qvtest
