// The particle library's device over the engine renderer: vertex formats, blend factors, blending,
// textures with their filters, drawing and the textures' way back to the texture manager.
#include "engine/particles/ZeltGraphics_Engine.h"

#include "engine/graphics/Graphics.h"
#include "particles/ZeltParticleLibrary.h"
#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Engine::Particles::CZeltGraphics_Engine;
using Engine::Particles::CZeltTexture_Engine;
using Engine::Particles::CZeltVertexBuffer_Engine;
using ParticleTest::CParticleGraphics;
namespace Zelt = ZeltParticles::ZeltGraphics;

// The adapter sits over the CParticleGraphics double, which records each renderer call as a string
// in calls and exposes the state that was asked for.
class ZeltDevice : public ::testing::Test
{
protected:
    // A texture of the adapter from 32-bit pixels.
    std::unique_ptr<Zelt::ITexture> MakeTexture(int width, int height, std::vector<uint8_t> pixels)
    {
        // The bitmap only points into the local vector, which dies on return. The texture
        // therefore needs its own copy of the pixels, as the later pixel checks expect.
        Zelt::CBitmap bitmap;
        bitmap.m_pData = pixels.data();
        bitmap.m_nWidth = width;
        bitmap.m_nHeight = height;
        Zelt::ITexture* texture = nullptr;
        // This uses EXPECT because a gtest ASSERT cannot be used in a function that returns a
        // value. A result of 0 means success.
        EXPECT_EQ(m_pDevice->CreateTexture(&texture, &bitmap, 0), 0);
        // The caller owns the texture. Destroying it hands the engine texture back to the texture
        // manager (see the copied.reset() check).
        return std::unique_ptr<Zelt::ITexture>(texture);
    }
    Engine::Graphics::CTextureManager& Textures() { return *m_Graphics.GetTextureManager(); }

    CParticleGraphics m_Graphics;
    // The default initializer runs after m_Graphics is built because m_Graphics is declared first.
    // Swapping the two declarations would hand the device an unconstructed renderer.
    std::unique_ptr<CZeltGraphics_Engine> m_pDevice = std::make_unique<CZeltGraphics_Engine>(&m_Graphics);
};

// Each case turns library format bits into the renderer's flags. The count 8 and stride 28 pass
// through unchanged.
TEST_F(ZeltDevice, VertexFormatsBecomeTheRenderersFlags)
{
    const struct
    {
        uint32_t m_nLibrary;
        const char* m_pCall;
    } cases[] = {
        {Zelt::VF_PARTICLE, "CreateVertexBuffer(8,28,0x2B,1)"}, // 0x1000D
        {Zelt::VF_MESH, "CreateVertexBuffer(8,28,0x29,1)"},     // 0x10009
        {Zelt::VF_POSITION | Zelt::VF_TEX2, "CreateVertexBuffer(8,28,0x41,1)"},
        {Zelt::VF_TEX3 | Zelt::VF_TEX4, "CreateVertexBuffer(8,28,0x180,1)"},
        // Bits the library does not define are dropped.
        {0x2 | 0x10 | 0x100 | 0x100000, "CreateVertexBuffer(8,28,0x0,1)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pCall);
        // The call log is cleared for each case, so each case sees exactly one CreateVertexBuffer.
        m_Graphics.calls.clear();
        Zelt::IVertexBuffer2* buffer = nullptr;
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(&buffer, 8, 28, c.m_nLibrary, 0), 0);
        std::unique_ptr<Zelt::IVertexBuffer2> owned(buffer);
        EXPECT_EQ(m_Graphics.calls, std::vector<std::string>{c.m_pCall});
        // The later tests static_cast to this type, and this check confirms that is valid.
        ASSERT_NE(dynamic_cast<CZeltVertexBuffer_Engine*>(buffer), nullptr);
    }
}

