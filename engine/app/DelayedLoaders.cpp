/*
 * Chains the delayed loaders of several object managers into one list of items and gives the
 * application a service view of each graphics object manager. CDelayedLoaders forwards Begin and
 * End to every loader in the order they were added. It maps a global item index onto the loader
 * whose range holds it. CGraphicsManagerServices points its three services at the managers of the
 * given graphics object and hands them out in an SGraphicsObjectManagers.
 */
#include "engine/app/DelayedLoaders.h"

#include "engine/graphics/Graphics.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/mapfile/MapFileManager.h"
#include "engine/placefile/PlaceFileManager.h"

namespace Engine
{

// Loaders start in the order they were added, which is also the order of their item ranges.
void CDelayedLoaders::Begin()
{
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
        loader->Begin();
}

void CDelayedLoaders::End()
{
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
        loader->End();
}

// The counts are asked again on every call, and LoadItem asks them again too; a loader whose count
// changes between Begin and the loading loop shifts every later range.
int CDelayedLoaders::GetItemCount()
{
    int total = 0;
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
        total += loader->GetItemCount();
    return total;
}

void CDelayedLoaders::LoadItem(int index)
{
    // With counts 3, 0 and 5, index 4 skips [0,3) and the empty [3,3), falls in [3,8) and loads
    // item 1 of the third loader; index 8 or a negative index matches no range.
    int first = 0;
    for (const ref_ptr<IDelayedLoader>& loader : m_Loaders)
    {
        const int count = loader->GetItemCount();
        if (index >= first && index < first + count)
        {
            loader->LoadItem(index - first);
            return;
        }
        first += count;
    }
}

// Null while no manager is attached; otherwise the manager makes the loader on each call.
ref_ptr<IDelayedLoader> CSprFileManagerService::GetDelayedLoader()
{
    return m_pManager ? m_pManager->CreateDelayedLoader() : nullptr;
}

void CSprFileManagerService::GetLiveObjectNames(std::vector<CString>& names)
{
    if (m_pManager)
        m_pManager->GetLiveObjectNames(names);
}

ref_ptr<IDelayedLoader> CMapFileManagerService::GetDelayedLoader()
{
    return m_pManager ? m_pManager->CreateDelayedLoader() : nullptr;
}

void CMapFileManagerService::GetLiveObjectNames(std::vector<CString>& names)
{
    if (m_pManager)
        m_pManager->GetLiveObjectNames(names);
}

ref_ptr<IDelayedLoader> CPlaceFileManagerService::GetDelayedLoader()
{
    return m_pManager ? m_pManager->CreateDelayedLoader() : nullptr;
}

void CPlaceFileManagerService::GetLiveObjectNames(std::vector<CString>& names)
{
    if (m_pManager)
        m_pManager->GetLiveObjectNames(names);
}

SGraphicsObjectManagers CGraphicsManagerServices::Get(Graphics::CGraphics* graphics)
{
    SGraphicsObjectManagers managers;
    ref_ptr<Graphics::SprFile::CSprFileManager> sprFiles = graphics ? graphics->GetSprFileManager() : nullptr;
    // Attach runs even when the manager is null, so a service left pointing at an earlier graphics
    // object's manager is cleared; the raw pointer stays valid only while the graphics object
    // keeps its manager.
    m_SprFiles.Attach(sprFiles.Get());
    // Only managers that exist get a service pointer in the result; the others keep their default.
    if (sprFiles)
        managers.m_pSprFiles = &m_SprFiles;
    ref_ptr<Graphics::MapFile::CMapFileManager> mapFiles = graphics ? graphics->GetMapFileManager() : nullptr;
    m_MapFiles.Attach(mapFiles.Get());
    if (mapFiles)
        managers.m_pMapFiles = &m_MapFiles;
    ref_ptr<Graphics::PlaceFile::CPlaceFileManager> placeFiles = graphics ? graphics->GetPlaceFileManager() : nullptr;
    m_PlaceFiles.Attach(placeFiles.Get());
    if (placeFiles)
        managers.m_pPlaceFiles = &m_PlaceFiles;
    return managers;
}

} // namespace Engine
