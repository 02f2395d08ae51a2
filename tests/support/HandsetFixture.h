// A test fixture with a fresh handset, its output lines, and programs whose
// entry points are test lambdas, so a test can run code inside simulated
// processes and threads.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Handset.h"

namespace qvtest {

using ProgramBody = std::function<int(LPWSTR cmdLine)>;

class HandsetFixture : public ::testing::Test {
protected:
    HandsetFixture();
    ~HandsetFixture() override;

    // Registers a program at path whose entry point runs body.
    void Program(const std::u16string& path, ProgramBody body);
    DWORD Start(const std::u16string& path, const std::u16string& cmdLine = u"");
    // Runs body in a new process and lets the handset run until idle; the process id.
    DWORD RunProcess(ProgramBody body);

    bool HasLine(const std::string& text) const;
    std::string Output() const;

    handset::Handset hs;
    std::vector<std::string> lines;

private:
    int m_programCount = 0;
};

}  // namespace qvtest
