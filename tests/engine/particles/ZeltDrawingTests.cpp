// An effect drawn through the software driver into its back buffer: the particle system over the
// driver, an effect file written by the effect-file writer, the frame protocol of a local manager,
// and the pixels where the particle is and where it is not, drawing every frame in full and in
// dirty-rectangle mode.
#include "engine/particles/ZeltParticleSystem.h"

#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

using Engine::ref_ptr;
using Engine::Particles::CZeltFileLocalManager;
using Engine::Particles::CZeltParticleEmitter;
using Engine::Particles::CZeltParticleSystem;

// Back-buffer pixels (alpha, red, green, blue from the top byte down) and the background's sprite
// colour (red in the low byte).
constexpr uint32_t BACKGROUND = 0xFF204060u;
constexpr uint32_t BACKGROUND_SPRITE_COLOR = 0xFF604020u;
// The particle: its white picture times its yellow colour.
constexpr uint32_t PARTICLE = 0xFFFFFF00u;
// The particle's quad: 16 x 16 pixels around the emitter position.
constexpr int HALF = 8;

// "dot": one particle that stays where it is born for ten seconds, drawn as an opaque white 4 x 4
// picture stretched over a 16 x 16 square and coloured yellow (1, 1, 0): colour channels packed
// the wrong way round for the driver would show cyan.
ZeltWrite::SFile DotEffect()
{
    const std::vector<uint8_t> picture(4 * 4 * 4, 255);
    ZeltWrite::SFile file;
    ZeltWrite::SShape shape;
    shape.m_nID = 7;
    shape.m_Frames = {{ParticleTest::TGAFile(4, 4, picture), 2 * HALF, 2 * HALF}};
    file.m_Shapes.push_back(shape);
    ZeltWrite::SEmitter emitter = ParticleTest::OneParticleEmitter("dot", 500);
    emitter.m_Layers[0].m_bHasShape = true;
    emitter.m_Layers[0].m_nShapeID = 7;
    emitter.m_Layers[0].m_Color.m_Keys[0] = ZeltWrite::SColorKey{0, {1, 1, 0, 1}};
    file.m_Emitters.push_back(emitter);
    return file;
}

class ZeltDrawing : public DriverTest::CDriverTest
{
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Start(DriverTest::WindowParams(640, 480)));
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
        m_Data.Write("zelt/dot.zelt", ZeltWrite::Write(DotEffect()));
        m_pGraphics->GetRenderQueue().CreateVertexBuffer();
        m_pGraphics->GetRenderQueue().AllocateCommands();
        m_pBackground = std::make_unique<Engine::Graphics::CPlainSprite>(m_pGraphics.get());
        m_pSystem = std::make_unique<CZeltParticleSystem>(m_pGraphics.get());
        m_pSystem->Init();
        m_pOwner = new CZeltFileLocalManager(m_pSystem.get());
        m_pEmitter = m_pOwner->LoadFile("zelt/dot.zelt", true)->CreateEmitter("dot", 0);
    }
    void TearDown() override
    {
        m_pEmitter = nullptr;
        m_pOwner = nullptr;
        if (m_pSystem)
        {
            m_pSystem->DestroyTextures();
            m_pSystem->ShutdownLibrary();
        }
        m_pSystem.reset();
        m_pBackground.reset();
        Engine::CFileManager::GetInstance().Clear();
        CDriverTest::TearDown();
    }

    // One frame as an application runs it: the background through the render queue, then the
    // effects of the owner at `time` with its frame protocol.
    void Frame(float time)
    {
        m_pGraphics->gBeginScene();
        if (Engine::Graphics::CDirtyRects* grid = m_pGraphics->GetDirtyRects())
            grid->Clear();
        // A sprite drawn without blend flags takes the blend state the last draw left, the
        // particles' included: the background is drawn in the same state every frame.
        m_pGraphics->DisableState(Engine::Graphics::RS_ALPHA_BLEND);
        m_pGraphics->SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
        {
            Engine::Graphics::CSpriteBatch batch(m_pGraphics.get());
            batch.DrawColoredRegion(BACKGROUND_SPRITE_COLOR, m_pBackground.get(), 640, 480);
        }
        m_pOwner->UpdateFinished(time);
        m_pOwner->RemoveFinishedEmitters();
        m_pOwner->Prepare(time, 1.0f / 30);
        m_pOwner->Move(time, 1.0f / 30);
        m_pOwner->Render();
        m_pGraphics->FinishDirtyRects();
        m_pGraphics->gEndScene();
        m_pGraphics->gFlipBuffers();
    }
    uint32_t Pixel(int x, int y) const { return DriverTest::TargetPixel(BackBuffer(), x, y) | 0xFF000000u; }
    // Every pixel of the back buffer is the particle's colour inside the square around (cx, cy) and
    // the background outside it; the number of pixels that are neither.
    int WrongPixels(int cx, int cy) const
    {
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const bool inside = x >= cx - HALF && x < cx + HALF && y >= cy - HALF && y < cy + HALF;
                wrong += Pixel(x, y) != (inside ? PARTICLE : BACKGROUND);
            }
        return wrong;
    }

    Tests::CTestFolder m_Data;
    std::unique_ptr<Engine::Graphics::CPlainSprite> m_pBackground;
    std::unique_ptr<CZeltParticleSystem> m_pSystem;
    ref_ptr<CZeltFileLocalManager> m_pOwner;
    ref_ptr<CZeltParticleEmitter> m_pEmitter;
};

