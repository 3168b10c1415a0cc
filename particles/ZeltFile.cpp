/*
 * Loads an effect file and manages the device resources of its images. Read checks the header,
 * then reads the scene, the shapes and the emitter definitions, in that order because layers look
 * up shapes and mesh references while they are read, and it then creates vertex buffers for the
 * meshes. CreateTextures then decodes the frames of used shapes into textures and the scene images
 * into bitmaps. DestroyTextures and InvalidateTextures act on those textures later. CreateEmitter
 * makes owned instances from named definitions.
 */
#include "particles/ZeltFile.h"

#include "particles/ZeltParticleLibrary.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/images/BitmapIO.h"
#include "engine/images/PixelConverter.h"

#include <cstdlib>
#include <cstring>

namespace ZeltParticles
{

void CZeltFile::Read(Engine::CArchive& archive)
{
    if (archive.ReadDWord() != MAGIC)
        throw CZeltException("Invalid .zelt file ID");
    uint32_t version = archive.ReadDWord();
    // The version must match exactly: older and newer files are both rejected.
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
    // Only references with an object get a vertex buffer, and a device is needed only when such a
    // reference exists.
    for (const auto& reference : m_Scene.m_MeshReferences)
        if (reference->m_pObject)
        {
            ZeltGraphics::IDevice* device = m_pLibrary->GetDevice();
            if (!device)
                throw CZeltException("Unable to create mesh vertex buffer: the particle library has no device");
            reference->m_pObject->CreateVertexBuffer(*device);
        }
    // The trailing dwords are read and discarded so the archive ends past this record.
    archive.ReadDWord();
    for (int i = 0; i < 12; ++i)
        archive.ReadDWord();
}

// Makes a device bitmap from encoded image bytes. When the library flag is set, the encoded bytes
// go straight to the device, so the bitmap's data may point into `bytes`. Otherwise the image is
// decoded here, converted to the standard 32-bit format if needed, and its pixels are handed to
// the device. Decode failures throw. A failing device call returns a negative result with `bitmap`
// null.
int CZeltFile::MakeBitmap(const std::vector<uint8_t>& bytes, ZeltGraphics::CBitmap*& bitmap)
{
    ZeltGraphics::IDevice* device = m_pLibrary->GetDevice();
    if (!device)
        throw CZeltException("Unable to create bitmaps: the particle library has no device");
    bitmap = nullptr;
    void* data = const_cast<uint8_t*>(bytes.data());
    if (m_pLibrary->GetFlags() & IZeltParticleLibrary::FLAG_DEVICE_DECODES_IMAGES)
        return device->CreateBitmap(&bitmap, data, static_cast<int>(bytes.size()), 0, ZeltGraphics::CBitmap::FLAG_ENCODED);
    CBitmapIO::CImage image;
    if (!CBitmapIO::LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), image, false, true, true) ||
        image.m_nWidth < 1 || image.m_nHeight < 1)
        throw ZeltGraphics::CZeltGraphicsException(-1, "Unable to load bitmap");
    if (!image.IsStandard32())
    {
        // Pixels kept in another format (QIMG) are converted to the standard one.
        size_t count = size_t(image.m_nWidth) * size_t(image.m_nHeight);
        // Allocated with malloc to match the std::free calls that release bitmap pixels.
        uint8_t* pixels = static_cast<uint8_t*>(std::malloc(count * 4));
        if (!pixels)
            throw ZeltGraphics::CZeltGraphicsException(-1, "Unable to load bitmap");
        try
        {
            Engine::Graphics::ConvertPixels(image.m_nWidth, image.m_nHeight, image.m_PixelFormat, image.m_pPixels, 0,
                                            Engine::Graphics::g_PixelFormatStandard32, pixels, 0, 0, 0);
        }
        catch (const Engine::CException&)
        {
            std::free(pixels);
            throw ZeltGraphics::CZeltGraphicsException(-1, "Unable to load bitmap");
        }
        // The converted buffer is width times height times 4 bytes: a 16 by 8 image gives 512.
        image.Assign(image.m_nWidth, image.m_nHeight, pixels, count * 4, Engine::Graphics::g_PixelFormatStandard32);
    }
    int width = image.m_nWidth;
    int height = image.m_nHeight;
    // The pixels are taken out of the image here, so they must be freed on failure below.
    uint8_t* pixels = image.ReleasePixels();
    int result = device->CreateBitmap(&bitmap, pixels, width, height, 0);
    if (result < 0 || !bitmap)
    {
        std::free(pixels);
        delete bitmap;
        bitmap = nullptr;
        // A success code that produced no bitmap is reported as -1.
        return result < 0 ? result : -1;
    }
    return result;
}

