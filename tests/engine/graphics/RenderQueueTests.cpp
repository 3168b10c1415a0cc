// The render queue through the recording driver: forced flushes and the vertex buffer's write
// position, the order of runs, the opaque rewrite, immediate draws among queued commands,
// batches, pieces, recording mode and the draw-flag states.
#include "RenderQueueTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

using namespace Engine::Graphics;
using Engine::ref_ptr;
using QueueTest::CFakeAnimation;
using QueueTest::CQueueGraphics;
using QueueTest::SDraw;
using GraphicsTest::Text;

namespace
{
using Calls = std::vector<std::string>;

// Opaque white, the colour the opaque rewrite looks for: with no blend flag but alpha, an opaque
// piece or plain texture and full global alpha, the tests expect blending to be switched off.
constexpr uint32_t WHITE = 0xFFFFFFFFu;
// The top byte is alpha, as the shift by 24 in the opaque test reads it; at 0x80 no command passes
// as opaque, so every command keeps its blending.
constexpr uint32_t HALF_WHITE = 0x80FFFFFFu;

// Each test gets a fresh recording driver with its queue set up, and one untextured plain sprite
// bound to that driver.
class RenderQueue : public ::testing::Test
{
protected:
    // Declared before plain because members are built in declaration order, and plain's
    // constructor takes the driver's address.
    CQueueGraphics graphics;
    CPlainSprite plain{&graphics};

    void SetUp() override
    {
        // Creates the vertex buffer and the command storage. Clearing the calls afterwards keeps
        // the CreateVertexBuffer call out of every expectation.
        graphics.SetUpQueue();
        graphics.calls.clear();
    }
    CRenderQueue& Queue() { return graphics.Queue(); }
    // The recorded driver calls that the tests compare for draws and for locks; a Lock call
    // carries offset, size and discard, the offset and size in bytes.
    Calls Draws() const { return graphics.Starting("DrawPrimitive"); }
    Calls Locks() const { return graphics.Starting("Lock("); }
    // A 10 x 10 untextured square queued at (x, y).
    void QueueSquare(CSpriteBatch& batch, float x = 0, float y = 0, uint32_t color = WHITE)
    {
        // plain is shared by every helper and test, so its texture is cleared each time to keep
        // the square untextured.
        plain.SetTexture(nullptr);
        batch.DrawColoredScaled(color, &plain, x, y, 10, 10);
    }
    void DrawSquareNow(float x, float y)
    {
        // Bypasses the batch: a copy of the sprite's template, placed and scaled by hand, goes
        // straight into the vertex buffer through DrawQuadNow.
        CDrawCommand command = plain.GetCommandTemplate();
        command.m_fX = x;
        command.m_fY = y;
        command.m_fScaleX = command.m_fScaleY = 10;
        // The command carries its blend flag itself, since no batch fills it in on this path.
        command.m_nFlags = DRAW_BLEND_ALPHA;
        Queue().DrawQuadNow(command);
    }
    // The blend switch sent with the draws of the calls (after clearing them).
    static std::vector<std::string> BlendSwitches(const Calls& calls)
    {
        std::vector<std::string> switches;
        // rfind from position 0 is a prefix test, so only calls that start with the switch are
        // kept.
        for (const std::string& call : calls)
            if (call.rfind("gSwitch(3,", 0) == 0)
                switches.push_back(call);
        return switches;
    }
};
} // namespace

TEST_F(RenderQueue, The257thCommandFlushesTheFirst256AndTheBufferRestartsWithDiscard)
{
    // A quad is 4 vertices of 28 bytes, so 112 bytes. The buffer holds 256 quads, and the command
    // store fills up at the same count.
    CSpriteBatch batch(&graphics);
    for (int i = 0; i < 256; ++i)
        QueueSquare(batch);
    EXPECT_EQ(Queue().GetQueuedCount(), 256);
    EXPECT_TRUE(Draws().empty()) << "256 commands fit without a flush";

    // The 257th allocation finds the store full and flushes the 256 queued quads in one draw,
    // locked from 0 with discard. The buffer is then full, so its write position falls back to 0
    // and only the new command stays queued.
    QueueSquare(batch);
    EXPECT_EQ(Draws(), Calls{"DrawPrimitive(7,0,256)"});
    EXPECT_EQ(Locks(), Calls{Text("Lock(0,%d,1)", 256 * 112)});
    EXPECT_EQ(Queue().GetQueuedCount(), 1);
    EXPECT_EQ(Queue().GetVerticesUsed(), 0);

    graphics.calls.clear();
    batch.FlushIfBatching();
    // The next flush finds the buffer exhausted and locks one quad at byte 0 with discard again.
    EXPECT_EQ(Locks(), Calls{"Lock(0,112,1)"}) << "the buffer is started again with discard";
    EXPECT_EQ(Draws(), Calls{"DrawPrimitive(7,0,1)"});
}

