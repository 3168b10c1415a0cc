#pragma once
// Runs one test of this program in a fresh copy of it, with environment switches set for the copy
// only. Header-only.

#include "tests/support/RunTool.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace DialogTest
{

// The copy's exit status, or -1 when it could not be started or did not exit.
inline int RunTestInCopy(const std::string& test, const std::vector<std::pair<std::string, std::string>>& switches)
{
    for (const auto& [name, value] : switches)
        setenv(name.c_str(), value.c_str(), 1);
    const int status = Tests::RunProgram({"/proc/self/exe", "--gtest_filter=" + test});
    for (const auto& [name, value] : switches)
        unsetenv(name.c_str());
    return status;
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace DialogTest
