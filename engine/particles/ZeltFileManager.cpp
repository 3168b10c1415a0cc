/*
 * Loads effect files through the particle library and shares them by path. A per-owner manager
 * forwards frame work to the files that owner took. LoadFile gives GetOrLoad a loader that checks
 * the library is still present, streams the engine file into the library and wraps the result in a
 * CZeltFile. CZeltFileLocalManager records each acquisition and walks its distinct files for
 * textures and the frame calls. ReleaseAll returns every recorded acquisition to the shared
 * manager.
 */
#include "engine/particles/ZeltFileManager.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/particles/ZeltParticleSystem.h"

namespace Engine
{
namespace Particles
{

// ---------------------------------------------------------------------------------------------
// The file manager

CZeltFileManager::~CZeltFileManager()
{
    RemoveAllObjects();
}

ref_ptr<CZeltFile> CZeltFileManager::LoadFile(const char* path)
{
    return GetOrLoad(path, [this](const char* name) {
        // m_pOwner becomes null after DetachOwner, so loads fail once the particle system is
        // going.
        ZeltParticles::CZeltParticleLibrary* library = m_pOwner ? m_pOwner->GetLibrary() : nullptr;
        if (!library)
            throw CException("CZeltFileManager::LoadFile() : FAILED : The particle library is shut down");
        CFile file;
        if (!file.Open(name))
            throw CException("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", name);
        // The stream reads the engine file directly, so the file must stay open until the library
        // returns.
        CZeltFileIO stream(&file);
        ZeltParticles::IZeltFile* read = nullptr;
        try
        {
            read = library->LoadZeltFileFromStream(&stream);
        }
        catch (...)
        {
            // The library's messages name no file: the line before the refusal does.
            LogZeltRefusal("CZeltFileManager::LoadFile(...)", name);
            throw;
        }
        // The CZeltFile takes ownership of the library file.
        ref_ptr<CZeltFile> loaded = new CZeltFile(name, read);
        // The file is closed only after the library has finished reading from the stream.
        file.Close();
        return loaded;
    });
}

void CZeltFileManager::DestroyTextures()
{
    // Entries with no object are skipped.
    for (const auto& entry : m_Objects)
        if (entry.second.m_pObject)
            entry.second.m_pObject->GetZeltFile()->DestroyTextures();
}

// ---------------------------------------------------------------------------------------------
// Local managers

CZeltFileLocalManager::CZeltFileLocalManager(CZeltParticleSystem* system)
    : m_pSystem(system), m_pFileManager(system->GetZeltFileManager())
{
}

CZeltFileLocalManager::~CZeltFileLocalManager()
{
    ReleaseAll();
}

ref_ptr<CZeltFile> CZeltFileLocalManager::LoadFile(const char* path, bool createTextures)
{
    ref_ptr<CZeltFile> file = m_pFileManager->LoadFile(path);
    // The acquisition is recorded before textures are made, so if CreateTextures throws, the file
    // is still handed back by ReleaseAll.
    AddObject(file.Get());
    if (createTextures)
        file->CreateTextures();
    return file;
}

ref_ptr<CZeltFile> CZeltFileLocalManager::GetFile(int index) const
{
    // With three distinct files, indexes 0 to 2 return a file, while -1 and 3 return null.
    if (index < 0 || index >= GetFileCount())
        return nullptr;
    return m_Distinct[static_cast<size_t>(index)];
}

bool CZeltFileLocalManager::CreateTextures()
{
    for (const ref_ptr<CZeltFile>& file : m_Distinct)
        file->CreateTextures();
    // The result is always true; an exception from one file stops the loop and reaches the caller.
    return true;
}

void CZeltFileLocalManager::Move(float time, float timeStep)
{
    for (const ref_ptr<CZeltFile>& file : m_Distinct)
        file->Move(time, timeStep);
}

void CZeltFileLocalManager::Prepare(float time, float timeStep)
{
    for (const ref_ptr<CZeltFile>& file : m_Distinct)
        file->Prepare(time, timeStep);
}

void CZeltFileLocalManager::Render()
{
    for (const ref_ptr<CZeltFile>& file : m_Distinct)
        file->RenderEmitters();
}

void CZeltFileLocalManager::UpdateFinished(float time)
{
    for (const ref_ptr<CZeltFile>& file : m_Distinct)
        file->UpdateFinished(time);
}

void CZeltFileLocalManager::RemoveFinishedEmitters()
{
    for (const ref_ptr<CZeltFile>& file : m_Distinct)
        file->RemoveFinishedEmitters();
}

void CZeltFileLocalManager::ReleaseAll()
{
    // A file taken more than once appears that many times in m_Acquired, so each use count is
    // returned separately.
    for (const ref_ptr<CZeltFile>& file : m_Acquired)
        m_pFileManager->ReleaseObject(file.Get());
    // The lists are freed only after the loop, because the loop iterates m_Acquired.
    FreeLists();
}

} // namespace Particles
} // namespace Engine