TEST_F(RenderQueue, AfterAFlushOf100QuadsAt156CommandsMoreTheNextOneFlushes)
{
    CSpriteBatch batch(&graphics);
    for (int i = 0; i < 100; ++i)
        QueueSquare(batch);
    batch.FlushIfBatching();
    // 100 quads of 4 vertices leave the write position at 400.
    EXPECT_EQ(Queue().GetVerticesUsed(), 400);

    graphics.calls.clear();
    // 156 more commands fill quads 100 to 255 exactly. The 157th flushes them at byte 400 * 28 =
    // 11200 as draw 100..255, without discard because they fit behind the earlier quads.
    for (int i = 0; i < 156; ++i)
        QueueSquare(batch);
    EXPECT_TRUE(Draws().empty());
    QueueSquare(batch);
    EXPECT_EQ(Locks(), Calls{Text("Lock(%d,%d,0)", 400 * 28, 156 * 112)}) << "behind the 100 quads, no discard";
    EXPECT_EQ(Draws(), Calls{"DrawPrimitive(7,100,156)"});
}

TEST_F(RenderQueue, RunsAreSortedByTextureThenBlendFlagsUnlessTheDriverPresentsDirtyRectangles)
{
    CTexture* a = graphics.MakeTexture("a", 8, 8);
    CTexture* b = graphics.MakeTexture("b", 8, 8);
    // Runs are ordered by texture address, which is not known in advance, so the expectations are
    // built from whichever texture sorts low.
    const std::string low = std::less<CTexture*>()(a, b) ? "a" : "b";
    const std::string high = low == "a" ? "b" : "a";
    CPlainSprite spriteA(&graphics, a), spriteB(&graphics, b);
    // Five commands: b additive, a alpha, b alpha, then two additive a squares. Sorted, each
    // texture gets an alpha run of one, while a's two additive commands share a run of two.
    auto submit = [&]() {
        CSpriteBatch batch(&graphics);
        graphics.draws.clear();
        graphics.calls.clear();
        // Half-transparent, so that the alpha commands keep their blending.
        batch.DrawColoredWithFlags(HALF_WHITE, &spriteB, 0, 0, DRAW_BLEND_ADD);
        batch.DrawColoredWithFlags(HALF_WHITE, &spriteA, 0, 0, DRAW_BLEND_ALPHA);
        batch.DrawColoredWithFlags(HALF_WHITE, &spriteB, 0, 0, DRAW_BLEND_ALPHA);
        batch.DrawColoredWithFlags(HALF_WHITE, &spriteA, 0, 0, DRAW_BLEND_ADD);
        batch.DrawColoredWithFlags(HALF_WHITE, &spriteA, 8, 0, DRAW_BLEND_ADD);
    };
    auto runs = [&]() {
        std::vector<std::string> result;
        for (const SDraw& draw : graphics.draws)
            result.push_back(Text("%s:%d", draw.texture.c_str(), draw.count));
        return result;
    };

    submit();
    EXPECT_EQ(runs(), (Calls{low + ":1", low + ":" + (low == "a" ? "2" : "1"), high + ":1",
                             high + ":" + (high == "a" ? "2" : "1")}));
    // Within a texture the alpha run (0x40) comes before the additive one (0x80).
    EXPECT_EQ(graphics.Starting("SetBlendFunc"), (Calls{"SetBlendFunc(5,6,0)", "SetBlendFunc(2,2,0)",
                                                        "SetBlendFunc(5,6,0)", "SetBlendFunc(2,2,0)"}));

    // A driver that presents dirty rectangles keeps the submission order, so only the last two
    // neighbouring a commands merge.
    graphics.dirtyRects = true;
    submit();
    EXPECT_EQ(runs(), (Calls{"b:1", "a:1", "b:1", "a:2"})) << "submission order; neighbours still share a run";
}

TEST_F(RenderQueue, OverlappingSpritesOfOneTextureAndStateAreDrawnInSubmissionOrder)
{
    CTexture* a = graphics.MakeTexture("a", 8, 8);
    CTexture* b = graphics.MakeTexture("b", 8, 8);
    CPlainSprite spriteA(&graphics, a), spriteB(&graphics, b);
    // 200 overlapping sprites, one pixel apart, the two textures interleaved irregularly so that
    // the sort has to move them; half-transparent, so that all keep the alpha blending.
    std::vector<float> submitted[2];
    {
        CSpriteBatch batch(&graphics);
        for (int i = 0; i < 200; ++i)
        {
            // 7 is prime to 3, so a sprite is on b exactly when i is a multiple of 3.
            const bool onA = (i * 7) % 3 != 0;
            // 37 is prime to 200, so the x positions are a permutation of 0..199 and each quad is
            // told apart by its left edge.
            const float x = float((i * 37) % 200);
            batch.DrawColoredWithFlags(HALF_WHITE, onA ? &spriteA : &spriteB, x, 0, DRAW_BLEND_ALPHA);
            submitted[onA ? 0 : 1].push_back(x);
        }
    }
    ASSERT_EQ(graphics.draws.size(), 2u) << "one run per texture";
    for (const SDraw& draw : graphics.draws)
    {
        const std::vector<float>& expected = submitted[draw.texture == "a" ? 0 : 1];
        ASSERT_EQ(size_t(draw.count), expected.size()) << draw.texture;
        std::vector<float> drawn;
        for (size_t quad = 0; quad < draw.vertices.size() / 4; ++quad)
        {
            // The smallest x of the four corners is the quad's left edge, whatever the order in
            // which the builder wrote the corners.
            float left = draw.vertices[quad * 4].x;
            for (size_t corner = 1; corner < 4; ++corner)
                left = std::min(left, draw.vertices[quad * 4 + corner].x);
            drawn.push_back(left);
        }
        EXPECT_EQ(drawn, expected) << "texture " << draw.texture << " drawn out of submission order";
    }
}

