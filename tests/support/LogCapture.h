#pragma once
// Sends the process log to a scratch file for one test and reads its lines back without their
// time stamps. The log is disabled again when the capture ends. Header-only.

#include "engine/core/Log.h"
#include "tests/support/TestFolder.h"

#include <cctype>

#include <string>
#include <vector>

namespace Tests
{

class CLogCapture
{
public:
    CLogCapture();
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Every line written so far; the "[hh:mm:ss] " stamp is cut from stamped lines.
    std::vector<std::string> Lines() const;
    // True when some line contains `text`.
    bool Contains(const std::string& text) const;
    // The last line written so far; empty when there is none.
    std::string LastLine() const;
    // All lines joined with '\n', for failure messages.
    std::string Text() const;

private:
    CTestFolder m_Folder;
    std::string m_Path;
};

inline CLogCapture::CLogCapture() : m_Path(m_Folder.File("capture.log"))
{
    Engine::CLog::GetInstance().Init(m_Path.c_str());
}

inline CLogCapture::~CLogCapture()
{
    Engine::CLog::GetInstance().Init(nullptr);
}

inline std::vector<std::string> CLogCapture::Lines() const
{
    std::string text = CTestFolder::Read(m_Path);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        const char* shape = "[00:00:00] ";
        bool stamped = line.size() >= 11;
        for (size_t i = 0; stamped && i < 11; ++i)
            stamped = shape[i] == '0' ? isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
        lines.push_back(stamped ? line.substr(11) : line);
        start = end + 1;
    }
    return lines;
}

inline bool CLogCapture::Contains(const std::string& text) const
{
    for (const std::string& line : Lines())
    {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

inline std::string CLogCapture::LastLine() const
{
    const std::vector<std::string> lines = Lines();
    return lines.empty() ? std::string() : lines.back();
}

inline std::string CLogCapture::Text() const
{
    std::string joined;
    for (const std::string& line : Lines())
        joined += line + "\n";
    return joined;
}

} // namespace Tests
