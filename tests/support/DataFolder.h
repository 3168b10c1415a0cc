#pragma once
// A scratch folder that the file manager reads in data-folder mode while it exists: names given
// to CFile::Open resolve inside it. The file manager is cleared and left in pak mode afterwards.
// Header-only.

#include "engine/core/FileManager.h"
#include "tests/support/TestFolder.h"

namespace Tests
{

class CDataFolder : public CTestFolder
{
public:
    CDataFolder()
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(GetPath().c_str());
    }
    ~CDataFolder()
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(false);
    }
};

} // namespace Tests