TEST_F(RenderQueue, TheSortKeepsTheSubmissionOrderAmongEqualKeysWhateverTheInputOrder)
{
    // Three textures and two blend modes; each command is told apart by its x position (its
    // submission index times 2). The drawn order must be a stable sort of the submission by
    // (texture address, state flags).
    CTexture* textures[3] = {graphics.MakeTexture("a", 8, 8), graphics.MakeTexture("b", 8, 8),
                             graphics.MakeTexture("c", 8, 8)};
    std::vector<std::unique_ptr<CPlainSprite>> sprites;
    for (CTexture* texture : textures)
        sprites.push_back(std::make_unique<CPlainSprite>(&graphics, texture));
    // byAddress[k] is the index of the texture with the k-th lowest address, so SCommand::texture
    // is an address rank and the expected order follows std::less on the pointers.
    std::vector<int> byAddress = {0, 1, 2};
    std::sort(byAddress.begin(), byAddress.end(),
              [&](int a, int b) { return std::less<CTexture*>()(textures[a], textures[b]); });
    struct SCommand
    {
        int texture; // 0 .. 2 in address order
        uint32_t blend;
    };
    // Builds a case from an index-to-command function.
    auto pattern = [](int count, const std::function<SCommand(int)>& make) {
        std::vector<SCommand> commands;
        for (int i = 0; i < count; ++i)
            commands.push_back(make(i));
        return commands;
    };
    const struct
    {
        const char* name;
        std::vector<SCommand> commands;
    } cases[] = {
        {"all equal", pattern(200, [](int) { return SCommand{1, DRAW_BLEND_ALPHA}; })},
        {"already sorted",
         pattern(200, [](int i) { return SCommand{i / 70, i % 70 < 40 ? DRAW_BLEND_ALPHA : DRAW_BLEND_ADD}; })},
        {"reversed",
         pattern(200, [](int i) { return SCommand{2 - i / 70, i % 70 < 40 ? DRAW_BLEND_ADD : DRAW_BLEND_ALPHA}; })},
        {"mixed",
         pattern(256, [](int i) {
             // 256 commands fill the buffer exactly, so even the largest case flushes only once,
             // when its batch ends.
             return SCommand{(i * 7) % 3, (i * 5) % 11 < 4 ? DRAW_BLEND_ADD : DRAW_BLEND_ALPHA};
         })},
        {"sorted but the last",
         pattern(100, [](int i) { return SCommand{i == 99 ? 0 : 1 + i / 50, DRAW_BLEND_ALPHA}; })},
        {"two commands reversed", pattern(2, [](int i) { return SCommand{1 - i, DRAW_BLEND_ALPHA}; })},
    };
    for (const auto& c : cases)
    {
        // An empty buffer: the case's commands are flushed once, at the end of the batch.
        Queue().RestartVertexBuffer();
        graphics.draws.clear();
        {
            CSpriteBatch batch(&graphics);
            // Each command sits at x = 2 * i, so dividing the drawn left edge by 2 recovers its
            // submission index.
            for (size_t i = 0; i < c.commands.size(); ++i)
                batch.DrawColoredWithFlags(HALF_WHITE, sprites[size_t(byAddress[size_t(c.commands[i].texture)])].get(),
                                           float(2 * i), 0, c.commands[i].blend);
        }
        std::vector<int> expected(c.commands.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = int(i);
        // A stable sort by (address rank, flag value) is the reference. Comparing the blend flags
        // as numbers puts alpha before additive within a texture.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const SCommand& ca = c.commands[size_t(a)];
            const SCommand& cb = c.commands[size_t(b)];
            return ca.texture != cb.texture ? ca.texture < cb.texture : ca.blend < cb.blend;
        });
        std::vector<int> drawn;
        size_t runs = 0;
        for (const SDraw& draw : graphics.draws)
        {
            ++runs;
            for (size_t quad = 0; quad < draw.vertices.size() / 4; ++quad)
            {
                float left = draw.vertices[quad * 4].x;
                for (size_t corner = 1; corner < 4; ++corner)
                    left = std::min(left, draw.vertices[quad * 4 + corner].x);
                drawn.push_back(int(left) / 2);
            }
        }
        EXPECT_EQ(drawn, expected) << c.name;
        // One run plus one more for every change of key between neighbours in the expected order;
        // for example "all equal" gives a single draw of 200.
        size_t expectedRuns = expected.empty() ? 0 : 1;
        for (size_t i = 1; i < expected.size(); ++i)
        {
            const SCommand& previous = c.commands[size_t(expected[i - 1])];
            const SCommand& current = c.commands[size_t(expected[i])];
            // The bool adds 1 where the key changes.
            expectedRuns += previous.texture != current.texture || previous.blend != current.blend;
        }
        EXPECT_EQ(runs, expectedRuns) << c.name << ": one draw per run of equal keys";
    }
}

