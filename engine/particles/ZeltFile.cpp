/*
 * Wraps one loaded library effect file together with the emitters made from it. CreateEmitter adds
 * each new emitter to m_Emitters, and the per-frame methods walk that list, giving each library
 * emitter the owner's time minus its start time. UpdateFinished marks emitters that stayed empty
 * too long, and RemoveFinishedEmitters drops them later. LogZeltRefusal turns the exception in
 * flight into a single refusal line for the file manager.
 */
#include "engine/particles/ZeltFile.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "particles/ZeltException.h"

namespace Engine
{
namespace Particles
{

CZeltFile::CZeltFile(const char* path, ZeltParticles::IZeltFile* file)
    : CManagedObject(path), m_pFile(file), m_Path(path)
{
}

CZeltFile::~CZeltFile()
{
    // The library's emitters point into the file's definitions.
    for (CZeltParticleEmitter* emitter : m_Made)
        emitter->Detach();
    m_Made.clear();
    m_Emitters.clear();
    // The file is reset only after both lists are emptied, so the library file outlives every
    // emitter reference dropped just before.
    m_pFile.reset();
}

void CZeltFile::CreateTextures()
{
    try
    {
        m_pFile->CreateTextures();
    }
    catch (...)
    {
        // Raised after the file was read: the library's message names no file.
        LogZeltRefusal("CZeltFile::CreateTextures(...)", m_Path.GetString());
        throw;
    }
}

ref_ptr<CZeltParticleEmitter> CZeltFile::CreateEmitter(const char* name, float time)
{
    // The unique_ptr deletes the library emitter if building the wrapper throws; release hands
    // ownership to the wrapper only once it exists.
    std::unique_ptr<ZeltParticles::IZeltParticleEmitter> emitter(m_pFile->CreateEmitter(name));
    ref_ptr<CZeltParticleEmitter> made = new CZeltParticleEmitter(this, emitter.release(), time);
    m_Emitters.push_back(made);
    return made;
}

void CZeltFile::RemoveEmitter(ref_ptr<CZeltParticleEmitter>& emitter)
{
    // std::erase removes every entry equal to this emitter, not just the first one.
    std::erase(m_Emitters, emitter);
    emitter = nullptr;
}

void CZeltFile::Move(float time, float timeStep)
{
    // By index: a creation delegate may add emitters to this file while it runs.
    for (size_t i = 0; i < m_Emitters.size(); ++i)
    {
        // The copy keeps the emitter alive even if a push_back during Move reallocates the vector.
        const ref_ptr<CZeltParticleEmitter> emitter = m_Emitters[i];
        const float* position = emitter->m_Position;
        // The library emitter gets a time local to its own start. For example, an emitter started
        // at 3.0 with a frame time of 5.5 moves at 2.5.
        emitter->m_pEmitter->Move(time - emitter->m_fStartTime, timeStep, position[0], position[1], position[2],
                                  emitter->m_bEmitting);
    }
}

void CZeltFile::Prepare(float time, float timeStep)
{
    for (const ref_ptr<CZeltParticleEmitter>& emitter : m_Emitters)
        emitter->m_pEmitter->Prepare(time - emitter->m_fStartTime, timeStep);
}

void CZeltFile::RenderEmitters()
{
    for (const ref_ptr<CZeltParticleEmitter>& emitter : m_Emitters)
        emitter->m_bDrawn = emitter->m_pEmitter->RenderAll() > 0;
}

void CZeltFile::UpdateFinished(float time)
{
    for (const ref_ptr<CZeltParticleEmitter>& emitter : m_Emitters)
    {
        if (emitter->m_pEmitter->HasParticles())
            emitter->m_fLastAliveTime = time;
        // For example, an emitter last alive at 10.0 with the default 0.2-second timeout is not
        // finished at 10.1 but is finished at 10.3.
        if (time - emitter->m_fLastAliveTime > m_fFinishTimeout)
            emitter->m_bFinished = true;
    }
}

void CZeltFile::RemoveFinishedEmitters()
{
    std::erase_if(m_Emitters, [](const ref_ptr<CZeltParticleEmitter>& emitter) { return emitter->m_bFinished; });
}

void LogZeltRefusal(const char* reader, const char* path)
{
    CString fault;
    try
    {
        // Rethrowing the exception currently being handled lets the catch clauses below sort it by
        // type, so this works only inside a handler.
        throw;
    }
    catch (const ZeltParticles::ZeltGraphics::CZeltGraphicsException& error)
    {
        const char* message = error.GetExceptionMessage();
        // A graphics exception with no message still logs its result code.
        fault = CString::Format("%s (device result %d)", message ? message : "no message", error.GetResultCode());
    }
    catch (const ZeltParticles::CZeltException& error)
    {
        fault = error.GetExceptionMessage();
    }
    catch (const CException& error)
    {
        fault = error.GetMessage();
    }
    catch (...)
    {
        fault = "an exception of another kind";
    }
    CFileManager::GetInstance().LogRefusal(reader, path, fault.GetString());
}

} // namespace Particles
} // namespace Engine
