// Drawing through the software driver: the blend mode from its render states (also through the
// state cache), textures in the back buffer's byte order, index buffers of both sizes, render
// targets with their own size and pitch, and the clear.
#include "DriverTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/graphics/software/PrimitiveDispatch.h"

using namespace DriverTest;
using Engine::Graphics::CRenderTarget_SFTW;
using Engine::Graphics::EBlendMode;
using RasterModel::AddQuad;
using RasterModel::CSpriteVertex;

namespace
{

// Every drawing test starts the driver at 64 x 48 before its body runs; a failed start ends the
// test there.
class SoftwareDrawing : public CDriverTest
{
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Start(WindowParams(64, 48)));
    }

    // Fills the back buffer with a pattern and returns a copy of it.
    std::vector<uint32_t> Background()
    {
        // The single memcpy relies on the back buffer's pitch being width × 4, which is 256 bytes
        // here.
        const CRenderTarget_SFTW& target = BackBuffer();
        std::vector<uint32_t> pixels(size_t(target.GetWidth()) * target.GetHeight());
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 2654435761u) | 0x10000000u;
        std::memcpy(target.GetPixels(), pixels.data(), pixels.size() * 4);
        return pixels;
    }
    std::vector<uint32_t> Pixels() const
    {
        const CRenderTarget_SFTW& target = BackBuffer();
        std::vector<uint32_t> pixels(size_t(target.GetWidth()) * target.GetHeight());
        std::memcpy(pixels.data(), target.GetPixels(), pixels.size() * 4);
        return pixels;
    }
    Engine::Graphics::CRasterTarget Target(std::vector<uint32_t>& pixels) const
    {
        // Wraps a copy of the pixels as a 64 x 48 target with pitch 64 × 4 = 256, so the reference
        // FillRect can draw into it what the driver should have drawn.
        return Engine::Graphics::CRasterTarget{reinterpret_cast<uint8_t*>(pixels.data()), 64 * 4, 64, 48};
    }
};

TEST_F(SoftwareDrawing, TheBlendModeFollowsTheSwitchAndTheFactorPairSetThroughTheStateCache)
{
    // Each case gives whether blending is on, the source and destination numbers passed to
    // SetBlendPair, and the mode the driver must derive from them. The last two cases both give
    // Copy: one from the pair (6, 5), the other with blending off whatever the pair.
    struct
    {
        bool blending;
        int source, destination;
        EBlendMode mode;
    } const cases[] = {
        {true, 5, 6, EBlendMode::Alpha},          {true, 2, 2, EBlendMode::Add},
        {true, 5, 2, EBlendMode::AddAlpha},       {true, 2, 6, EBlendMode::PremultipliedAlpha},
        {true, 6, 5, EBlendMode::Copy},           {false, 5, 6, EBlendMode::Copy},
    };
    std::vector<CSpriteVertex> quad;
    // Fractional edges and half alpha (0x80) make the comparison also cover partial coverage and
    // blending against the background.
    AddQuad(quad, 3.5f, 2.25f, 50, 40.75f, Argb(0x80, 0xC0, 0x30, 0x90));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blending << " " << c.source << " " << c.destination);
        // What the 2-D layer does: wanted states, sent by DrawPrimitive.
        m_pGraphics->SetBlendPair(c.source, c.destination);
        if (c.blending)
            m_pGraphics->EnableAlphaBlend();
        else
            m_pGraphics->DisableState(Engine::Graphics::RS_ALPHA_BLEND);
        // Each case restores the same background and starts its expectation from a copy of it.
        std::vector<uint32_t> expected = Background();
        m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
        EXPECT_EQ(m_pGraphics->GetBlendMode(), c.mode);
        // The reference draws the same rectangle and colour with the expected mode, and the
        // driver's pixels must match it exactly.
        Engine::Graphics::FillRect(Target(expected), 3.5f, 2.25f, 50, 40.75f, c.mode, Argb(0x80, 0xC0, 0x30, 0x90));
        EXPECT_EQ(Pixels(), expected);
    }
}

TEST_F(SoftwareDrawing, TexturesAreKeptInTheBackBufferByteOrderAndBlittedUnchanged)
{
    CTexture* texture = PatternTexture(20, 10);
    std::vector<CSpriteVertex> quad;
    // The 20 x 10 quad at (4, 6) matches the texture's size, so each texel lands on one pixel. The
    // white vertex colour leaves texels unchanged.
    AddQuad(quad, 4, 6, 24, 16, 0xFFFFFFFF);
    m_pGraphics->SetTextureFromTexture(0, texture);
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(TargetPixel(BackBuffer(), 4 + x, 6 + y), PatternTexel(x, y)) << x << "," << y;
}