TEST_F(RenderQueue, OpaqueWhiteOnAnOpaquePieceIsDrawnWithoutBlending)
{
    struct SCase
    {
        const char* name;
        bool animated;
        bool pieceTransparent;
        uint32_t color;
        float globalAlpha;
        uint32_t flags;
        bool blending;
    } cases[] = {
        {"opaque piece, white", true, false, WHITE, 1.0f, 0, false},
        {"opaque piece, white, global alpha 0.5", true, false, WHITE, 0.5f, 0, true},
        {"transparent piece, white", true, true, WHITE, 1.0f, 0, true},
        {"opaque piece, half-transparent colour", true, false, HALF_WHITE, 1.0f, 0, true},
        {"opaque piece, additive", true, false, WHITE, 1.0f, DRAW_BLEND_ADD, true},
        {"opaque piece, alpha asked for", true, false, WHITE, 1.0f, DRAW_BLEND_ALPHA, false},
        {"no animation, white", false, false, WHITE, 1.0f, 0, false},
        {"no animation, white, global alpha 0.5", false, false, WHITE, 0.5f, 0, true},
    };
    for (const SCase& c : cases)
    {
        // A driver per case, so that the global alpha and the render states of one case do not
        // carry into the next.
        CQueueGraphics local;
        local.SetUpQueue();
        CTexture* texture = local.MakeTexture("t", 16, 16);
        CFakeAnimation animation;
        animation.AddFrame(texture, 16, 16, c.pieceTransparent);
        CPlainSprite sprite(&local, texture);
        // The global alpha takes part in the opaque test: below 1 it keeps blending on even for
        // opaque white.
        local.SetGlobalAlpha(c.globalAlpha);
        {
            CSpriteBatch batch(&local);
            // The plain sprite uses the same texture, to show the rewrite also applies without
            // animation.
            ISpriteSource* source = c.animated ? static_cast<ISpriteSource*>(&animation) : &sprite;
            batch.DrawColoredWithFlags(c.color, source, 0, 0, c.flags);
        }
        // Exactly one blend switch is sent per case; it is off only where the command's result is
        // fully opaque.
        EXPECT_EQ(BlendSwitches(local.calls), Calls{c.blending ? "gSwitch(3,1)" : "gSwitch(3,0)"}) << c.name;
        ASSERT_EQ(local.draws.size(), 1u) << c.name;
        EXPECT_EQ(local.draws[0].texture, "t") << c.name;
        if (c.globalAlpha == 0.5f && c.color == WHITE)
        {
            // 255 * 0.5 = 127.5 is truncated to 127, as ScaleColorAlpha does in the colour test.
            EXPECT_EQ(local.draws[0].vertices[0].color >> 24, 127u) << c.name << ": 255 at half global alpha";
        }
    }
}

TEST_F(RenderQueue, ImmediateDrawsAndQueuedCommandsShareTheBufferInDrawingOrder)
{
    CSpriteBatch batch(&graphics);
    for (int i = 0; i < 10; ++i)
        QueueSquare(batch, float(20 * i), 100);
    // The immediate square is written at once at quad 0, with discard, while the ten queued ones
    // wait.
    DrawSquareNow(5, 5);
    batch.FlushIfBatching();
    DrawSquareNow(50, 50);

    // The flush follows at byte 112 (quad 1) and the second immediate draw at quad 11. Nothing is
    // discarded, because all 12 quads fit.
    EXPECT_EQ(Locks(), (Calls{"Lock(0,112,1)", Text("Lock(112,%d,0)", 10 * 112), Text("Lock(%d,112,0)", 11 * 112)}));
    EXPECT_EQ(Draws(), (Calls{"DrawPrimitive(7,0,1)", "DrawPrimitive(7,1,10)", "DrawPrimitive(7,11,1)"}))
        << "the immediate draw comes before the commands still queued";
    ASSERT_EQ(graphics.draws.size(), 3u);
    EXPECT_EQ(graphics.draws[0].vertices[0].x, 5.0f);
    EXPECT_EQ(graphics.draws[1].vertices[0].x, 0.0f);
    // Vertex 36 is the first corner of the tenth queued quad, at x = 20 * 9.
    EXPECT_EQ(graphics.draws[1].vertices[36].x, 180.0f);
    EXPECT_EQ(graphics.draws[2].vertices[0].x, 50.0f);
    // 12 quads of 4 vertices each.
    EXPECT_EQ(Queue().GetVerticesUsed(), 48);
}

