/*
 * Reads the scene section of an effect file from an archive into a CZeltSceneBlock, and turns a
 * geometry object's faces into a vertex buffer. Read takes four sections in a fixed order: images,
 * materials, geometry objects, then mesh references. Each later section resolves its IDs by a
 * linear search of the sections already read. A reference to an ID that is not present leaves its
 * pointer null, and with duplicate IDs the first match wins. Face indices are checked against
 * their vertex counts while reading, which lets CreateVertexBuffer index the vertex and UV arrays
 * without further checks.
 */
#include "particles/ZeltScene.h"

#include "particles/ZeltException.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <cstdlib>
#include <cstring>

namespace ZeltParticles
{

void ReadZeltBytes(Engine::CArchive& archive, std::vector<uint8_t>& bytes)
{
    uint32_t count = archive.ReadDWord();
    // A count beyond the rest of the stream is a short read before anything is allocated.
    Engine::CAbstractFile& file = archive.GetFile();
    // The bytes still unread. Tell can be past the size, which makes this negative; the message
    // then shows 0. Example: a 100-byte stream at offset 90 with a count of 20 throws and reports
    // 10.
    int64_t left = static_cast<int64_t>(file.GetSize()) - file.Tell();
    if (static_cast<int64_t>(count) > left)
        throw Engine::CException("Archive serialization error: Cannot read %d bytes, %d readed", static_cast<int>(count),
                                 static_cast<int>(left < 0 ? 0 : left));
    // The vector is sized only after the count has passed the check, and a zero count skips the
    // read.
    bytes.resize(count);
    if (count)
        archive.Read(bytes.data(), static_cast<int>(count));
}

namespace
{

// Reads a string and discards it, moving the stream past a name the scene does not keep.
void SkipString(Engine::CArchive& archive)
{
    Engine::CString name;
    archive.ReadString(name);
}

// Five floats, then an image ID matched against the images read so far; no match leaves m_pImage
// null.
void ReadMap(Engine::CArchive& archive, CZeltTextureMap& map, const CZeltSceneBlock& scene)
{
    for (float& value : map.m_Values)
        value = archive.ReadFloat();
    map.m_nImageID = archive.ReadDWord();
    for (const auto& image : scene.m_Images)
        if (image->m_nID == map.m_nImageID)
        {
            map.m_pImage = image.get();
            break;
        }
}

// A u32 face count, then three u32 indices per face. Throws at the first index that is not below
// vertexCount; `what` only names the kind of index in the message.
void ReadFaces(Engine::CArchive& archive, std::vector<CZeltAse::CGeomObject::CFace>& faces, size_t vertexCount,
               const char* what)
{
    uint32_t count = archive.ReadDWord();
    for (uint32_t i = 0; i < count; ++i)
    {
        CZeltAse::CGeomObject::CFace face;
        for (uint32_t& index : face.m_Index)
        {
            index = archive.ReadDWord();
            if (index >= vertexCount)
                throw CZeltException("Invalid .zelt mesh: %s index %u of %u", what, index,
                                     static_cast<unsigned>(vertexCount));
        }
        faces.push_back(face);
    }
}

// Layout: ID, a skipped name, a 3 by 4 transform row by row, the vertex count and x, y, z per
// vertex, the faces, the texture channels (each with u, v pairs and its own faces), and last the
// material ID.
std::unique_ptr<CZeltAse::CGeomObject> ReadGeomObject(Engine::CArchive& archive, const CZeltSceneBlock& scene)
{
    auto object = std::make_unique<CZeltAse::CGeomObject>();
    object->m_nID = archive.ReadDWord();
    SkipString(archive);
    for (auto& row : object->m_Transform)
        for (float& value : row)
            value = archive.ReadFloat();
    uint32_t vertexCount = archive.ReadDWord();
    for (uint32_t i = 0; i < vertexCount; ++i)
        for (int c = 0; c < 3; ++c)
            object->m_Vertices.push_back(archive.ReadFloat());
    ReadFaces(archive, object->m_Faces, vertexCount, "vertex");
    uint32_t channelCount = archive.ReadDWord();
    // Checked before the resize, so a count from the file cannot size the channel vector beyond
    // MAX_CHANNELS.
    if (channelCount > CZeltAse::CGeomObject::MAX_CHANNELS)
        throw CZeltException("Invalid .zelt mesh: %u texture channels (at most %u)", channelCount,
                             CZeltAse::CGeomObject::MAX_CHANNELS);
    object->m_Channels.resize(channelCount);
    for (auto& channel : object->m_Channels)
    {
        uint32_t uvCount = archive.ReadDWord();
        for (uint32_t i = 0; i < uvCount; ++i)
        {
            channel.m_UV.push_back(archive.ReadFloat());
            channel.m_UV.push_back(archive.ReadFloat());
        }
        ReadFaces(archive, channel.m_Faces, uvCount, "texture vertex");
    }
    object->m_nMaterialID = archive.ReadDWord();
    // Materials precede objects in the stream, so all of them are present here; an unmatched ID
    // leaves m_pMaterial null.
    for (const auto& material : scene.m_Materials)
        if (material->GetID() == object->m_nMaterialID)
        {
            object->m_pMaterial = material.get();
            break;
        }
    return object;
}

} // namespace

// The bitmap's pixel buffer is released with free unless it points into m_Bytes, whose storage the
// vector owns.
CZeltEmbeddedImage::~CZeltEmbeddedImage()
{
    if (m_pBitmap && m_pBitmap->m_pData != m_Bytes.data())
        std::free(m_pBitmap->m_pData);
}

void CZeltSceneBlock::Read(Engine::CArchive& archive)
{
    uint32_t imageCount = archive.ReadDWord();
    for (uint32_t i = 0; i < imageCount; ++i)
    {
        auto image = std::make_unique<CZeltEmbeddedImage>();
        image->m_nID = archive.ReadDWord();
        SkipString(archive);
        ReadZeltBytes(archive, image->m_Bytes);
        m_Images.push_back(std::move(image));
    }
    uint32_t materialCount = archive.ReadDWord();
    for (uint32_t i = 0; i < materialCount; ++i)
    {
        auto material = std::make_unique<CZeltMaterial>();
        for (uint32_t& value : material->m_Values)
            value = archive.ReadDWord();
        for (int map = 0; map < 2; ++map)
        {
            material->m_bHasMap[map] = archive.ReadBool();
            if (material->m_bHasMap[map])
                ReadMap(archive, material->m_Maps[map], *this);
        }
        m_Materials.push_back(std::move(material));
    }
    uint32_t objectCount = archive.ReadDWord();
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        // Read adds only geometry objects to m_Objects, which the static_cast below relies on.
        uint32_t type = archive.ReadDWord();
        // Geometry is the only kind of object there is; anything else has no size to skip by.
        if (type != 1)
            throw CZeltException("Invalid .zelt file: unknown scene object type %u", type);
        m_Objects.push_back(ReadGeomObject(archive, *this));
    }
    uint32_t referenceCount = archive.ReadDWord();
    for (uint32_t i = 0; i < referenceCount; ++i)
    {
        auto reference = std::make_unique<CZeltMeshReference>();
        reference->m_nID = archive.ReadDWord();
        reference->m_nObjectID = archive.ReadDWord();
        for (const auto& object : m_Objects)
            if (object->m_nID == reference->m_nObjectID)
            {
                reference->m_pObject = static_cast<CZeltAse::CGeomObject*>(object.get());
                break;
            }
        for (float& scale : reference->m_Scale)
            scale = archive.ReadFloat();
        m_MeshReferences.push_back(std::move(reference));
    }
}

