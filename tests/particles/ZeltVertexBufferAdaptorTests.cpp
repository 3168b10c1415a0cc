// A device that only knows first-generation vertex buffers (CreateVertexBuffer1, Draw1): the
// library reaches them through the base CreateVertexBuffer and Draw, whose adaptor locks, copies
// and unlocks, and destroys the buffer with itself.

#include "tests/particles/EmitterFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ZeltParticles;
using namespace ZeltTest;

namespace
{

using ZeltGraphics::IVertexBuffer1;
using ZeltGraphics::IVertexBuffer2;

// One call on a first-generation buffer or of Draw1, in order.
struct SCall
{
    std::string m_Kind; // "lock", "unlock", "draw"
    int m_nA = 0;       // lock: byte offset; draw: first quad
    int m_nB = 0;       // lock: byte count; draw: quad count
    bool m_bDiscard = false;
    bool operator==(const SCall& other) const
    {
        return m_Kind == other.m_Kind && m_nA == other.m_nA && m_nB == other.m_nB && m_bDiscard == other.m_bDiscard;
    }
};

class CFirstBuffer : public IVertexBuffer1
{
public:
    CFirstBuffer(int bytes, std::vector<SCall>* calls, int* live, int lockResult)
        : m_Bytes(size_t(bytes)), m_pCalls(calls), m_pLive(live), m_nLockResult(lockResult)
    {
        ++*m_pLive;
    }
    ~CFirstBuffer() override { --*m_pLive; }
    int Lock(int offset, int count, void** data, bool discard) override
    {
        m_pCalls->push_back({"lock", offset, count, discard});
        if (m_nLockResult < 0)
            return m_nLockResult;
        *data = m_Bytes.data() + offset;
        return 0;
    }
    int Unlock() override
    {
        m_pCalls->push_back({"unlock"});
        return 0;
    }

    std::vector<uint8_t> m_Bytes;
    std::vector<SCall>* m_pCalls;
    int* m_pLive;
    int m_nLockResult;
};

class CFirstTexture : public ZeltGraphics::ITexture
{
public:
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
};

// Implements only what a device must and the first-generation operations; CreateVertexBuffer and
// Draw are the interface's own.
class CFirstGenerationDevice : public ZeltGraphics::IDevice
{
public:
    int SetBlend(bool, bool) override { return 0; }
    int SetBlendFunc(int, int) override { return 0; }
    int CreateVertexBuffer1(IVertexBuffer1** buffer, int vertexCount, int stride, uint32_t flags, int) override
    {
        if (m_nCreateResult < 0)
            return m_nCreateResult;
        m_Made.push_back({vertexCount, stride, flags});
        m_pLast = new CFirstBuffer(vertexCount * stride, &m_Calls, &m_nLive, m_nLockResult);
        *buffer = m_pLast;
        return 0;
    }
    int CreateTexture(ZeltGraphics::ITexture** texture, ZeltGraphics::CBitmap*, uint32_t) override
    {
        *texture = new CFirstTexture;
        return 0;
    }
    int CreateBitmap(ZeltGraphics::CBitmap** bitmap, void* data, int widthOrSize, int height, uint32_t flags) override
    {
        auto* made = new ZeltGraphics::CBitmap;
        made->m_pData = data;
        made->m_nWidth = widthOrSize;
        made->m_nHeight = height;
        made->m_nFlags = flags;
        *bitmap = made;
        return 0;
    }
    int SetTransform(const float[3][4]) override { return 0; }
    int SetTexture(int, ZeltGraphics::ITexture*) override { return 0; }
    int Draw1(IVertexBuffer1* buffer, int firstQuad, int quadCount) override
    {
        m_Calls.push_back({"draw", firstQuad, quadCount});
        const auto& bytes = static_cast<CFirstBuffer*>(buffer)->m_Bytes;
        const size_t quad = 4 * size_t(CZeltParticleLibrary::VERTEX_STRIDE);
        m_Drawn.insert(m_Drawn.end(), bytes.begin() + long(size_t(firstQuad) * quad),
                       bytes.begin() + long(size_t(firstQuad + quadCount) * quad));
        return 0;
    }
    bool UsesSwappedRedBlue() override { return false; }

    struct SMade
    {
        int m_nVertexCount, m_nStride;
        uint32_t m_nFlags;
    };
    std::vector<SMade> m_Made;
    std::vector<SCall> m_Calls;
    std::vector<uint8_t> m_Drawn;
    CFirstBuffer* m_pLast = nullptr;
    int m_nLive = 0;
    int m_nCreateResult = 0;
    int m_nLockResult = 0;
};

// A burst of `count` particles that live long and stand still.
ZeltWrite::SFile Burst(uint32_t count)
{
    ZeltWrite::SEmitter emitter = PlainEmitter();
    FirstLayer(emitter).m_nFlags = CZeltLayer::FLAG_BURST;
    FirstLayer(emitter).m_nBurstCount = count;
    FirstLayer(emitter).m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(1000);
    ZeltWrite::SFile file;
    file.m_Emitters.push_back(emitter);
    return file;
}

// The emitter "e" of `file` loaded by `library`, moved once with the generator seeded alike.
std::unique_ptr<CZeltParticleEmitter> Moved(CZeltParticleLibrary& library, const ZeltWrite::SFile& file,
                                            std::unique_ptr<CZeltFile>& loaded)
{
    CSeededGenerator seeded(17);
    CMemoryStream stream(ZeltWrite::Write(file));
    loaded.reset(static_cast<CZeltFile*>(library.LoadZeltFileFromStream(&stream)));
    loaded->CreateTextures();
    std::unique_ptr<CZeltParticleEmitter> emitter(loaded->CreateEmitter("e"));
    emitter->Move(0, 0.1f, 3, 4, 0, true);
    return emitter;
}

std::string MessageOf(const CZeltException& e) { return e.GetExceptionMessage() ? e.GetExceptionMessage() : ""; }

} // namespace