TEST_F(SoftwareDrawing, ATextureMadeBeforeTheDeviceIsBroughtToItsByteOrder)
{
    // Frees the fixture's driver so only the new one below owns the device.
    Stop();
    Engine::CWindow window(&m_Application);
    CGraphics_SFTW graphics(&window);
    // With freePixels false the pixels are kept, so the driver's copy can be inspected.
    ref_ptr<CTexture> texture = MakeTexture(graphics, MakeBitmap(4, 4, PatternTexel).Get(), false);
    const auto* driverTexture = static_cast<const CHardwareTexture_SFTW*>(texture->GetHardwareTexture().Get());
    // Before the device: the standard order, bytes red, green, blue, alpha.
    EXPECT_EQ(driverTexture->GetCopy()->GetPixels()[0], uint8_t(PatternTexel(0, 0) >> 16));
    const CParams params = WindowParams(32, 32);
    // Creating the device converts the copy of the texture that already exists.
    ASSERT_TRUE(graphics.Create("late", &params));
    EXPECT_TRUE(driverTexture->GetSwap());
    // Once the device exists, the first byte is PatternTexel's low byte, the blue channel, because
    // red and blue were exchanged.
    EXPECT_EQ(driverTexture->GetCopy()->GetPixels()[0], uint8_t(PatternTexel(0, 0)));
    // Destroyed here, before the local graphics object and window leave scope.
    graphics.Destroy();
}

TEST_F(SoftwareDrawing, IndexBuffersAreReadByTheirElementSize)
{
    CTexture* texture = PatternTexture(16, 16);
    // Vertices of two quads stored in reverse; the indices put them back in order.
    std::vector<CSpriteVertex> ordered;
    AddQuad(ordered, 2, 2, 18, 18, 0xFFFFFFFF);
    AddQuad(ordered, 30, 20, 50, 44, Argb(0xFF, 0x80, 0xFF, 0x40));
    // Vertex i of `reversed` is vertex 7 - i of `ordered`; two quads of four vertices give 8
    // vertices.
    std::vector<CSpriteVertex> reversed(ordered.rbegin(), ordered.rend());
    m_pGraphics->SetTextureFromTexture(0, texture);
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, ordered), 0, 2, nullptr);
    // The reference frame, drawn without indices from the ordered vertices.
    const std::vector<uint32_t> expected = Pixels();

    for (int format : {Engine::Graphics::INDEX_FORMAT_16, Engine::Graphics::INDEX_FORMAT_32})
    {
        SCOPED_TRACE(format);
        // 64 × 48 × 4 = 12288 bytes: the whole back buffer, cleared before each format.
        std::memset(BackBuffer().GetPixels(), 0, 64 * 48 * 4);
        ref_ptr<Engine::Graphics::CIndexBuffer> indices = m_pGraphics->CreateIndexBuffer(format, 8, false);
        ASSERT_TRUE(indices->Lock());
        for (int i = 0; i < 8; ++i)
        {
            // Index 7 - i into `reversed` points back at ordered[i]; for example, i = 0 gives
            // index 7, whose vertex is ordered[0].
            const uint32_t index = uint32_t(7 - i);
            if (format == Engine::Graphics::INDEX_FORMAT_16)
                static_cast<uint16_t*>(indices->GetLockedPointer())[i] = uint16_t(index);
            else
                static_cast<uint32_t*>(indices->GetLockedPointer())[i] = index;
        }
        indices->Unlock();
        m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, reversed), 0, 2,
                                   indices);
        EXPECT_EQ(Pixels(), expected);
    }
}

