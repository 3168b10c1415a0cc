#pragma once
// Loading spread over frames: every named object manager (sprite files, place files, map files,
// sound samples) owns a delayed loader that loads the objects asked for while a loading screen is
// shown, one item per step; CDelayedLoaders chains the loaders into one numbered list of items.
// CGraphicsManagerServices gives the application its view (IObjectManagerService) of the managers
// the graphics object holds.

#include "engine/app/ApplicationServices.h"
#include "engine/core/Referenced.h"
#include "engine/core/ObjectManager.h"

#include <vector>

namespace Engine
{

namespace Graphics
{
class CGraphics;
namespace SprFile
{
class CSprFileManager;
}
namespace MapFile
{
class CMapFileManager;
}
namespace PlaceFile
{
class CPlaceFileManager;
}
} // namespace Graphics

// (IDelayedLoader, the loaders' interface, lives with the object managers: ObjectManager.h.)

// The application's view of the graphics object's sprite-file manager: its delayed loader and the
// names of its live files.
class CSprFileManagerService : public IObjectManagerService
{
public:
    void Attach(Graphics::SprFile::CSprFileManager* manager) { m_pManager = manager; }
    ref_ptr<IDelayedLoader> GetDelayedLoader() override;
    void GetLiveObjectNames(std::vector<CString>& names) override;

private:
    Graphics::SprFile::CSprFileManager* m_pManager = nullptr;
};

// The same for the map-file manager (its loader has no items).
class CMapFileManagerService : public IObjectManagerService
{
public:
    void Attach(Graphics::MapFile::CMapFileManager* manager) { m_pManager = manager; }
    ref_ptr<IDelayedLoader> GetDelayedLoader() override;
    void GetLiveObjectNames(std::vector<CString>& names) override;

private:
    Graphics::MapFile::CMapFileManager* m_pManager = nullptr;
};

// The same for the place-file manager (its loader finishes the files loaded with the delayed flag).
class CPlaceFileManagerService : public IObjectManagerService
{
public:
    void Attach(Graphics::PlaceFile::CPlaceFileManager* manager) { m_pManager = manager; }
    ref_ptr<IDelayedLoader> GetDelayedLoader() override;
    void GetLiveObjectNames(std::vector<CString>& names) override;

private:
    Graphics::PlaceFile::CPlaceFileManager* m_pManager = nullptr;
};

// The object managers of a graphics object as the application reaches them. The managers that do
// not exist yet stay null.
class CGraphicsManagerServices
{
public:
    // The services over the managers of `graphics` (none without one); valid while it lives.
    SGraphicsObjectManagers Get(Graphics::CGraphics* graphics);

private:
    CSprFileManagerService m_SprFiles;
    CMapFileManagerService m_MapFiles;
    CPlaceFileManagerService m_PlaceFiles;
};

class CDelayedLoaders : public CReferenced
{
public:
    void Add(const ref_ptr<IDelayedLoader>& loader) { m_Loaders.push_back(loader); }

    void Begin();
    void End();
    // The sum of the loaders' counts.
    int GetItemCount();
    // Item `index` of the chained list: the loader whose range holds it loads its own item; an
    // index outside every range does nothing.
    void LoadItem(int index);

    const std::vector<ref_ptr<IDelayedLoader>>& GetLoaders() const { return m_Loaders; }

private:
    std::vector<ref_ptr<IDelayedLoader>> m_Loaders;
};

} // namespace Engine
