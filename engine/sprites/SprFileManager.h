#pragma once
// The graphics object's sprite-file manager: one loaded CSprFile per resource name, shared by use
// count; the local manager of an owner that gives its sprite files back at once; and the delayed
// loader that decodes bitmaps and makes textures one item per loading-screen frame.

#include "engine/core/File.h"
#include "engine/core/ObjectManager.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/SprFileReadAhead.h"

#include <memory>
#include <vector>

namespace Engine
{
namespace Graphics
{
namespace SprFile
{

class CSprFileManager : public CReferenced, public CDelayedLoadingObjectManager<CSprFile>
{
public:
    explicit CSprFileManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Drops every entry whatever its use count.
    ~CSprFileManager() override;

    // The file of the name, loaded when no live one is held: read from the file manager's file
    // ("Unable to open .spr file '%s'" when there is none) and, unless delayed, with its textures
    // made at once. Read errors propagate and register nothing.
    ref_ptr<CSprFile> LoadSprFile(const char* path, bool delayed);
    // Loads every "spr/*.spr" the file manager lists, in list order, appending each to `files`.
    void LoadAllSprFiles(bool delayed, std::vector<ref_ptr<CSprFile>>& files);
    void ReleaseSprFile(CSprFile* file) { ReleaseObject(file); }
    // Reloads the bitmaps of the files whose priority flag equals `priority`, in name order
    // (log section "CSprFileManager::ReloadBitmaps()"); the number of bitmaps handled.
    int ReloadBitmaps(bool priority, ReloadProgressCallback callback, void* context);
    // The bitmaps of the files without the priority flag.
    int GetLoadedBitmapCount() const;
    ref_ptr<IDelayedLoader> CreateDelayedLoader() override;

    CGraphics* GetGraphics() const { return m_pGraphics; }
    // The files read ahead for the start (SprFileReadAhead.h): an immediate load of one of them
    // takes its decoded bitmaps. Null drops what is left of the read-ahead held before.
    void SetReadAhead(std::unique_ptr<CSprFileReadAhead> readAhead) { m_pReadAhead = std::move(readAhead); }
    const CSprFileReadAhead* GetReadAhead() const { return m_pReadAhead.get(); }

private:
    CGraphics* m_pGraphics;
    std::unique_ptr<CSprFileReadAhead> m_pReadAhead;
};

// The sprite files one owner holds.
class CSprFileLocalManager : public CReferenced, public CLocalObjectManager<CSprFile>
{
public:
    explicit CSprFileLocalManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Gives every acquisition back.
    ~CSprFileLocalManager() override;

    ref_ptr<CSprFile> GetSprFile(const char* path, bool delayed);
    ref_ptr<CSprFile> LoadSprFile(const char* path) { return GetSprFile(path, true); }
    ref_ptr<CSprFile> GetSprFileNow(const char* path) { return GetSprFile(path, false); }
    void ReleaseSprFile(CSprFile* file);
    // Releases the first acquisition until none is left.
    void ReleaseAll();
    // Every "spr/*.spr" in delayed mode, each acquired once.
    void LoadAllSprFiles();

    // The detached flag of a held file. Setting it changes nothing else: the file stays held with
    // every acquisition and its textures, and no code reads the flag beyond IsDetached. A file not
    // held here is left alone; a file loses its flag when its last acquisition here is given back.
    void SetDetached(CSprFile* file, bool detached);
    // Every held file detached.
    void DetachAll();
    // False for a file not held here.
    bool IsDetached(const CSprFile* file) const;

private:
    ref_ptr<CSprFileManager> GetManager() const;

    CGraphics* m_pGraphics;
    // The held files whose detached flag is set, each once.
    std::vector<weak_ptr<CSprFile>> m_Detached;
};

// One run of delayed loading over the manager's files: for every bitmap without a texture a
// decode item (when its pixels are not in memory) and a texture item, file by file in name order.
class CSprFileDelayedLoader : public IDelayedLoader
{
public:
    explicit CSprFileDelayedLoader(CSprFileManager* manager) : m_pManager(manager) {}
    ~CSprFileDelayedLoader() override { End(); }

    void Begin() override;
    // Drops the items, closes the open file and lets it go.
    void End() override;
    int GetItemCount() override { return static_cast<int>(m_Items.size()); }
    // An index outside the items does nothing. A decode item opens its file unless it is the one
    // already open ("Unable to open .spr file '%s'").
    void LoadItem(int index) override;

private:
    struct SItem
    {
        ref_ptr<CSprFile> m_pFile;
        int m_nBitmap = 0;
        bool m_bDecode = false;
        bool m_bTexture = false;
    };

    ref_ptr<CSprFileManager> m_pManager;
    CFile m_File;
    ref_ptr<CSprFile> m_pOpenFile;
    std::vector<SItem> m_Items;
};

} // namespace SprFile
} // namespace Graphics
} // namespace Engine
