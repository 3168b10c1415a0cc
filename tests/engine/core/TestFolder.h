#pragma once
// A scratch folder for one test, removed with everything in it when the test ends.

#include <string>

namespace Tests
{

class CTestFolder
{
public:
    CTestFolder();
    ~CTestFolder();
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::string& GetPath() const { return m_Path; }
    // `name` inside the folder.
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    // Writes `content` to `name` (folders on the way are created).
    void Write(const std::string& name, const std::string& content) const;
    // The whole content of a file; empty when missing.
    static std::string Read(const std::string& path);

private:
    std::string m_Path;
};

} // namespace Tests
