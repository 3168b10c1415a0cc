#pragma once
// Folders that the file manager reads in data-folder mode while they are mounted: names given to
// CFile::Open resolve inside them, in the first folder before the others. The file manager is
// cleared and left in pak mode afterwards. A scratch folder of its own that it reads so. Header-only.

#include "engine/core/FileManager.h"
#include "tests/support/TestFolder.h"

#include <string>
#include <vector>

namespace Tests
{

class CMountedFolders
{
public:
    explicit CMountedFolders(const std::vector<std::string>& folders)
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        for (const std::string& folder : folders)
            files.AddFolder(folder.c_str());
    }
    ~CMountedFolders()
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(false);
    }
    CMountedFolders(const CMountedFolders&) = delete;
    CMountedFolders& operator=(const CMountedFolders&) = delete;
};

class CDataFolder : public CTestFolder
{
public:
    CDataFolder() : m_Mounted({GetPath()}) {}

private:
    CMountedFolders m_Mounted;
};

} // namespace Tests
