/*
 * Gives each test object its own uniquely named scratch directory and deletes it, with everything
 * inside, when the object is destroyed. The directory sits under "scratch" in the folder named by
 * MORAVEL_TEST_BINARY_DIR, or under the current directory when that variable is unset. Write puts
 * files in it and creates any parent folders they need. Read loads a whole file as raw bytes.
 */
#include "TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Tests
{

CTestFolder::CTestFolder()
{
    const char* root = getenv("MORAVEL_TEST_BINARY_DIR");
    std::filesystem::path base = root ? std::filesystem::path(root) / "scratch" : std::filesystem::current_path() / "scratch";
    std::filesystem::create_directories(base);
    std::string pattern = (base / "testXXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so on success the pattern string
    // already holds the created path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = pattern;
}

CTestFolder::~CTestFolder()
{
    // Removal errors are collected here rather than thrown, so the destructor cannot throw.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

void CTestFolder::Write(const std::string& name, const std::string& content) const
{
    std::filesystem::path path = File(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string CTestFolder::Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace Tests
