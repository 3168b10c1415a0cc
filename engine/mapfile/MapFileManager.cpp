/*
 * Loads map files for the graphics object and tracks which of them each owner holds. At library
 * load, a factory is installed on the graphics object so that it can make a CMapFileManager.
 * LoadMapFile gives GetOrLoad a loader that opens the file, reads it through an archive and checks
 * that every byte was consumed. Only after that check does it bind the map's sprite files.
 * CMapFileLocalManager records what one owner took and hands it back to whichever manager the
 * graphics object has at that moment.
 */
#include "engine/mapfile/MapFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/graphics/Graphics.h"
#include "placesdk/PlaceException.h"

namespace Engine
{
namespace Graphics
{
namespace MapFile
{

namespace
{
// Each call makes a new manager bound to the graphics object it is given.
CReferenced* CreateMapFileManager(CGraphics* graphics)
{
    return new CMapFileManager(graphics);
}

// Graphics objects made while this library is loaded get their map-file manager.
[[maybe_unused]] const bool g_bFactoryInstalled = (CGraphics::InstallMapFileManagerFactory(&CreateMapFileManager), true);
} // namespace

CMapFileManager::~CMapFileManager()
{
    RemoveAllObjects();
}

ref_ptr<CMapFile> CMapFileManager::LoadMapFile(const char* path, bool delayed)
{
    // The lambda runs only when GetOrLoad has no live entry for the name, and it gets the name to
    // open.
    return GetOrLoad(path, [this, delayed](const char* name) {
        CFile file;
        if (!file.Open(name))
            throw CException("CMapFileManager::LoadMapFile() : Unable to open file '%s'", name);
        ref_ptr<CMapFile> loaded = new CMapFile(m_pGraphics, name);
        CArchive archive(file, false);
        try
        {
            loaded->Read(archive);
        }
        catch (...)
        {
            // The reader's messages (a short read, a chunk or a magic that is not the expected
            // one) do not say which map it was: the line before the refusal does.
            PlaceSDK::LogReadFailure("CMapFileManager::LoadMapFile(...)", name, file.Tell());
            // The bare rethrow keeps the reader's own exception type for the caller.
            throw;
        }
        // A map is accepted only when the reader stopped exactly at the end of the file. For
        // example, a 1000-byte file whose last layer ends at offset 990 is refused.
        if (file.Tell() != file.GetSize())
            throw CException("CMapFileManager::LoadMapFile() : File corrupted '%s'", name);
        // Sprite files are bound only after the size check, so a corrupted map never starts
        // loading sprites.
        loaded->LoadSpriteFiles(delayed);
        return loaded;
    });
}

ref_ptr<IDelayedLoader> CMapFileManager::CreateDelayedLoader()
{
    return new CMapFileDelayedLoader();
}

CMapFileLocalManager::~CMapFileLocalManager()
{
    ReleaseAll();
    FreeLists();
}

ref_ptr<CMapFileManager> CMapFileLocalManager::GetManager() const
{
    // This is null when there is no graphics object or it has no manager, and that case throws.
    ref_ptr<CMapFileManager> manager = m_pGraphics ? m_pGraphics->GetMapFileManager() : nullptr;
    if (!manager)
        throw CException("CMapFileLocalManager : FAILED : No map-file manager");
    return manager;
}

ref_ptr<CMapFile> CMapFileLocalManager::GetMapFile(const char* path)
{
    ref_ptr<CMapFile> file = GetManager()->GetMapFile(path);
    AddObject(file.Get());
    return file;
}

void CMapFileLocalManager::ReleaseMapFile(CMapFile* file)
{
    // This keeps the map alive until both managers have dropped it, because ReleaseAll passes a
    // pointer taken from the local list itself.
    ref_ptr<CMapFile> held = file;
    // When the graphics object or its manager is gone, only the local record is removed.
    if (ref_ptr<CMapFileManager> manager = m_pGraphics ? m_pGraphics->GetMapFileManager() : nullptr)
        manager->ReleaseMapFile(file);
    RemoveObject(file);
}

void CMapFileLocalManager::ReleaseAll()
{
    // The front is read again on each pass because ReleaseMapFile changes this list through
    // RemoveObject.
    while (!m_Acquired.empty())
        ReleaseMapFile(m_Acquired.front().Get());
}

} // namespace MapFile
} // namespace Graphics
} // namespace Engine
