#pragma once
// Sends the process log to a scratch file for one test and reads its lines back without their
// time stamps. The log is disabled again when the capture ends.

#include "TestFolder.h"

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
    // All lines joined with '\n', for failure messages.
    std::string Text() const;

private:
    CTestFolder m_Folder;
    std::string m_Path;
};

} // namespace Tests