// Init creates the library's batch buffer through the device: 2048 vertices of 28 bytes with the
// particle format flags.
TEST_F(ZeltDevice, TheLibrarysBatchBufferIsARendererBufferAndARefusalFailsItsInit)
{
    ZeltParticles::CZeltParticleLibrary library(1);
    library.Init(m_pDevice.get());
    EXPECT_EQ(m_Graphics.Starting("CreateVertexBuffer"),
              std::vector<std::string>{"CreateVertexBuffer(2048,28,0x2B,1)"});
    // Done comes before the second Init, so that Init starts from a shut-down library.
    library.Done();

    // The flag is static, so the test must reset it. Using ADD_FAILURE instead of ASSERT lets the
    // reset below run even when no exception is thrown, keeping the flag from leaking into other
    // tests.
    CParticleGraphics::s_bRefuseVertexBuffers = true;
    try
    {
        library.Init(m_pDevice.get());
        ADD_FAILURE() << "no exception";
    }
    catch (const Zelt::CZeltGraphicsException& error)
    {
        EXPECT_STREQ(error.GetExceptionMessage(), "Can't particles vertex buffer");
        EXPECT_LT(error.GetResultCode(), 0);
    }
    CParticleGraphics::s_bRefuseVertexBuffers = false;
}

TEST_F(ZeltDevice, BlendFactorsKeepTheirMeaningAndAnUnknownFactorChangesNothing)
{
    using namespace Engine::Graphics;
    // Library factor -> the renderer's factor of the same meaning.
    const int meaning[] = {BLEND_ZERO,          BLEND_ONE,       BLEND_SRC_COLOR,
                           BLEND_INV_SRC_COLOR, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA,
                           BLEND_DEST_ALPHA,    BLEND_INV_DEST_ALPHA, BLEND_DEST_COLOR};
    // Pairing factor with 8 - factor uses every factor from 0 to 8 once as source and once as
    // destination. For example, 3 gives meaning[3] as source and meaning[5] as destination.
    for (int factor = 0; factor <= 8; ++factor)
    {
        SCOPED_TRACE(factor);
        m_pDevice->SetBlendFunc(factor, 8 - factor);
        EXPECT_EQ(m_Graphics.WantedBlendSource(), meaning[factor]);
        EXPECT_EQ(m_Graphics.WantedBlendDest(), meaning[8 - factor]);
    }

    m_pDevice->SetBlendFunc(Zelt::BLEND_SRC_ALPHA, Zelt::BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(m_Graphics.WantedBlendSource(), 5);
    EXPECT_EQ(m_Graphics.WantedBlendDest(), 6);
    // An out-of-range factor on either side leaves both halves unchanged. (9,1) keeps destination
    // 6 as well, not only the bad source.
    for (auto pair : {std::pair{9, 1}, std::pair{1, 9}, std::pair{-1, 0}})
    {
        m_pDevice->SetBlendFunc(pair.first, pair.second);
        EXPECT_EQ(m_Graphics.WantedBlendSource(), 5) << pair.first << "," << pair.second;
        EXPECT_EQ(m_Graphics.WantedBlendDest(), 6) << pair.first << "," << pair.second;
    }
    // The pair reaches the driver with the next draw.
    Zelt::IVertexBuffer2* buffer = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(&buffer, 8, 28, Zelt::VF_PARTICLE, 0), 0);
    std::unique_ptr<Zelt::IVertexBuffer2> owned(buffer);
    // SetBlendFunc only records the wanted pair; the driver gets SetBlendFunc with the following
    // Draw.
    m_pDevice->Draw(buffer, 0, 1, 0);
    EXPECT_EQ(m_Graphics.Starting("SetBlendFunc"), std::vector<std::string>{"SetBlendFunc(5,6,0)"});

    // While the dirty-rectangle recorder runs the pair is recorded with the quads instead.
    m_Graphics.SetRecording(true);
    m_pDevice->SetBlendFunc(Zelt::BLEND_ONE, Zelt::BLEND_ONE);
    EXPECT_EQ(m_Graphics.RecordedBlendSource(), BLEND_ONE);
    EXPECT_EQ(m_Graphics.RecordedBlendDest(), BLEND_ONE);
    m_Graphics.SetRecording(false);
}