// Linear search; the first reference with the ID wins, and null is returned when none matches.
const CZeltMeshReference* CZeltSceneBlock::FindMeshReference(uint32_t id) const
{
    for (const auto& reference : m_MeshReferences)
        if (reference->m_nID == id)
            return reference.get();
    return nullptr;
}

namespace CZeltAse
{

// Does nothing when the buffer already exists. Each face gives three unshared 24-byte vertices: x,
// y, z, a packed colour with every bit set, then u, v.
void CGeomObject::CreateVertexBuffer(ZeltGraphics::IDevice& device)
{
    if (m_pVertexBuffer)
        return;
    constexpr int STRIDE = 24;
    int64_t vertexCount = static_cast<int64_t>(m_Faces.size()) * 3;
    // The byte size is passed on as an int. For example, 30,000,000 faces make 90,000,000 vertices
    // and 2,160,000,000 bytes, which is over INT32_MAX, so it throws.
    if (vertexCount * STRIDE > INT32_MAX)
        throw CZeltException("Invalid .zelt mesh: %u faces", static_cast<unsigned>(m_Faces.size()));
    ZeltGraphics::IVertexBuffer2* buffer = nullptr;
    int result = device.CreateVertexBuffer(&buffer, static_cast<int>(vertexCount), STRIDE, ZeltGraphics::VF_MESH, 0);
    if (result < 0 || !buffer)
        throw ZeltGraphics::CZeltGraphicsException(result < 0 ? result : -1, "Unable to create mesh vertex buffer");
    // Owned by the object before filling, so the buffer is kept even when Write fails.
    m_pVertexBuffer.reset(buffer);
    std::vector<uint8_t> data(static_cast<size_t>(vertexCount) * STRIDE);
    uint8_t* out = data.data();
    const CChannel* channel = m_Channels.empty() ? nullptr : &m_Channels[0];
    for (size_t f = 0; f < m_Faces.size(); ++f)
    {
        // A face past the end of channel 0's face list gets no texture coordinates and keeps the
        // zeroed u, v.
        const CFace* uvFace = channel && f < channel->m_Faces.size() ? &channel->m_Faces[f] : nullptr;
        for (int corner = 0; corner < 3; ++corner)
        {
            float vertex[6] = {};
            // In range because ReadFaces rejected every index at or beyond the vertex count.
            std::memcpy(vertex, &m_Vertices[size_t(m_Faces[f].m_Index[corner]) * 3], 3 * sizeof(float));
            uint32_t color = 0xFFFFFFFFu;
            std::memcpy(&vertex[3], &color, sizeof(color));
            if (uvFace)
                std::memcpy(&vertex[4], &channel->m_UV[size_t(uvFace->m_Index[corner]) * 2], 2 * sizeof(float));
            std::memcpy(out, vertex, STRIDE);
            out += STRIDE;
        }
    }
    result = m_pVertexBuffer->Write(data.data(), 0, static_cast<int>(data.size()), true);
    if (result < 0)
        throw ZeltGraphics::CZeltGraphicsException(result, "Can't copy buffer data to mesh vertex buffer");
}

} // namespace CZeltAse

} // namespace ZeltParticles