TEST_F(RenderQueue, AFlushThatNoLongerFitsBehindImmediateDrawsStartsTheBufferAgain)
{
    // 200 commands queued with an empty buffer, then 100 quads drawn at once: the flush's 200
    // quads do not fit behind them.
    CSpriteBatch batch(&graphics);
    // 200 commands fit in the store, so none is flushed yet.
    for (int i = 0; i < 200; ++i)
        QueueSquare(batch);
    // The 100 immediate quads take slots 0..99 and move the write position to 400.
    for (int i = 0; i < 100; ++i)
        DrawSquareNow(float(i), 0);
    EXPECT_EQ(Queue().GetVerticesUsed(), 400);
    graphics.calls.clear();
    batch.FlushIfBatching();
    // 100 + 200 quads exceed the 256 slots, so the flush locks from 0 with discard and overwrites
    // the immediate quads, which are already drawn.
    EXPECT_EQ(Locks(), Calls{Text("Lock(0,%d,1)", 200 * 112)});
    EXPECT_EQ(Draws(), Calls{"DrawPrimitive(7,0,200)"});
    // 200 quads now fill slots 0..199.
    EXPECT_EQ(Queue().GetVerticesUsed(), 800);

    // The forced-flush rule is unchanged: 200 quads are in the buffer, so 56 commands fill it and
    // the next allocation flushes them behind the others.
    graphics.calls.clear();
    for (int i = 0; i < 56; ++i)
        QueueSquare(batch);
    EXPECT_TRUE(Draws().empty());
    QueueSquare(batch);
    // The flush of the 56 commands starts at byte 800 * 28 = 22400, which is slot 200.
    EXPECT_EQ(Locks(), Calls{Text("Lock(%d,%d,0)", 800 * 28, 56 * 112)});
    EXPECT_EQ(Draws(), Calls{"DrawPrimitive(7,200,56)"});
}

TEST_F(RenderQueue, ImmediateDrawsWrapAtTheEndOfTheBuffer)
{
    // Each immediate draw locks and draws one quad, so the calls line up index by index.
    for (int i = 0; i < 257; ++i)
        DrawSquareNow(0, 0);
    const Calls draws = Draws();
    ASSERT_EQ(draws.size(), 257u);
    EXPECT_EQ(draws[255], "DrawPrimitive(7,255,1)");
    // Slot 256 does not exist, so the 257th quad goes back to slot 0 and its lock discards.
    EXPECT_EQ(draws[256], "DrawPrimitive(7,0,1)");
    EXPECT_EQ(Locks()[256], "Lock(0,112,1)");
}

TEST_F(RenderQueue, ABatchOffsetAndClipApplyToEverythingItFlushes)
{
    // Both batches share the driver's one queue. The other batch's square is still queued when
    // batch flushes, so it takes batch's offset and clip too.
    CSpriteBatch other(&graphics);
    QueueSquare(other, 10, 10);
    CSpriteBatch batch(&graphics);
    batch.SetOffset(100, 50);
    // In the batch's own coordinates, before the offset.
    batch.SetClipRect(0, 0, 15, 100);
    batch.EnableClip(true);
    // The square spans x 10..20 in batch coordinates, 110..120 after the offset. The clip cuts it
    // at 115, halfway, so u there becomes 0.5.
    QueueSquare(batch, 10, 0);
    batch.FlushIfBatching();

    ASSERT_EQ(graphics.draws.size(), 1u);
    ASSERT_EQ(graphics.draws[0].count, 2);
    const std::vector<SQuadVertex>& v = graphics.draws[0].vertices;
    // The other batch's square moves and is cut too.
    for (int quad : {0, 4})
    {
        EXPECT_EQ(v[quad].x, 110.0f);
        EXPECT_EQ(v[quad + 1].x, 115.0f) << "cut at the clip rectangle's right edge";
        EXPECT_EQ(v[quad + 1].u, 0.5f) << "and the texture coordinate with it";
    }
    // The two squares sit at y 10 and 0, so 60 and 50 after the offset. A set is compared because
    // which of the two quads is drawn first is left open.
    EXPECT_EQ((std::set<float>{v[0].y, v[4].y}), (std::set<float>{50.0f, 60.0f}));
}