// Across the four cases, blending ends up on exactly when the two arguments differ.
TEST_F(ZeltDevice, BlendingIsSwitchedByTheAlphaFlagUnlessTheOffFlagIsSet)
{
    using Engine::Graphics::RS_ALPHA_BLEND;
    m_pDevice->SetBlend(false, true);
    EXPECT_EQ(m_Graphics.WantedSwitch(RS_ALPHA_BLEND), 1);
    m_pDevice->SetBlend(true, false);
    EXPECT_EQ(m_Graphics.WantedSwitch(RS_ALPHA_BLEND), 1);
    m_pDevice->SetBlend(false, false);
    EXPECT_EQ(m_Graphics.WantedSwitch(RS_ALPHA_BLEND), 0);
    m_pDevice->SetBlend(true, true);
    EXPECT_EQ(m_Graphics.WantedSwitch(RS_ALPHA_BLEND), 0);
}

TEST_F(ZeltDevice, ATextureIsBoundWithLinearFilteringAndDrawsGoStraightToTheDriver)
{
    std::unique_ptr<Zelt::ITexture> texture = MakeTexture(1, 1, {1, 2, 3, 4});
    Zelt::IVertexBuffer2* buffer = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(&buffer, 2048, 28, Zelt::VF_PARTICLE, 0), 0);
    std::unique_ptr<Zelt::IVertexBuffer2> owned(buffer);
    m_Graphics.calls.clear();

    // The stage argument 3 still reaches the driver as stage 0, as the call log below shows.
    m_pDevice->SetTexture(3, texture.get());
    EXPECT_EQ(m_pDevice->GetCurrentTexture(), static_cast<CZeltTexture_Engine*>(texture.get())->GetTexture());
    // The wanted filters are the same three values that later appear in the SetTextureFiltering
    // call.
    EXPECT_EQ(m_Graphics.WantedFilters(), (std::vector<int>{2, 2, 1}));
    m_pDevice->Draw(buffer, 3, 5, 0);
    // Binding null sends "none" and no filtering call.
    m_pDevice->SetTexture(0, nullptr);
    EXPECT_FALSE(m_pDevice->GetCurrentTexture());
    m_pDevice->Draw(buffer, 8, 1, 0);
    // The render queue is not involved: the quads go to the driver as they are drawn.
    EXPECT_EQ(m_Graphics.calls, (std::vector<std::string>{"SetTextureFromTexture(0,texture)",
                                                          "SetTextureFiltering(0,2,2,1,0)", "DrawPrimitive(7,3,5)",
                                                          "SetTextureFromTexture(0,none)", "DrawPrimitive(7,8,1)"}));

    // While recording, the filters reach the driver at once.
    m_Graphics.SetRecording(true);
    m_Graphics.calls.clear();
    m_pDevice->SetTexture(0, texture.get());
    EXPECT_EQ(m_Graphics.calls, (std::vector<std::string>{"SetTextureFromTexture(0,texture)",
                                                          "SetTextureFiltering(0,2,2,1,0)"}));
    m_Graphics.SetRecording(false);
}

TEST_F(ZeltDevice, WritesLandAtTheirByteOffsetInTheRenderersBuffer)
{
    Zelt::IVertexBuffer2* buffer = nullptr;
    // The buffer holds 4 vertices of 28 bytes, 112 bytes in all.
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(&buffer, 4, 28, Zelt::VF_PARTICLE, 0), 0);
    std::unique_ptr<Zelt::IVertexBuffer2> owned(buffer);
    const char first[] = "particles";
    const char second[] = "quad";
    // sizeof includes the terminating zero, so the STREQ checks below stop at the right byte.
    EXPECT_EQ(buffer->Write(first, 0, sizeof(first), true), 0);
    // Offset 56 is the start of the third vertex. "quad" with its terminator takes 5 bytes and
    // fits well inside the 112 bytes.
    EXPECT_EQ(buffer->Write(second, 56, sizeof(second), false), 0);
    const Engine::ref_ptr<Engine::Graphics::CVertexBuffer>& engine =
        static_cast<CZeltVertexBuffer_Engine*>(buffer)->GetBuffer();
    engine->Lock(0, 0, false);
    const char* memory = static_cast<const char*>(engine->GetLockedPointer());
    EXPECT_STREQ(memory, "particles");
    EXPECT_STREQ(memory + 56, "quad");
    engine->Unlock();
}