TEST_F(ZeltDrawing, AParticleIsDrawnWhereItsEmitterIsAndTheBackgroundElsewhere)
{
    m_pEmitter->SetPosition(200, 150, 0);
    Frame(0.0f);
    EXPECT_TRUE(m_pEmitter->IsDrawn());
    EXPECT_EQ(Pixel(200, 150), PARTICLE);
    EXPECT_EQ(WrongPixels(200, 150), 0);
}

TEST_F(ZeltDrawing, InDirtyRectangleModeTheParticleIsRecordedAndItsOldPlaceRedrawn)
{
    m_pGraphics->EnableDirtyRects();
    m_pEmitter->SetPosition(200, 150, 0);
    Frame(0.0f);
    EXPECT_EQ(WrongPixels(200, 150), 0);
    // The frame recorded the background and the particle's quad.
    ASSERT_NE(m_pGraphics->GetLastRecordedQuads(), nullptr);
    EXPECT_EQ(m_pGraphics->GetLastRecordedQuads()->GetList().size(), 2u);
    // The first emitter goes with its particle and a second one is born elsewhere: the old place
    // shows the background again.
    ref_ptr<CZeltParticleEmitter> second = m_pOwner->GetFile(0)->CreateEmitter("dot", 1.0f);
    second->SetPosition(400, 300, 0);
    m_pOwner->GetFile(0)->RemoveEmitter(m_pEmitter);
    Frame(1.0f);
    EXPECT_EQ(WrongPixels(400, 300), 0);
    // Only cells around the two squares were drawn again and presented: each presented rectangle
    // holds one of the squares, and each square lies in one of them.
    const auto& presented = m_pGraphics->GetPresentationList();
    ASSERT_FALSE(presented.empty());
    const auto holds = [](const Engine::Graphics::CDirtyRects::SPresentRect& rect, int cx, int cy) {
        return rect.left <= cx - HALF && rect.right >= cx + HALF && rect.top <= cy - HALF && rect.bottom >= cy + HALF;
    };
    int area = 0;
    for (const auto& rect : presented)
    {
        EXPECT_TRUE(holds(rect, 200, 150) || holds(rect, 400, 300))
            << rect.left << "," << rect.right << "," << rect.top << "," << rect.bottom;
        area += (rect.right - rect.left) * (rect.bottom - rect.top);
    }
    EXPECT_LT(area, 640 * 480 / 8);
    for (const auto& square : {std::pair{200, 150}, std::pair{400, 300}})
        EXPECT_TRUE(std::any_of(presented.begin(), presented.end(),
                                [&](const auto& rect) { return holds(rect, square.first, square.second); }))
            << square.first;

    // A frame in which the particle stays as it was presents nothing.
    Frame(1.5f);
    EXPECT_TRUE(m_pGraphics->GetPresentationList().empty());
    EXPECT_EQ(WrongPixels(400, 300), 0);
}

} // namespace
