/*
 * Loads place files through the graphics object's shared manager, which keeps one file per name
 * and counts its uses, and lets a local manager hold files for one owner and give them all back
 * together. The delayed loader takes the manager's file count in Begin and then finishes files one
 * index at a time. Loading the library installs the manager factory in the graphics layer.
 */
#include "engine/placefile/PlaceFileManager.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/NamedResourceRegistry.h"

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

namespace
{
const char* const PLACE_FILE_PATTERN = "place/*.place";

CReferenced* CreatePlaceFileManager(CGraphics* graphics)
{
    return new CPlaceFileManager(graphics);
}

// Graphics objects made while this library is loaded get their place-file manager.
[[maybe_unused]] const bool g_bFactoryInstalled =
    (CGraphics::InstallPlaceFileManagerFactory(&CreatePlaceFileManager), true);
} // namespace

CPlaceFileManager::~CPlaceFileManager()
{
    RemoveAllObjects();
}

ref_ptr<CPlaceFile> CPlaceFileManager::LoadPlaceFile(const char* path, bool delayed)
{
    // A null path is loaded under the empty name.
    const char* name = path ? path : "";
    ref_ptr<CPlaceFile> found = FindNamedResource(*this, name);
    // A live file held under the name is registered again, which counts one more use instead of
    // reading the file anew.
    if (IsLiveObject(found.Get()))
    {
        RegisterNamedResource(*this, found.Get());
        return found;
    }
    CFile file;
    if (!file.Open(name))
        throw CException("Unable to open .place file '%s'", name);
    ref_ptr<CPlaceFile> loaded = new CPlaceFile(m_pGraphics, name, m_pParticleSystem);
    loaded->Read(file);
    loaded->Bind(delayed);
    // Registration comes only after Read and Bind return, so an exception from either leaves no
    // entry for the name.
    RegisterNamedResource(*this, loaded.Get());
    return loaded;
}

void CPlaceFileManager::ScanPlaceFiles(bool delayed, std::vector<ref_ptr<CPlaceFile>>& files)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles(PLACE_FILE_PATTERN, names);
    // A file that throws stops the scan, and the files loaded before it stay appended to `files`.
    for (const CString& name : names)
        files.push_back(LoadPlaceFile(name.GetString(), delayed));
}

ref_ptr<IDelayedLoader> CPlaceFileManager::CreateDelayedLoader()
{
    return new CPlaceFileDelayedLoader(this);
}

CPlaceFileLocalManager::~CPlaceFileLocalManager()
{
    ReleaseAll();
}

ref_ptr<CPlaceFileManager> CPlaceFileLocalManager::GetManager() const
{
    ref_ptr<CPlaceFileManager> manager = m_pGraphics ? m_pGraphics->GetPlaceFileManager<CPlaceFileManager>() : nullptr;
    // Throws when there is no graphics object or it gives back no manager.
    if (!manager)
        throw CException("CPlaceFileLocalManager : FAILED : No place-file manager");
    return manager;
}

ref_ptr<CPlaceFile> CPlaceFileLocalManager::GetPlaceFile(const char* path, bool delayed)
{
    ref_ptr<CPlaceFile> file = GetManager()->LoadPlaceFile(path, delayed);
    // Kept here so ReleaseAll can give it back to the manager.
    AddObject(file.Get());
    return file;
}

void CPlaceFileLocalManager::LoadAllPlaceFiles()
{
    std::vector<ref_ptr<CPlaceFile>> files;
    GetManager()->ScanPlaceFiles(true, files);
    for (const ref_ptr<CPlaceFile>& file : files)
        AddObject(file.Get());
}

void CPlaceFileLocalManager::ReleaseAll()
{
    ref_ptr<CPlaceFileManager> manager = m_pGraphics ? m_pGraphics->GetPlaceFileManager<CPlaceFileManager>() : nullptr;
    // With no manager left, nothing is given back and only the lists are emptied.
    if (manager)
    {
        for (const ref_ptr<CPlaceFile>& file : m_Acquired)
            manager->ReleaseObject(file.Get());
    }
    FreeLists();
}

void CPlaceFileLocalManager::DetachAllListedObjects()
{
    for (const ref_ptr<CPlaceFile>& file : m_Distinct)
        if (IsLiveObject(file.Get()))
            file->DetachListedObjects();
}

void CPlaceFileDelayedLoader::Begin()
{
    // The count is fixed here, so files the manager gains after Begin are not loaded in this run.
    m_nCount = m_pManager->GetObjectCount();
}

void CPlaceFileDelayedLoader::LoadItem(int index)
{
    // Indexes outside that count, and empty slots, are ignored.
    if (index < 0 || index >= m_nCount)
        return;
    if (ref_ptr<CPlaceFile> file = m_pManager->GetObject(index))
        file->FinishLoading();
}

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
