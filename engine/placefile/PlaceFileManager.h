#pragma once
// The graphics object's place-file manager: one loaded CPlaceFile per resource name, shared by use
// count through the manager's named resource registry; the local manager through which a screen
// or a dialog holds its place files and gives them back at once; and the delayed loader that
// finishes files loaded with the delayed flag (particle textures, mesh set-up) while a loading
// screen is shown. The place-file layer is built above the graphics layer, so it hands the graphics
// object the factory of its manager when the library is loaded.

#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"
#include "engine/placefile/PlaceFile.h"

#include <vector>

namespace Engine
{
namespace Particles
{
class CZeltParticleSystem;
}
namespace Graphics
{
class CGraphics;

namespace PlaceFile
{

class CPlaceFileManager : public CReferenced, public CDelayedLoadingObjectManager<CPlaceFile>
{
public:
    explicit CPlaceFileManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // Drops every entry whatever its use count.
    ~CPlaceFileManager() override;

    // The file of the name: a live file held under the normalised name is used once more and
    // nothing is read; otherwise the file is opened ("Unable to open .place file '%s'"), read,
    // bound (delayed: its particle textures and mesh set-up wait for the delayed loader) and only
    // then registered. A file that fails leaves no entry.
    ref_ptr<CPlaceFile> LoadPlaceFile(const char* path, bool delayed);
    ref_ptr<CPlaceFile> LoadPlaceFile(const char* path) { return LoadPlaceFile(path, false); }
    ref_ptr<CPlaceFile> LoadPlaceFileDelayed(const char* path) { return LoadPlaceFile(path, true); }
    // Every "place/*.place" the file manager lists, in list order, appended to `files`.
    void ScanPlaceFiles(bool delayed, std::vector<ref_ptr<CPlaceFile>>& files);
    ref_ptr<IDelayedLoader> CreateDelayedLoader() override;

    // The particle system whose effect files new place files use (none: Zelt objects stay idle).
    void SetParticleSystem(Particles::CZeltParticleSystem* system) { m_pParticleSystem = system; }
    Particles::CZeltParticleSystem* GetParticleSystem() const { return m_pParticleSystem; }
    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    CGraphics* m_pGraphics;
    Particles::CZeltParticleSystem* m_pParticleSystem = nullptr;
};

// The place files one owner holds.
class CPlaceFileLocalManager : public CReferenced, public CLocalObjectManager<CPlaceFile>
{
public:
    explicit CPlaceFileLocalManager(CGraphics* graphics) : m_pGraphics(graphics) {}
    // ReleaseAll.
    ~CPlaceFileLocalManager() override;

    // Through the graphics object's manager, kept here.
    ref_ptr<CPlaceFile> GetPlaceFile(const char* path, bool delayed);
    ref_ptr<CPlaceFile> LoadPlaceFile(const char* path) { return GetPlaceFile(path, false); }
    // Every "place/*.place" with the delayed flag, each kept.
    void LoadAllPlaceFiles();
    // Gives every acquisition back to the manager and empties the lists.
    void ReleaseAll();
    // CPlaceFile::DetachListedObjects of every held file.
    void DetachAllListedObjects();

private:
    ref_ptr<CPlaceFileManager> GetManager() const;

    CGraphics* m_pGraphics;
};

// One run of delayed loading: one item per file the manager holds, in name order.
class CPlaceFileDelayedLoader : public IDelayedLoader
{
public:
    explicit CPlaceFileDelayedLoader(CPlaceFileManager* manager) : m_pManager(manager) {}

    // The count becomes the number of files held.
    void Begin() override;
    void End() override {}
    int GetItemCount() override { return m_nCount; }
    // Finishes the index-th held file (CPlaceFile::FinishLoading); an index outside does nothing.
    void LoadItem(int index) override;

private:
    ref_ptr<CPlaceFileManager> m_pManager;
    int m_nCount = 0;
};

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
