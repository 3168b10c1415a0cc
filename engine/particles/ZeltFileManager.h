#pragma once
// Effect files shared by name: the particle system's file manager loads each path once through the
// library and counts its uses; a local manager remembers what one owner (a screen, a place file)
// took, drives the emitters of those files each frame and gives them back at once. CZeltFileIO is
// the library's stream over an engine file.
//
// Depends on the particle library, the engine's files and the named object managers. Main thread
// only.

#include "engine/core/AbstractFile.h"
#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"
#include "engine/particles/ZeltFile.h"
#include "particles/ZeltParticles.h"

namespace Engine
{
namespace Particles
{

class CZeltParticleSystem;

// The library's stream over an engine file (not owned); every call goes to the file unchanged.
class CZeltFileIO : public ZeltParticles::IZeltFileIO
{
public:
    explicit CZeltFileIO(CAbstractFile* file) : m_pFile(file) {}
    int Read(void* buffer, int size) override { return m_pFile->Read(buffer, size); }
    int Write(const void* buffer, int size) override { return m_pFile->Write(buffer, size); }
    int Seek(int offset, int origin) override { return m_pFile->Seek(offset, origin); }
    int Tell() override { return m_pFile->Tell(); }

private:
    CAbstractFile* m_pFile;
};

class CZeltFileManager : public CReferenced, public CObjectManager<CZeltFile>, public IObjectManagerService
{
public:
    explicit CZeltFileManager(CZeltParticleSystem* owner) : m_pOwner(owner) {}
    // Drops every entry whatever its use count.
    ~CZeltFileManager() override;

    // The file of the path, loaded through the library when no live one is held, one use more.
    // Throws Engine::CException when the path does not open and lets the library's exceptions
    // through for a bad file; a file that fails leaves no entry.
    ref_ptr<CZeltFile> LoadFile(const char* path);
    // Every file frees its textures (before the library shuts down).
    void DestroyTextures();

    CZeltParticleSystem* GetOwner() const { return m_pOwner; }
    // The owner is going: later loads fail.
    void DetachOwner() { m_pOwner = nullptr; }

    // The application's view: no delayed loading.
    ref_ptr<IDelayedLoader> GetDelayedLoader() override { return nullptr; }
    void GetLiveObjectNames(std::vector<CString>& names) override
    {
        CObjectManager<CZeltFile>::GetLiveObjectNames(names);
    }

private:
    CZeltParticleSystem* m_pOwner;
};

// The effect files of one owner, each driven once per frame in the order it was first taken.
class CZeltFileLocalManager : public CReferenced, public CLocalObjectManager<CZeltFile>
{
public:
    // Keeps the system's file manager, so that files can be given back after the system is gone.
    explicit CZeltFileLocalManager(CZeltParticleSystem* system);
    // Gives every acquisition back.
    ~CZeltFileLocalManager() override;

    // Through the system's file manager, kept here; with `createTextures` the file makes its
    // textures.
    ref_ptr<CZeltFile> LoadFile(const char* path, bool createTextures);
    // A reference to the file at that index of the distinct list, null outside it.
    ref_ptr<CZeltFile> GetFile(int index) const;
    int GetFileCount() const { return static_cast<int>(m_Distinct.size()); }
    // Textures of every file; true.
    bool CreateTextures();
    // The frame operations of every file (CZeltFile), each file once in the order it was first taken.
    void Move(float time, float timeStep);
    void Prepare(float time, float timeStep);
    void Render();
    void UpdateFinished(float time);
    void RemoveFinishedEmitters();
    // Gives every acquisition back to the file manager and empties both lists.
    void ReleaseAll();

    CZeltParticleSystem* GetSystem() const { return m_pSystem; }

private:
    CZeltParticleSystem* m_pSystem;
    ref_ptr<CZeltFileManager> m_pFileManager;
};

} // namespace Particles
} // namespace Engine
