#pragma once
// The library object: loads effect files and owns the vertex buffer and scratch in which every
// emitter's particle quads are batched between Init and Done.

#include "particles/ZeltParticles.h"

#include "engine/core/AbstractFile.h"

#include <memory>

namespace ZeltParticles
{

class CZeltFile;

// The engine's file interface over the caller's stream; the size is found by seeking to the end
// and back.
class CZeltFileIO : public Engine::CAbstractFile
{
public:
    explicit CZeltFileIO(IZeltFileIO& stream) : m_pStream(&stream) {}
    int Read(void* buffer, int count) override { return m_pStream->Read(buffer, count); }
    int Write(const void* buffer, int count) override { return m_pStream->Write(buffer, count); }
    int Seek(int offset, int origin) override { return m_pStream->Seek(offset, origin); }
    int Tell() override { return m_pStream->Tell(); }
    int GetSize() override;

private:
    IZeltFileIO* m_pStream;
};

class CZeltParticleLibrary : public IZeltParticleLibrary
{
public:
    static constexpr int BATCH_CAPACITY = 512;
    static constexpr int VERTEX_STRIDE = 28;

    explicit CZeltParticleLibrary(uint32_t flags) : m_nFlags(flags) {}
    virtual ~CZeltParticleLibrary();

    IZeltFile* LoadZeltFileFromStream(IZeltFileIO* stream) override;
    IZeltFile* LoadZeltFile(const char* path) override;
    void Init(ZeltGraphics::IDevice* device) override;
    void Done() override;
    int GetBatchCapacity() const override { return m_nBatchCapacity; }

    ZeltGraphics::IDevice* GetDevice() const { return m_pDevice; }
    ZeltGraphics::IVertexBuffer2* GetVertexBuffer() const { return m_pVertexBuffer; }
    uint8_t* GetScratch() const { return m_pScratch; }
    uint32_t GetFlags() const { return m_nFlags; }
    int& WritePosition() { return m_nWritePosition; }

private:
    ZeltGraphics::IDevice* m_pDevice = nullptr;
    ZeltGraphics::IVertexBuffer2* m_pVertexBuffer = nullptr;
    uint8_t* m_pScratch = nullptr;
    int m_nBatchCapacity = BATCH_CAPACITY;
    int m_nWritePosition = 0;
    uint32_t m_nFlags;
};

} // namespace ZeltParticles
