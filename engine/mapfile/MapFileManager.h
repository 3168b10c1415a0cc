#pragma once
// The graphics object's map-file manager: one loaded CMapFile per resource name, shared by use
// count, each bound to its sprite files before it is registered; the local manager of an owner
// that gives its maps back at once; and the delayed loader, which has nothing to do (a map's
// sprite files bring their own delayed work). The map-file layer is built above the graphics
// layer, so it hands the graphics object the factory of its manager when the library is loaded.

#include "engine/core/Referenced.h"
#include "engine/core/ObjectManager.h"
#include "engine/mapfile/MapFile.h"

namespace Engine
{
namespace Graphics
{
class CGraphics;

namespace MapFile
{

class CMapFileManager : public CReferenced, public CDelayedLoadingObjectManager<CMapFile>
{
public:
    explicit CMapFileManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Drops every entry whatever its use count.
    ~CMapFileManager() override;

    // The map of the name, loaded when no live one is held: the file is opened through the file
    // manager ("CMapFileManager::LoadMapFile() : Unable to open file '%s'"), read (a refusal of the
    // reader goes on after a log line naming the map, where it was found, the offset reached and
    // what was wrong), refused when
    // bytes follow the last layer ("CMapFileManager::LoadMapFile() : File corrupted '%s'") and
    // bound to its sprite files (delayed or at once), and only then registered: a map that fails
    // any step leaves no entry.
    ref_ptr<CMapFile> LoadMapFile(const char* path, bool delayed);
    ref_ptr<CMapFile> GetMapFile(const char* path) { return LoadMapFile(path, false); }
    void ReleaseMapFile(CMapFile* file) { ReleaseObject(file); }
    ref_ptr<IDelayedLoader> CreateDelayedLoader() override;

    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    CGraphics* m_pGraphics;
};

// The maps one owner holds.
class CMapFileLocalManager : public CReferenced, public CLocalObjectManager<CMapFile>
{
public:
    explicit CMapFileLocalManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Gives every acquisition back.
    ~CMapFileLocalManager() override;

    // Through the global GetMapFile, kept here.
    ref_ptr<CMapFile> GetMapFile(const char* path);
    void ReleaseMapFile(CMapFile* file);
    // Releases the first acquisition until none is left.
    void ReleaseAll();

private:
    ref_ptr<CMapFileManager> GetManager() const;

    CGraphics* m_pGraphics;
};

// No items: the maps are complete when they load.
class CMapFileDelayedLoader : public IDelayedLoader
{
public:
    void Begin() override {}
    void End() override {}
    int GetItemCount() override { return 0; }
    void LoadItem(int) override {}
};

} // namespace MapFile
} // namespace Graphics
} // namespace Engine
