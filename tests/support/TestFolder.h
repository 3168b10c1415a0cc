#pragma once
// Fixtures shared by every test program (header-only, so a program links nothing for them):
// a private scratch folder under the build directory, removed with everything in it when the
// test ends, and a scoped change of one environment variable.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Tests
{

class CTestFolder
{
public:
    CTestFolder()
    {
        const char* build = std::getenv("MORAVEL_TEST_BINARY_DIR");
        std::filesystem::path base = std::filesystem::path(build && *build ? build : ".") / "scratch";
        std::filesystem::create_directories(base);
        std::string pattern = (base / "testXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for " + pattern);
        m_Path = std::filesystem::canonical(pattern).string();
    }
    ~CTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::string& GetPath() const { return m_Path; }
    const std::string& Path() const { return m_Path; }
    // The absolute path of `name` inside the folder.
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

    // Writes `content` to `name`, creating the folders on the way.
    void Write(const std::string& name, const std::string& content) const
    {
        const std::filesystem::path path = File(name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    void WriteFile(const std::string& name, const std::string& content) const { Write(name, content); }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(File(name)); }

    // The whole content of a file; empty when it is missing.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    std::string m_Path;
};

// Sets (or, with nullptr, unsets) an environment variable and restores it at the end.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        Set(value);
    }
    ~CScopedEnvironment() { Set(m_Old ? m_Old->c_str() : nullptr); }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    void Set(const char* value)
    {
        if (value)
            setenv(m_Name.c_str(), value, 1);
        else
            unsetenv(m_Name.c_str());
    }

    std::string m_Name;
    std::optional<std::string> m_Old;
};

} // namespace Tests