TEST_F(ZeltDevice, TexturesAreMadeFromPixelsOrDecodedImagesAndHandedBackWhenDestroyed)
{
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 128};
    std::unique_ptr<Zelt::ITexture> copied = MakeTexture(2, 1, pixels);

    std::string file = ParticleTest::TGAFile(2, 1, pixels);
    Zelt::CBitmap* encoded = nullptr;
    // With FLAG_ENCODED the bitmap carries the file bytes undecoded.
    ASSERT_EQ(m_pDevice->CreateBitmap(&encoded, file.data(), int(file.size()), 0, Zelt::CBitmap::FLAG_ENCODED), 0);
    std::unique_ptr<Zelt::CBitmap> encodedOwned(encoded);
    // For an encoded bitmap, m_nWidth holds the byte length of the file rather than a pixel width.
    EXPECT_EQ(encoded->m_nWidth, int(file.size()));
    Zelt::ITexture* decoded = nullptr;
    // CreateTexture decodes the image through the engine. The result must match the texture made
    // from raw pixels in size and byte order, as the loop checks.
    ASSERT_EQ(m_pDevice->CreateTexture(&decoded, encoded, 0), 0);
    std::unique_ptr<Zelt::ITexture> decodedOwned(decoded);

    for (Zelt::ITexture* texture : {copied.get(), decoded})
    {
        auto* engine = static_cast<CZeltTexture_Engine*>(texture);
        ASSERT_EQ(engine->GetBitmap()->GetWidth(), 2);
        ASSERT_EQ(engine->GetBitmap()->GetHeight(), 1);
        // The pixels stay with the bitmap, so that the texture can be uploaded again.
        EXPECT_EQ(std::vector<uint8_t>(engine->GetBitmap()->GetPixels(), engine->GetBitmap()->GetPixels() + 8), pixels);
        EXPECT_EQ(GraphicsTest::FakeOf(engine->GetTexture()->GetHardwareTexture())->m_Uploaded, pixels);
    }
    EXPECT_EQ(m_Graphics.Starting("CreateHardwareTexture"),
              std::vector<std::string>(2, "CreateHardwareTexture(2x1,mip 0,free 0,alpha -1,dither 1/0)"));
    EXPECT_EQ(m_pDevice->GetTextureList().GetCount(), 2);
    EXPECT_EQ(Textures().GetEntryCount(), 2);

    // Destroying one adapter texture removes it from both the adapter's list and the texture
    // manager (2 → 1).
    copied.reset();
    EXPECT_EQ(m_pDevice->GetTextureList().GetCount(), 1);
    EXPECT_EQ(Textures().GetEntryCount(), 1);
}

TEST_F(ZeltDevice, AnImageTheEngineCannotDecodeMakesNoTexture)
{
    std::string garbage = "not an image at all";
    Zelt::CBitmap encoded;
    encoded.m_pData = garbage.data();
    encoded.m_nWidth = int(garbage.size());
    encoded.m_nFlags = Zelt::CBitmap::FLAG_ENCODED;
    Zelt::ITexture* texture = nullptr;
    // Undecodable bytes give -1, no texture, no manager entry and no driver texture.
    EXPECT_EQ(m_pDevice->CreateTexture(&texture, &encoded, 0), -1);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(Textures().GetEntryCount(), 0);
    EXPECT_TRUE(m_Graphics.Starting("CreateHardwareTexture").empty());
}

TEST_F(ZeltDevice, TheAdaptersEndHandsItsTexturesBackAndATextureOutlivingItIsHarmless)
{
    std::unique_ptr<Zelt::ITexture> texture = MakeTexture(1, 1, {9, 9, 9, 9});
    // Binding the texture means the device also refers to it when the device is destroyed.
    m_pDevice->SetTexture(0, texture.get());
    Engine::weak_ptr<Engine::Graphics::CTexture> engine =
        static_cast<CZeltTexture_Engine*>(texture.get())->GetTexture();
    ASSERT_EQ(Textures().GetEntryCount(), 1);
    // Destroying the device returns every texture to the manager. The engine texture stays alive
    // because the adapter texture still holds it.
    m_pDevice.reset();
    EXPECT_EQ(Textures().GetEntryCount(), 0);
    // The engine texture was handed back: it has no driver texture any more.
    ASSERT_TRUE(engine.IsAlive());
    EXPECT_FALSE(engine.Get()->GetHardwareTexture());
    // Dropping the adapter texture releases the last reference.
    texture.reset();
    EXPECT_FALSE(engine.IsAlive());
}

} // namespace