TEST_F(RenderQueue, OffScreenQuadsAreDroppedUnlessRotatedOrCullingIsOff)
{
    CSpriteBatch batch(&graphics);
    // The driver is 800 x 600 by default: a square at x 900 lies past the right edge, and one at
    // -20 ends at -10, left of it.
    QueueSquare(batch, 900, 10);
    QueueSquare(batch, -20, 10);
    const float point[2] = {-30, 10};
    plain.SetTexture(nullptr);
    // A rotated square at x -30 is not tested against the screen and is sent anyway.
    batch.DrawColoredRotated(WHITE, &plain, point, 0.5f, 0);
    batch.FlushIfBatching();
    ASSERT_EQ(graphics.draws.size(), 1u);
    EXPECT_EQ(graphics.draws[0].count, 1) << "only the rotated quad is sent";

    graphics.draws.clear();
    // With culling off, even the square at x 900 is drawn.
    graphics.DisableState(RS_CULL_OFFSCREEN_SPRITES);
    QueueSquare(batch, 900, 10);
    batch.FlushIfBatching();
    ASSERT_EQ(graphics.draws.size(), 1u);
}

TEST_F(RenderQueue, AFrameOfTwoPiecesIsQueuedAsTwoCommands)
{
    CTexture* texture = graphics.MakeTexture("atlas", 64, 64);
    CFakeAnimation animation;
    // One piece covering the 64 x 64 frame is split below into a left half (x1 = 32) and a right
    // half (x0 = 32, offset 32).
    animation.AddFrame(texture, 64, 64, true);
    SSpritePiece second = animation.frames[0][0];
    second.m_nX0 = 32;
    second.m_nOffsetX = 32;
    animation.frames[0][0].m_nX1 = 32;
    animation.frames[0].push_back(second);

    CSpriteBatch batch(&graphics);
    // A frame of two pieces goes through DrawPieces once. The command first allocated is taken
    // back and replaced by one command per piece.
    batch.DrawColored(WHITE, &animation, 0, 0);
    EXPECT_EQ(animation.piecesCalls, 1);
    EXPECT_EQ(Queue().GetQueuedCount(), 2) << "the whole command was taken back";
    EXPECT_EQ(Queue().GetCommand(0)->m_nPiece, 0);
    EXPECT_EQ(Queue().GetCommand(1)->m_nPiece, 1);
    // The transparent piece got the alpha flag before DrawPieces copied the command, so each piece
    // command carries it.
    EXPECT_EQ(Queue().GetCommand(1)->m_nFlags, DRAW_BLEND_ALPHA) << "completed before it was cut";
    batch.FlushIfBatching();
    ASSERT_EQ(graphics.draws.size(), 1u);
    // Both pieces share texture and flags, so they form one run.
    EXPECT_EQ(graphics.draws[0].count, 2);

    // One piece goes through the cutting only when tiled; a source without animation never does.
    animation.frames[0].pop_back();
    batch.DrawColored(WHITE, &animation, 0, 0);
    EXPECT_EQ(animation.piecesCalls, 1);
    batch.DrawColoredWithFlags(WHITE, &animation, 0, 0, DRAW_TILE_X);
    EXPECT_EQ(animation.piecesCalls, 2);
    batch.DrawColoredWithFlags(WHITE, &plain, 0, 0, DRAW_TILE_X);
    // 1 untiled single piece + 1 tiled piece via DrawPieces + 1 plain tiled sprite, with
    // piecesCalls unchanged by the plain sprite.
    EXPECT_EQ(Queue().GetQueuedCount(), 3);
}

TEST_F(RenderQueue, AnAnimatedCommandTakesTheTextureOfItsPiece)
{
    CTexture* first = graphics.MakeTexture("first", 16, 16);
    CTexture* other = graphics.MakeTexture("other", 16, 16);
    CFakeAnimation animation;
    animation.AddFrame(first, 16, 16, true);
    animation.AddFrame(nullptr, 16, 16, true);
    // The template's texture is never drawn, because each animated command takes the texture of
    // its piece.
    animation.Template().m_pTexture = other;

    CSpriteBatch batch(&graphics);
    batch.DrawColored(WHITE, &animation, 0, 0);
    animation.Template().m_nFrame = 1;
    batch.DrawColored(WHITE, &animation, 20, 0);
    // Frame 7 has no pieces: GetPieceCount gives 0 and GetPiece fails.
    animation.Template().m_nFrame = 7;
    batch.DrawColored(WHITE, &animation, 40, 0);
    // Submission order is kept at the flush, so the draws come out in frame order.
    graphics.dirtyRects = true;
    batch.FlushIfBatching();
    ASSERT_EQ(graphics.draws.size(), 2u) << "a frame the animation lacks draws nothing";
    EXPECT_EQ(graphics.draws[0].texture, "first");
    EXPECT_EQ(graphics.draws[1].texture, "none") << "a piece without bitmap draws untextured";
}

