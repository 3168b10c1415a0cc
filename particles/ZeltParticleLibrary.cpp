/*
 * The library object and its stream adaptor. Init creates the particle vertex buffer and a scratch
 * array of the same size through the caller's device. Done frees both and may run repeatedly. The
 * loaders read a CZeltFile through an engine archive and accept it only when reading stopped
 * exactly at the end of the data. The exported entry points check the version, then create or
 * destroy the library.
 */
#include "particles/ZeltParticleLibrary.h"

#include "particles/ZeltFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"

#include <new>

namespace ZeltParticles
{

int CZeltFileIO::GetSize()
{
    int position = m_pStream->Tell();
    // The origins follow IZeltFileIO: 2 seeks to the end and 0 restores the saved position, so
    // asking for the size leaves the read position where it was.
    m_pStream->Seek(0, 2);
    int size = m_pStream->Tell();
    m_pStream->Seek(position, 0);
    return size;
}

CZeltParticleLibrary::~CZeltParticleLibrary() { Done(); }

void CZeltParticleLibrary::Init(ZeltGraphics::IDevice* device)
{
    // Init may run again; the previous buffer and scratch are released first.
    Done();
    m_pDevice = device;
    m_nWritePosition = 0;
    ZeltGraphics::IVertexBuffer2* buffer = nullptr;
    // Each quad takes 4 vertices. With 512 quads the buffer holds 2048 vertices of 28 bytes, 57344
    // bytes in all, and the scratch below has the same size.
    int result = device->CreateVertexBuffer(&buffer, m_nBatchCapacity * 4, VERTEX_STRIDE, ZeltGraphics::VF_PARTICLE, 0);
    if (result < 0 || !buffer)
        throw ZeltGraphics::CZeltGraphicsException(result < 0 ? result : -1, "Can't particles vertex buffer");
    m_pVertexBuffer = buffer;
    m_pScratch = new uint8_t[static_cast<size_t>(m_nBatchCapacity) * 4 * VERTEX_STRIDE];
}

void CZeltParticleLibrary::Done()
{
    delete[] m_pScratch;
    m_pScratch = nullptr;
    delete m_pVertexBuffer;
    m_pVertexBuffer = nullptr;
}

IZeltFile* CZeltParticleLibrary::LoadZeltFileFromStream(IZeltFileIO* stream)
{
    CZeltFileIO file(*stream);
    auto zelt = std::make_unique<CZeltFile>(*this);
    try
    {
        Engine::CArchive archive(file, false);
        zelt->Read(archive);
    }
    catch (const Engine::CException& e)
    {
        // The half-read file goes with the unique pointer.
        throw CZeltException("%s", e.GetMessage().GetString());
    }
    // Bytes left after the parsed data make the whole file invalid, even though Read itself
    // succeeded.
    if (file.Tell() != file.GetSize())
        throw CZeltException("Invalid or corrupted .zelt file ");
    return zelt.release();
}

IZeltFile* CZeltParticleLibrary::LoadZeltFile(const char* path)
{
    Engine::CFile file;
    // A null path is shown as an empty name in the message.
    if (!path || !file.Open(path))
        throw CZeltException("Unable to open .zelt file '%s'", path ? path : "");
    // A throw while reading releases the half-read file with the unique pointer.
    auto zelt = std::make_unique<CZeltFile>(*this);
    Engine::CArchive archive(file, false);
    zelt->Read(archive);
    if (file.Tell() != file.GetSize())
        throw CZeltException("Invalid or corrupted .zelt file '%s'", path);
    file.Close();
    return zelt.release();
}

} // namespace ZeltParticles

ZeltParticles::IZeltParticleLibrary* CreateParticleLibrary(uint32_t version, uint32_t flags)
{
    // The version word holds the major number in bits 16 and up, then a minor byte and a build
    // byte. For example, 0x1010A prints as 1.1.10.
    if (version != ZeltParticles::ZELT_SDK_VERSION)
        throw ZeltParticles::CZeltException(
            "Incompatible Zelt.dll and SDK version (DLL = %d.%d.%d, SDK = %d.%d.%d)", static_cast<int>(version >> 16),
            static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF), 1, 1, 10);
    // With nothrow, running out of memory returns null instead of throwing.
    return new (std::nothrow) ZeltParticles::CZeltParticleLibrary(flags);
}

void DestroyParticleLibrary(ZeltParticles::IZeltParticleLibrary* library)
{
    // The interface's destructor is protected and not virtual, so deletion goes through the
    // concrete type.
    delete static_cast<ZeltParticles::CZeltParticleLibrary*>(library);
}
