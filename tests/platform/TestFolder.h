#pragma once
// Fixtures shared by the platform tests: a private scratch folder under the build directory and a
// scoped change of one environment variable.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace PlatformTest
{
// A fresh folder (mode 0700) under the build directory, removed with everything in it at the end.
class CTestFolder
{
public:
    CTestFolder()
    {
        const char* build = std::getenv("MORAVEL_TEST_BINARY_DIR");
        std::string pattern = std::string(build && *build ? build : ".") + "/platform-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for " + pattern);
        m_path = std::filesystem::canonical(pattern).string();
    }
    ~CTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::string& Path() const
    {
        return m_path;
    }
    // The absolute path of `relative` inside the folder.
    std::string operator/(const std::string& relative) const
    {
        return m_path + "/" + relative;
    }
    // Creates a file (and its folders) with `contents`.
    void WriteFile(const std::string& relative, const std::string& contents) const
    {
        const std::filesystem::path path = m_path + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    void MakeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(m_path + "/" + relative);
    }

private:
    std::string m_path;
};

// Sets (or, with nullptr, unsets) an environment variable and restores it at the end.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(value);
    }
    ~CScopedEnvironment()
    {
        Set(m_old ? m_old->c_str() : nullptr);
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    void Set(const char* value)
    {
        if (value)
            setenv(m_name.c_str(), value, 1);
        else
            unsetenv(m_name.c_str());
    }

    std::string m_name;
    std::optional<std::string> m_old;
};
}