TEST_F(RenderQueue, RecordingModeRecordsQuadsWithTheirStatesInsteadOfDrawingThem)
{
    CTexture* texture = graphics.MakeTexture("t", 16, 16);
    CPlainSprite sprite(&graphics, texture);
    // Enabling dirty rectangles switches the driver into recording mode: quads are stored instead
    // of drawn.
    graphics.EnableDirtyRects();
    graphics.dirtyRects = true;
    graphics.calls.clear();
    {
        CSpriteBatch batch(&graphics);
        batch.DrawColored(WHITE, &sprite, 0, 0);
        // The batch ends here, so both queued commands are flushed into the recording before the
        // immediate one.
        batch.DrawColoredWithFlags(WHITE, &sprite, 0, 0, DRAW_BLEND_ADD | DRAW_SMOOTH);
    }
    CDrawCommand now = sprite.GetCommandTemplate();
    now.m_nFlags = DRAW_BLEND_ALPHA;
    now.SetColor(HALF_WHITE);
    Queue().DrawQuadNow(now);

    EXPECT_TRUE(Draws().empty());
    const std::vector<SRecordedQuad>& list = graphics.GetRecordedQuads()->GetList();
    ASSERT_EQ(list.size(), 3u);
    // The first sprite has no flags, an opaque white colour and no animation, so the opaque
    // rewrite turns its blending off.
    EXPECT_EQ(list[0].m_nBlendEnable, 0) << "opaque white on a texture without animation";
    EXPECT_EQ(list[1].m_nBlendSource, BLEND_ONE);
    EXPECT_EQ(list[1].m_nBlendDest, BLEND_ONE);
    EXPECT_EQ(list[1].m_nBlendEnable, 1);
    EXPECT_EQ(list[2].m_nBlendSource, BLEND_SRC_ALPHA);
    EXPECT_EQ(list[2].m_nBlendDest, BLEND_INV_SRC_ALPHA);
    for (const SRecordedQuad& record : list)
    {
        EXPECT_EQ(record.m_pTexture.Get(), texture);
        // Each stored hash matches a fresh computation over the record.
        EXPECT_EQ(record.m_nHash, record.ComputeHash());
        // Every quad covers the 16 x 16 texture from x 0, so its third corner lies at x 16.
        EXPECT_EQ(record.m_Quad.v[2].x, 16.0f);
    }
    // States reach the driver at once in recording mode; the smooth quad's filters return to point.
    EXPECT_EQ(graphics.Starting("SetTextureFiltering"),
              (Calls{"SetTextureFiltering(0,2,2,1,0)", "SetTextureFiltering(0,1,1,1,0)"}));
    // The three quads differ in their states, so none counts as a repeat.
    EXPECT_EQ(graphics.GetRecordedQuads()->GetDistinctCount(), 3);
}

TEST(DrawFlags, TheFirstBlendBitDecidesTheStates)
{
    struct SCase
    {
        uint32_t flags;
        int source;
        int dest;
        bool enable;
        Calls calls;
    } cases[] = {
        {DRAW_BLEND_ALPHA, 5, 6, true, {"gSwitch(3,1)"}},
        {DRAW_BLEND_ADD, 2, 2, true, {"gSwitch(3,1)"}},
        {DRAW_BLEND_ADD_ALPHA, 5, 2, true, {"gSwitch(3,1)"}},
        {DRAW_BLEND_PREMULTIPLIED, 2, 6, true, {"gSwitch(3,1)"}},
        {DRAW_OPAQUE, 7, 7, false, {"gSwitch(3,0)"}},
        {DRAW_OPAQUE | DRAW_BLEND_ALPHA, 7, 7, false, {"gSwitch(3,0)"}},
        {DRAW_BLEND_ALPHA | DRAW_BLEND_ADD, 5, 6, true, {"gSwitch(3,1)"}},
        {DRAW_BLEND_ADD | DRAW_BLEND_ADD_ALPHA | DRAW_BLEND_PREMULTIPLIED, 2, 2, true, {"gSwitch(3,1)"}},
        {DRAW_BLEND_ADD_ALPHA | DRAW_BLEND_PREMULTIPLIED, 5, 2, true, {"gSwitch(3,1)"}},
        {DRAW_SMOOTH, 7, 7, true, {"SetTextureFiltering(0,2,2,1,0)"}},
        {DRAW_MIRROR_X | DRAW_TILE_X, 7, 7, true, {}},
    };
    for (const SCase& c : cases)
    {
        // A fresh recording driver per case, with blending on and the factor pair preset to 7, 7,
        // so that cases which set no blend factors show that pair untouched.
        GraphicsTest::CRecordingGraphics graphics;
        graphics.SetRecording(true);
        graphics.EnableAlphaBlend();
        graphics.SetBlendPair(7, 7);
        graphics.calls.clear();
        // Opaque beats every blend bit. Among several blend bits the lowest wins: alpha over add,
        // add over add-alpha, and add-alpha over premultiplied.
        graphics.ApplyDrawFlags(c.flags);
        EXPECT_EQ(graphics.calls, c.calls) << std::hex << c.flags;
        EXPECT_EQ(graphics.RecordedBlendSource(), c.source) << std::hex << c.flags;
        EXPECT_EQ(graphics.RecordedBlendDest(), c.dest) << std::hex << c.flags;
        EXPECT_EQ(graphics.RecordedBlendEnable(), c.enable) << std::hex << c.flags;
    }
}

