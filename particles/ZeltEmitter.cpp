#include "particles/ZeltEmitter.h"

#include "particles/ZeltFile.h"

#include "engine/core/Archive.h"

namespace ZeltParticles
{

void CZeltShape::Read(Engine::CArchive& archive)
{
    uint32_t frameCount = archive.ReadDWord();
    Engine::CString name;
    archive.ReadString(name);
    m_nID = archive.ReadDWord();
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        CZeltShapeFrame frame;
        ReadZeltBytes(archive, frame.m_Bytes);
        frame.m_fWidth = archive.ReadFloat();
        frame.m_fHeight = archive.ReadFloat();
        m_Frames.push_back(std::move(frame));
    }
    m_nLoopCount = archive.ReadDWord();
    m_fFrameRate = archive.ReadFloat();
    m_bReverse = archive.ReadBoolByte();
    m_bPingPong = archive.ReadBoolByte();
}

CZeltParticleEmitter::~CZeltParticleEmitter() {}

void CZeltParticleEmitter::Read(Engine::CArchive& archive, int depth)
{
    if (depth > CZeltFile::MAX_NESTING)
        throw CZeltException("Invalid .zelt file: sub-emitters nested deeper than %d levels", CZeltFile::MAX_NESTING);
    for (int c = LIFE_SCALE; c <= WIND_SCALE; ++c)
        m_Curves[c].Read(archive);
    m_Wind[0] = archive.ReadFloat();
    m_Wind[1] = archive.ReadFloat();
    m_Wind[2] = 0;
    m_Curves[SPARE_SCALE].Read(archive);
    uint32_t layerCount = archive.ReadDWord();
    for (uint32_t i = 0; i < layerCount; ++i)
    {
        auto layer = std::make_unique<CZeltLayer>(*this);
        layer->Read(archive, depth);
        m_Layers.push_back(std::move(layer));
    }
    archive.ReadString(m_Name);
    for (float& component : m_Tint)
        component = archive.ReadFloat();
    m_bEvenlySpaced = archive.ReadBool();
    m_nParticlesPerPulse = static_cast<int32_t>(archive.ReadDWord());
    m_bReverseDirection = archive.ReadBool();
    m_bBothDirections = archive.ReadBool();
    m_nShapeType = static_cast<int32_t>(archive.ReadDWord());
    m_b3D = (archive.ReadDWord() & 1) != 0;
    for (int c = ORBIT_SCALE; c <= MESH_SPIN_SCALE; ++c)
        m_Curves[c].Read(archive);
    m_nTrigger = archive.ReadDWord();
    m_fTimeOffset = archive.ReadFloat();
}

bool CZeltParticleEmitter::UsesShape(const CZeltShape* shape) const
{
    for (const auto& layer : m_Layers)
    {
        if (layer->m_pShape == shape)
            return true;
        for (const auto& sub : layer->m_SubEmitters)
            if (sub->UsesShape(shape))
                return true;
    }
    return false;
}

void CZeltLayer::Read(Engine::CArchive& archive, int depth)
{
    const CZeltFile& file = *m_pEmitter->m_pFile;
    if (archive.ReadBool())
        m_pShape = file.FindShape(archive.ReadDWord());
    Engine::CString name;
    archive.ReadString(name);
    m_bAdditive = archive.ReadBool();
    m_nRotationMode = static_cast<int32_t>(archive.ReadDWord());
    m_nRotationAngle = static_cast<int32_t>(archive.ReadDWord());
    m_bFlipU = archive.ReadBool();
    m_bFlipV = archive.ReadBool();
    m_nFlags = archive.ReadDWord();
    m_ColorCurve.Read(archive);
    for (int c = LIFE; c <= OPACITY_OVER_LIFE; ++c)
        m_Curves[c].Read(archive);
    m_fAttachFactor = archive.ReadFloat();
    m_bDrawNewestFirst = archive.ReadBool();
    for (int c = SPARE_VALUE; c <= SPARE_CURVE_1; ++c)
        m_Curves[c].Read(archive);
    uint32_t subCount = archive.ReadDWord();
    for (uint32_t i = 0; i < subCount; ++i)
    {
        auto sub = std::make_unique<CZeltParticleEmitter>(*m_pEmitter->m_pFile, this);
        sub->Read(archive, depth + 1);
        m_SubEmitters.push_back(std::move(sub));
    }
    m_nOrientationMode = static_cast<int32_t>(archive.ReadDWord());
    for (float& angle : m_Orientation)
        angle = archive.ReadFloat();
    for (int c = SPREAD_3D_MIN; c <= SPIN_VARIATION; ++c)
        m_Curves[c].Read(archive);
    uint32_t meshCount = archive.ReadDWord();
    m_nMeshWeight = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        CZeltMeshEntry entry;
        entry.m_pMesh = file.GetScene().FindMeshReference(archive.ReadDWord());
        entry.m_nWeight = archive.ReadDWord();
        entry.m_fScale = archive.ReadFloat();
        entry.m_bRandomOrientation = archive.ReadBool();
        m_nMeshWeight += entry.m_nWeight;
        m_Meshes.push_back(entry);
    }
    m_bSourceAlpha = archive.ReadBool();
    m_nBurstCount = archive.ReadDWord();
    for (int c = MESH_SPIN; c <= MESH_SPIN_OVER_LIFE; ++c)
        m_Curves[c].Read(archive);
    m_Pivot[0] = archive.ReadFloat();
    m_Pivot[1] = archive.ReadFloat();
}

} // namespace ZeltParticles