bool CZeltFile::IsShapeUsed(const CZeltShape* shape) const
{
    for (const auto& emitter : m_Emitters)
        if (emitter->UsesShape(shape))
            return true;
    return false;
}

void CZeltFile::CreateTextures()
{
    // Only shapes drawn by some emitter definition get textures.
    for (const auto& shape : m_Shapes)
    {
        if (!IsShapeUsed(shape.get()))
            continue;
        for (CZeltShapeFrame& frame : shape->m_Frames)
        {
            // Frames that already have a texture are skipped, so this can run again after
            // DestroyTextures.
            if (frame.m_pTexture)
                continue;
            ZeltGraphics::CBitmap* bitmap = nullptr;
            int result = MakeBitmap(frame.m_Bytes, bitmap);
            if (result >= 0)
            {
                ZeltGraphics::ITexture* texture = nullptr;
                result = m_pLibrary->GetDevice()->CreateTexture(&texture, bitmap, 0);
                frame.m_pTexture.reset(result >= 0 ? texture : nullptr);
                if (result < 0)
                    delete texture;
                // Pixel data is freed unless it is the frame's own encoded bytes, which the
                // device-decoding path leaves in place.
                if (bitmap->m_pData != frame.m_Bytes.data())
                    std::free(bitmap->m_pData);
                delete bitmap;
            }
            // The first failure throws; textures made earlier stay in place.
            if (result < 0)
                throw ZeltGraphics::CZeltGraphicsException(result, "Can't create shape texture");
        }
    }
    for (const auto& image : m_Scene.m_Images)
    {
        if (image->m_pBitmap)
            continue;
        ZeltGraphics::CBitmap* bitmap = nullptr;
        int result = MakeBitmap(image->m_Bytes, bitmap);
        if (result < 0)
            throw ZeltGraphics::CZeltGraphicsException(result, "Can't create mesh bitmap");
        // Scene images keep their bitmap; no texture is made for them.
        image->m_pBitmap.reset(bitmap);
    }
}

// Only the textures are dropped; the encoded bytes stay, so CreateTextures can rebuild them. Scene
// image bitmaps are kept.
void CZeltFile::DestroyTextures()
{
    for (const auto& shape : m_Shapes)
        for (CZeltShapeFrame& frame : shape->m_Frames)
            frame.m_pTexture.reset();
}

void CZeltFile::InvalidateTextures()
{
    for (const auto& shape : m_Shapes)
        for (CZeltShapeFrame& frame : shape->m_Frames)
            if (frame.m_pTexture)
                frame.m_pTexture->Invalidate();
}

// Returns the first definition with this name; a null name, or a definition without a name, never
// matches.
const CZeltParticleEmitter* CZeltFile::FindEmitter(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& emitter : m_Emitters)
        if (emitter->GetName() && std::strcmp(emitter->GetName(), name) == 0)
            return emitter.get();
    return nullptr;
}

// The caller owns the returned instance; an unknown name throws, and a null name is shown as empty
// in the message.
CZeltParticleEmitter* CZeltFile::CreateEmitter(const char* name)
{
    const CZeltParticleEmitter* definition = FindEmitter(name);
    if (!definition)
        throw CZeltException("Unable to find Zelt emitter '%s'", name ? name : "");
    return new CZeltParticleEmitter(*definition);
}

const CZeltParticleEmitter* CZeltFile::GetEmitter(int index) const
{
    if (index < 0 || index >= GetEmitterCount())
        return nullptr;
    return m_Emitters[static_cast<size_t>(index)].get();
}

// The first shape with this ID, or null when none has it.
const CZeltShape* CZeltFile::FindShape(uint32_t id) const
{
    for (const auto& shape : m_Shapes)
        if (shape->m_nID == id)
            return shape.get();
    return nullptr;
}

} // namespace ZeltParticles
