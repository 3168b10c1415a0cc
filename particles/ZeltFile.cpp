#include "particles/ZeltFile.h"

#include "particles/ZeltParticleLibrary.h"

#include "engine/core/Archive.h"

#include <cstring>

namespace ZeltParticles
{

void CZeltFile::Read(Engine::CArchive& archive)
{
    if (archive.ReadDWord() != MAGIC)
        throw CZeltException("Invalid .zelt file ID");
    uint32_t version = archive.ReadDWord();
    if (version < VERSION)
        throw CZeltException("File was saved using old Zelt editor. Please, update this .zelt file.");
    if (version > VERSION)
        throw CZeltException(
            "File was saved using new Zelt editor. Please, make sure your are using SDK from the same distribution.");
    m_Scene.Read(archive);
    uint32_t shapeCount = archive.ReadDWord();
    for (uint32_t i = 0; i < shapeCount; ++i)
    {
        auto shape = std::make_unique<CZeltShape>();
        shape->Read(archive);
        m_Shapes.push_back(std::move(shape));
    }
    uint32_t emitterCount = archive.ReadDWord();
    for (uint32_t i = 0; i < emitterCount; ++i)
    {
        auto emitter = std::make_unique<CZeltParticleEmitter>(*this, nullptr);
        emitter->Read(archive, 0);
        m_Emitters.push_back(std::move(emitter));
    }
    for (const auto& reference : m_Scene.m_MeshReferences)
        if (reference->m_pObject)
        {
            ZeltGraphics::IDevice* device = m_pLibrary->GetDevice();
            if (!device)
                throw CZeltException("Unable to create mesh vertex buffer: the particle library has no device");
            reference->m_pObject->CreateVertexBuffer(*device);
        }
    archive.ReadDWord();
    for (int i = 0; i < 12; ++i)
        archive.ReadDWord();
}

const CZeltParticleEmitter* CZeltFile::FindEmitter(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& emitter : m_Emitters)
        if (emitter->GetName() && std::strcmp(emitter->GetName(), name) == 0)
            return emitter.get();
    return nullptr;
}

const CZeltParticleEmitter* CZeltFile::GetEmitter(int index) const
{
    if (index < 0 || index >= GetEmitterCount())
        return nullptr;
    return m_Emitters[static_cast<size_t>(index)].get();
}

const CZeltShape* CZeltFile::FindShape(uint32_t id) const
{
    for (const auto& shape : m_Shapes)
        if (shape->m_nID == id)
            return shape.get();
    return nullptr;
}

} // namespace ZeltParticles
