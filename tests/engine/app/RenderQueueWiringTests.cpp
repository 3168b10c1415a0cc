// The application's side of the render queue: the render-queue feature creates the queue's
// buffer and commands after the driver starts, and a rendered frame in dirty-rectangle mode
// starts with clean cells, flushes what the frame left queued and redraws only what changed.
#include "AppTestSupport.h"

#include "tests/engine/graphics/RenderQueueTestSupport.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{

using Engine::Graphics::CPlainSprite;
using Engine::Graphics::CSpriteBatch;

// Queues one square per frame at m_fX and leaves it queued.
class CQueueingApplication : public CTestApplication
{
public:
    QueueTest::CQueueGraphics* m_pQueueGraphics;
    float m_fX = 10.0f;

    explicit CQueueingApplication(QueueTest::CQueueGraphics* graphics)
        : m_pQueueGraphics(graphics), m_Sprite(graphics), m_Batch(graphics)
    {
        AttachGraphics(graphics);
    }
    void Draw() override
    {
        CTestApplication::Draw();
        m_Batch.DrawColoredScaled(0xFFFFFFFFu, &m_Sprite, m_fX, 10, 20, 20);
    }

private:
    CPlainSprite m_Sprite;
    CSpriteBatch m_Batch;
};

class RenderQueueWiring : public CAppFixture
{
protected:
    RenderQueueWiring() : CAppFixture(false) {}
};

} // namespace

TEST_F(RenderQueueWiring, TheRenderQueueFeatureCreatesTheQueuesBufferAndCommands)
{
    auto* graphics = new QueueTest::CQueueGraphics();
    CTestApplication application;
    application.AttachGraphics(graphics);
    EXPECT_TRUE(application.CApplication::CreateRenderQueueObjects());
    EXPECT_EQ(graphics->Starting("CreateVertexBuffer"), std::vector<std::string>{"CreateVertexBuffer(1024,28,43,1)"});
    EXPECT_TRUE(graphics->Queue().IsReady());
    application.CApplication::ReleaseGraphicsDeviceObjects();
    EXPECT_FALSE(graphics->Queue().IsReady());
    EXPECT_FALSE(graphics->Queue().GetVertexBuffer());

    // A driver that makes no vertex buffer cannot have the feature.
    CTestApplication other;
    other.AttachGraphics(new GraphicsTest::CRecordingGraphics());
    EXPECT_FALSE(other.CApplication::CreateRenderQueueObjects());
}

TEST_F(RenderQueueWiring, AFrameInDirtyRectangleModeRedrawsOnlyWhatChanged)
{
    auto* graphics = new QueueTest::CQueueGraphics();
    graphics->dirtyRects = true;
    graphics->SetUpQueue();
    graphics->EnableDirtyRects();
    CQueueingApplication application(graphics);
    application.StartFrames();

    ASSERT_TRUE(application.RenderFrame());
    EXPECT_EQ(graphics->Queue().GetQueuedCount(), 0) << "the frame's commands were flushed before its end";
    EXPECT_EQ(graphics->Starting("DrawPrimitive"), std::vector<std::string>{"DrawPrimitive(7,0,1)"});
    ASSERT_EQ(graphics->GetLastRecordedQuads()->GetList().size(), 1u);

    // A cell left dirty from before is cleaned when the next frame begins: nothing changed.
    graphics->calls.clear();
    graphics->GetDirtyRects()->SetCellsDirty({0, 0, 0, 0});
    ASSERT_TRUE(application.RenderFrame());
    EXPECT_TRUE(graphics->Starting("DrawPrimitive").empty());

    application.m_fX = 11;
    ASSERT_TRUE(application.RenderFrame());
    EXPECT_EQ(graphics->Starting("DrawPrimitive").size(), 1u);
}

} // namespace AppTest