TEST(ZeltVertexBufferAdaptor, AFirstGenerationDeviceDrawsWhatABufferDeviceDraws)
{
    const ZeltWrite::SFile file = Burst(600);
    // The same particles drawn by a device with buffers of its own.
    CEmitterFixture reference;
    std::unique_ptr<CZeltFile> referenceFile;
    Moved(reference.m_Library, file, referenceFile)->RenderAll();
    ASSERT_EQ(reference.m_Device.m_Drawn.size(), 600u * 4 * 28);

    CFirstGenerationDevice device;
    {
        CZeltParticleLibrary library(IZeltParticleLibrary::FLAG_DEVICE_DECODES_IMAGES);
        library.Init(&device);
        ASSERT_EQ(device.m_Made.size(), 1u);
        EXPECT_EQ(device.m_Made[0].m_nVertexCount, 2048);
        EXPECT_EQ(device.m_Made[0].m_nStride, 28);
        EXPECT_EQ(device.m_Made[0].m_nFlags, 0x1000Du);
        auto* adaptor = dynamic_cast<ZeltGraphics::CVertexBuffer2Adaptor*>(library.GetVertexBuffer());
        ASSERT_NE(adaptor, nullptr);
        EXPECT_EQ(adaptor->GetInner(), device.m_pLast);

        std::unique_ptr<CZeltFile> loaded;
        std::unique_ptr<CZeltParticleEmitter> emitter = Moved(library, file, loaded);
        EXPECT_EQ(emitter->RenderAll(), 600);
        EXPECT_EQ(device.m_Drawn, reference.m_Device.m_Drawn);
        // Each batch: locked where it goes, filled, unlocked, then drawn from the inner buffer.
        const int quad = 4 * 28;
        EXPECT_EQ(device.m_Calls, (std::vector<SCall>{{"lock", 0, 512 * quad, true},
                                                      {"unlock"},
                                                      {"draw", 0, 512},
                                                      {"lock", 0, 88 * quad, true},
                                                      {"unlock"},
                                                      {"draw", 0, 88}}));
        emitter.reset();
        loaded.reset();
        EXPECT_EQ(device.m_nLive, 1);
        library.Done();
        EXPECT_EQ(device.m_nLive, 0) << "the adaptor destroys its buffer";
    }
}

TEST(ZeltVertexBufferAdaptor, FailuresOfTheFirstGenerationOperationsReachTheLibrary)
{
    // No buffer: Init fails with the device's result.
    {
        CFirstGenerationDevice device;
        device.m_nCreateResult = -5;
        CZeltParticleLibrary library(0);
        try
        {
            library.Init(&device);
            FAIL() << "no exception";
        }
        catch (const ZeltGraphics::CZeltGraphicsException& e)
        {
            EXPECT_EQ(MessageOf(e), "Can't particles vertex buffer");
            EXPECT_EQ(e.GetResultCode(), -5);
        }
        library.Done();
    }
    // A lock that fails: nothing is copied or unlocked, and drawing stops with its result.
    {
        CFirstGenerationDevice device;
        device.m_nLockResult = -3;
        CZeltParticleLibrary library(IZeltParticleLibrary::FLAG_DEVICE_DECODES_IMAGES);
        library.Init(&device);
        std::unique_ptr<CZeltFile> loaded;
        std::unique_ptr<CZeltParticleEmitter> emitter = Moved(library, Burst(4), loaded);
        try
        {
            emitter->RenderAll();
            FAIL() << "no exception";
        }
        catch (const ZeltGraphics::CZeltGraphicsException& e)
        {
            EXPECT_EQ(MessageOf(e), "Can't copy data to particles vertex buffer");
            EXPECT_EQ(e.GetResultCode(), -3);
        }
        EXPECT_EQ(device.m_Calls, (std::vector<SCall>{{"lock", 0, 4 * 4 * 28, true}}));
        emitter.reset();
        loaded.reset();
        library.Done();
        EXPECT_EQ(device.m_nLive, 0);
    }
    // The defaults of a device without first-generation buffers, and Draw of a buffer that is no
    // adaptor, answer -1.
    {
        CFakeDevice buffers;
        IVertexBuffer2* own = nullptr;
        ASSERT_EQ(buffers.CreateVertexBuffer(&own, 4, 28, 0x1000D, 0), 0);
        CFirstGenerationDevice device;
        EXPECT_EQ(device.Draw(own, 0, 1, 0), -1);
        EXPECT_TRUE(device.m_Calls.empty());
        delete own;
        ZeltGraphics::CVertexBuffer2Adaptor empty(nullptr);
        IVertexBuffer2* none = &empty;
        EXPECT_EQ(buffers.IDevice::CreateVertexBuffer(&none, 4, 28, 0x1000D, 0), -1);
        EXPECT_EQ(none, nullptr);
    }
}