TEST_F(SoftwareDrawing, RenderTargetsHaveTheirOwnSizeAndPitchAndClipToThem)
{
    const std::vector<uint32_t> before = Background();
    ref_ptr<Engine::Graphics::CRenderTarget> small = m_pGraphics->CreateRenderTarget(16, 8, nullptr);
    const auto* target = static_cast<const CRenderTarget_SFTW*>(small.Get());
    EXPECT_EQ(target->GetWidth(), 16);
    EXPECT_EQ(target->GetHeight(), 8);
    // Pitch 64 is 16 × 4 bytes, the target's own width, not the back buffer's 256.
    EXPECT_EQ(target->GetPitch(), 64);
    // Unlike the back buffer, this target allocates and owns its pixels.
    EXPECT_FALSE(target->DoesNotOwnPixels());

    m_pGraphics->SetRenderTarget(small);
    EXPECT_EQ(m_pGraphics->GetRenderTarget().Get(), small.Get());
    // A quad as large as the back buffer fills the small target and nothing beyond it.
    std::vector<CSpriteVertex> quad;
    // The quad runs from (-5, -5) to (64, 48), past the 16 x 8 target on all four sides.
    AddQuad(quad, -5, -5, 64, 48, Argb(0xFF, 1, 2, 3));
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(TargetPixel(*target, x, y), Argb(0xFF, 1, 2, 3));
    // Drawing into the small target leaves the back buffer's pattern untouched.
    EXPECT_EQ(Pixels(), before);

    // Null selects the default target again.
    m_pGraphics->SetRenderTarget(nullptr);
    EXPECT_EQ(m_pGraphics->GetRenderTarget().Get(), m_pGraphics->GetDefaultRenderTarget().Get());
    // A target that cannot be made has no pixels and takes no drawing.
    ref_ptr<Engine::Graphics::CRenderTarget> empty = m_pGraphics->CreateRenderTarget(0, 8, nullptr);
    EXPECT_EQ(static_cast<const CRenderTarget_SFTW*>(empty.Get())->GetPixels(), nullptr);
    m_pGraphics->SetRenderTarget(empty);
    // Drawing into it changes nothing, and the back buffer stays as it was (checked below).
    m_pGraphics->DrawPrimitive(Engine::Graphics::PRIM_QUAD_LIST, MakeVertices(*m_pGraphics, quad), 0, 1, nullptr);
    m_pGraphics->SetRenderTarget(nullptr);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(SoftwareDrawing, OutsideRecordingAClearLeavesTheTargetAsItIs)
{
    // Only recording mode turns a colour clear into a quad (DirtyRectsDriverTests.cpp).
    const std::vector<uint32_t> before = Background();
    m_pGraphics->SetClearColor(Engine::CColor(1.0f, 0.5f, 0.0f, 1.0f));
    // Colour alone, depth with stencil, and colour with depth: none of them may change the pixels.
    for (int flags : {Engine::Graphics::CLEAR_COLOR, Engine::Graphics::CLEAR_DEPTH | Engine::Graphics::CLEAR_STENCIL,
                      Engine::Graphics::CLEAR_COLOR | Engine::Graphics::CLEAR_DEPTH})
    {
        m_pGraphics->gClear(flags);
        EXPECT_EQ(Pixels(), before) << "flags " << flags;
    }
}

TEST_F(SoftwareDrawing, VertexBuffersLockAtTheirOffsetAndRefuseBadSizes)
{
    // Eight vertices of 28 bytes each, 224 bytes in all.
    ref_ptr<CVertexBuffer> buffer = m_pGraphics->CreateVertexBuffer(8, 28, RasterModel::SPRITE_FLAGS, true);
    // Read before any Lock, this pointer is the buffer's start.
    uint8_t* start = static_cast<uint8_t*>(buffer->GetLockedPointer());
    // Offset 56 is two vertices of 28 bytes, so the locked pointer starts there.
    buffer->Lock(56, 56, false);
    EXPECT_EQ(static_cast<uint8_t*>(buffer->GetLockedPointer()), start + 56);
    buffer->Unlock();
    // Unlock returns the pointer to the buffer's start.
    EXPECT_EQ(static_cast<uint8_t*>(buffer->GetLockedPointer()), start);
    // A negative vertex count throws.
    EXPECT_THROW(m_pGraphics->CreateVertexBuffer(-1, 28, RasterModel::SPRITE_FLAGS, true), Engine::CException);
    // 2^30 vertices × 28 bytes is far beyond a 32-bit int, and this count also throws.
    EXPECT_THROW(m_pGraphics->CreateVertexBuffer(1 << 30, 28, RasterModel::SPRITE_FLAGS, true), Engine::CException);
    // A negative index count throws as well.
    EXPECT_THROW(m_pGraphics->CreateIndexBuffer(Engine::Graphics::INDEX_FORMAT_32, -4, true), Engine::CException);
}

} // namespace