TEST_F(RenderQueue, AColourClearIsRecordedAsAFullScreenQuad)
{
    // Flags are passed by reference: the call removes the colour bit when it takes the clear over.
    int flags = CLEAR_COLOR | CLEAR_DEPTH;
    graphics.SetClearColor(Engine::CColor(1.0f, 0.0f, 0.0f, 1.0f));
    graphics.ClearRecordedColor(flags);
    // Not recording: the flags stay as they were, nothing is queued, and the driver clears as
    // usual.
    EXPECT_EQ(flags, CLEAR_COLOR | CLEAR_DEPTH) << "outside recording the driver clears";
    EXPECT_EQ(Queue().GetQueuedCount(), 0);

    graphics.EnableDirtyRects();
    // Without swapped red and blue, the recorded colour keeps the order 0xAARRGGBB.
    graphics.swappedRedBlue = false;
    graphics.ClearRecordedColor(flags);
    EXPECT_EQ(flags, CLEAR_DEPTH);
    const std::vector<SRecordedQuad>& list = graphics.GetRecordedQuads()->GetList();
    ASSERT_EQ(list.size(), 1u);
    // The quad spans the whole 800 x 600 target.
    const SQuad& quad = list[0].m_Quad;
    EXPECT_EQ(quad.v[0].x, 0.0f);
    EXPECT_EQ(quad.v[0].y, 0.0f);
    EXPECT_EQ(quad.v[2].x, 800.0f);
    EXPECT_EQ(quad.v[2].y, 600.0f);
    EXPECT_EQ(quad.v[0].color, 0xFFFF0000u) << "red, in the driver's byte order";
    EXPECT_EQ(list[0].m_pTexture.Get(), nullptr);
    EXPECT_EQ(list[0].m_nBlendEnable, 0) << "an opaque clear colour draws without blending";
}

TEST_F(RenderQueue, AQuadListIsDrawnOrRecorded)
{
    // The texture is given only to DrawQuadList. The queued squares themselves are untextured.
    CTexture* texture = graphics.MakeTexture("t", 4, 4);
    graphics.dirtyRects = true;
    {
        // Submission order (with dirtyRects set) and an empty buffer put the three squares in
        // slots 0, 1 and 2, at x 0, 10 and 20.
        CSpriteBatch batch(&graphics);
        for (int i = 0; i < 3; ++i)
            QueueSquare(batch, float(10 * i), 0);
    }
    const ref_ptr<CVertexBuffer> buffer = Queue().GetVertexBuffer();
    graphics.calls.clear();
    // Draws two quads starting at slot 1.
    graphics.DrawQuadList(1, 2, buffer, texture);
    EXPECT_EQ(Draws(), Calls{"DrawPrimitive(7,1,2)"});

    graphics.EnableDirtyRects();
    // In recording mode the same call reads slots 1 and 2 from the buffer and records them with
    // the texture it was given.
    graphics.DrawQuadList(1, 2, buffer, texture);
    const std::vector<SRecordedQuad>& list = graphics.GetRecordedQuads()->GetList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_Quad.v[0].x, 10.0f);
    EXPECT_EQ(list[1].m_Quad.v[0].x, 20.0f);
    EXPECT_EQ(list[1].m_pTexture.Get(), texture);
}

TEST_F(RenderQueue, NothingIsQueuedBeforeTheQueueIsSetUpOrWithoutASprite)
{
    // A driver whose queue was never set up has no command storage, so nothing can be allocated.
    CQueueGraphics bare;
    CPlainSprite sprite(&bare);
    CSpriteBatch batch(&bare);
    EXPECT_EQ(batch.AllocCommand(), nullptr);
    batch.DrawColored(WHITE, &sprite, 0, 0);
    EXPECT_EQ(bare.Queue().GetQueuedCount(), 0);
    CSpriteBatch ready(&graphics);
    // A null sprite queues nothing, even on a ready queue.
    ready.DrawColored(WHITE, nullptr, 0, 0);
    EXPECT_EQ(Queue().GetQueuedCount(), 0);
}

TEST(ColorHelpers, ModulateAndScaleAlpha)
{
    // Channels are multiplied and divided by 255: 0xFF with 0x80 gives 0x80, 0x80 with 0x80 gives
    // 0x40, and zero gives zero.
    EXPECT_EQ(ModulateColors(0x80402010u, 0xFFFFFFFFu), 0x80402010u);
    EXPECT_EQ(ModulateColors(0x80402010u, 0u), 0u);
    EXPECT_EQ(ModulateColors(0xFF808080u, 0x80808080u), 0x80404040u);
    // 255 * 0.5 is truncated to 0x7F. 0x80 * 3 is clamped to 0xFF and a negative scale to 0, while
    // the colour bytes stay as they are.
    EXPECT_EQ(ScaleColorAlpha(0xFF123456u, 0.5f), 0x7F123456u);
    EXPECT_EQ(ScaleColorAlpha(0x80123456u, 3.0f), 0xFF123456u);
    EXPECT_EQ(ScaleColorAlpha(0x80123456u, -1.0f), 0x00123456u);
}
