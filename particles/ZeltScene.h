#pragma once
// The scene block of an effect file: embedded images, materials, geometry objects and the mesh
// references that mesh particles draw.

#include "particles/ZeltGraphics.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace ZeltParticles
{

// Reads a u32 byte count and that many bytes; a count beyond the end of the stream is the archive's
// short-read error, raised before anything is allocated.
void ReadZeltBytes(Engine::CArchive& archive, std::vector<uint8_t>& bytes);

class CZeltEmbeddedImage
{
public:
    // Frees the decoded pixels the bitmap holds (encoded bitmaps point at m_Bytes).
    ~CZeltEmbeddedImage();
    uint32_t m_nID = 0;
    std::vector<uint8_t> m_Bytes;
    std::unique_ptr<ZeltGraphics::CBitmap> m_pBitmap;
};

class CZeltTextureMap
{
public:
    float m_Values[5] = {};
    uint32_t m_nImageID = 0;
    const CZeltEmbeddedImage* m_pImage = nullptr;
};

class CZeltMaterial
{
public:
    uint32_t m_Values[14] = {}; // the first is the identifier
    uint32_t GetID() const { return m_Values[0]; }
    bool m_bHasMap[2] = {};
    CZeltTextureMap m_Maps[2];
};

namespace CZeltAse
{

class CObject
{
public:
    virtual ~CObject() {}
    uint32_t m_nID = 0;
};

class CGeomObject : public CObject
{
public:
    static constexpr uint32_t MAX_CHANNELS = 128;

    struct CFace
    {
        uint32_t m_Index[3];
    };
    struct CChannel
    {
        std::vector<float> m_UV; // u, v per texture vertex
        std::vector<CFace> m_Faces;
    };

    float m_Transform[3][4] = {};
    std::vector<float> m_Vertices; // x, y, z per vertex
    std::vector<CFace> m_Faces;
    std::vector<CChannel> m_Channels; // at most MAX_CHANNELS
    uint32_t m_nMaterialID = 0;
    const CZeltMaterial* m_pMaterial = nullptr;
    std::unique_ptr<ZeltGraphics::IVertexBuffer2> m_pVertexBuffer;

    // Builds the mesh vertex buffer: three vertices a face with the corner's texture coordinates
    // of channel 0 (0, 0 where channel 0 or the face's texture face is missing).
    void CreateVertexBuffer(ZeltGraphics::IDevice& device);
};

} // namespace CZeltAse

class CZeltMeshReference
{
public:
    uint32_t m_nID = 0;
    uint32_t m_nObjectID = 0;
    CZeltAse::CGeomObject* m_pObject = nullptr;
    float m_Scale[3] = {};
};

class CZeltSceneBlock
{
public:
    void Read(Engine::CArchive& archive);
    const CZeltMeshReference* FindMeshReference(uint32_t id) const;

    std::vector<std::unique_ptr<CZeltEmbeddedImage>> m_Images;
    std::vector<std::unique_ptr<CZeltMaterial>> m_Materials;
    std::vector<std::unique_ptr<CZeltAse::CObject>> m_Objects;
    std::vector<std::unique_ptr<CZeltMeshReference>> m_MeshReferences;
};

} // namespace ZeltParticles
