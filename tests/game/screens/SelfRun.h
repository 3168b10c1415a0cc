#pragma once
// Runs one test of this program in a fresh copy of it, with environment switches set for the copy
// only. Header-only.

#include "tests/support/RunTool.h"
#include "tests/support/TestFolder.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace DialogTest
{

// The copy's exit status, or -1 when it could not be started or did not exit.
inline int RunTestInCopy(const std::string& test, const std::vector<std::pair<std::string, std::string>>& switches)
{
    std::vector<std::unique_ptr<Tests::CScopedEnvironment>> set;
    for (const auto& [name, value] : switches)
        set.push_back(std::make_unique<Tests::CScopedEnvironment>(name.c_str(), value.c_str()));
    return Tests::RunProgram({"/proc/self/exe", "--gtest_filter=" + test});
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace DialogTest
