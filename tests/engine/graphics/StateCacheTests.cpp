// The render-state cache: wanted values reach the driver only when they differ from what it has,
// just before a draw; recording mode sends or captures them at once instead.
#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

using namespace Engine::Graphics;
using GraphicsTest::CRecordingGraphics;

namespace
{
using Calls = std::vector<std::string>;

// A one-quad draw with null buffers. This is the point where pending wanted values are compared
// with the driver's and sent.
void Draw(CRecordingGraphics& graphics)
{
    graphics.DrawPrimitive(PRIM_QUAD_LIST, nullptr, 0, 1, nullptr);
}

// The calls of one draw, without the draw itself.
Calls StatesOfDraw(CRecordingGraphics& graphics)
{
    // Clearing first makes the result hold only this draw's traffic.
    graphics.calls.clear();
    Draw(graphics);
    Calls states = graphics.calls;
    // The draw itself is recorded last, after every state it flushed, so dropping the back entry
    // leaves just the states.
    states.pop_back();
    return states;
}

void SetUp2DStates(CRecordingGraphics& graphics)
{
    // Outside recording, these five wanted values are only stored, so calls stays empty until a
    // draw.
    graphics.DisableState(RS_LIGHTING);
    graphics.DisableState(RS_DEPTH_TEST);
    graphics.EnableAlphaBlend();
    graphics.SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    graphics.ResetFilterToPoint();
}
} // namespace

TEST(StateCache, FirstDrawSendsEveryStateSetAndTheSecondNothing)
{
    CRecordingGraphics graphics;
    SetUp2DStates(graphics);
    EXPECT_TRUE(graphics.calls.empty()) << "nothing reaches the driver before a draw";
    EXPECT_EQ(StatesOfDraw(graphics), (Calls{"gSwitch(1,0)", "gSwitch(3,1)", "gSwitch(4,0)", "SetBlendFunc(5,6,0)",
                                             "SetTextureFiltering(0,1,1,1,0)"}));
    SetUp2DStates(graphics);
    // Setting the same values again matches what the driver already has, so the second draw sends
    // nothing.
    EXPECT_EQ(StatesOfDraw(graphics), Calls{});
}

TEST(StateCache, SendsOnlyTheFactorOrFilterThatChanged)
{
    CRecordingGraphics graphics;
    SetUp2DStates(graphics);
    Draw(graphics);

    graphics.SetBlendPair(BLEND_ONE, BLEND_INV_SRC_ALPHA);
    // Changing one factor still sends both factors in a single SetBlendFunc call.
    EXPECT_EQ(StatesOfDraw(graphics), Calls{"SetBlendFunc(2,6,2)"}) << "source alone: destination unchanged";
    graphics.SetBlendPair(BLEND_ONE, BLEND_ONE);
    EXPECT_EQ(StatesOfDraw(graphics), Calls{"SetBlendFunc(2,2,1)"});

    graphics.SetStageFilter(0, FILTER_LINEAR, FILTER_POINT);
    EXPECT_EQ(StatesOfDraw(graphics), Calls{"SetTextureFiltering(0,2,1,1,6)"});
    graphics.DisableState(RS_ALPHA_BLEND);
    EXPECT_EQ(StatesOfDraw(graphics), Calls{"gSwitch(3,0)"});
}

TEST(StateCache, PartialApplySendsFiltersOnly)
{
    CRecordingGraphics graphics;
    SetUp2DStates(graphics);
    // Passing false flushes the filter alone. The other four values stay pending and reach the
    // driver with the next draw.
    graphics.ApplyPendingStates(false);
    EXPECT_EQ(graphics.calls, Calls{"SetTextureFiltering(0,1,1,1,0)"});
    EXPECT_EQ(StatesOfDraw(graphics), (Calls{"gSwitch(1,0)", "gSwitch(3,1)", "gSwitch(4,0)", "SetBlendFunc(5,6,0)"}));
}

TEST(StateCache, ResetMakesTheNextDrawSendAgain)
{
    CRecordingGraphics graphics;
    SetUp2DStates(graphics);
    Draw(graphics);

    // false forgets only the cached filter. true forgets every cached value, so the next draw
    // resends all five even though nothing changed.
    graphics.ResetStateCache(false);
    EXPECT_EQ(StatesOfDraw(graphics), Calls{"SetTextureFiltering(0,1,1,1,0)"});
    graphics.ResetStateCache(true);
    EXPECT_EQ(StatesOfDraw(graphics), (Calls{"gSwitch(1,0)", "gSwitch(3,1)", "gSwitch(4,0)", "SetBlendFunc(5,6,0)",
                                             "SetTextureFiltering(0,1,1,1,0)"}));
}

TEST(StateCache, StateTwelveOnlyStopsSpriteCulling)
{
    for (bool recording : {false, true})
    {
        CRecordingGraphics graphics;
        graphics.SetRecording(recording);
        EXPECT_TRUE(graphics.IsCullingOffScreenSprites());
        // Disabling this state only turns off sprite culling. In neither mode does it make a
        // driver call, which leaves the draw as the only recorded call.
        graphics.DisableState(RS_CULL_OFFSCREEN_SPRITES);
        Draw(graphics);
        EXPECT_FALSE(graphics.IsCullingOffScreenSprites());
        EXPECT_EQ(graphics.calls, Calls{"DrawPrimitive(7,0,1)"}) << "recording " << recording;
    }
}

TEST(StateCache, OtherStagesAreSetAtOnce)
{
    CRecordingGraphics graphics;
    // Stage 1 bypasses the cache and is sent at once, so the next draw has nothing pending.
    graphics.SetStageFilter(1, FILTER_LINEAR, FILTER_LINEAR);
    EXPECT_EQ(graphics.calls, Calls{"SetTextureFiltering(1,2,2,1,0)"});
    EXPECT_EQ(StatesOfDraw(graphics), Calls{});
}

TEST(StateCache, RecordingModeCapturesBlendingAndSendsTheRestAtOnce)
{
    CRecordingGraphics graphics;
    graphics.SetRecording(true);
    EXPECT_TRUE(graphics.IsRecording());
    EXPECT_EQ(graphics.RecordedBlendSource(), BLEND_ONE);
    EXPECT_EQ(graphics.RecordedBlendDest(), BLEND_ONE);

    // While recording, the blend pair is captured, not sent. Switches and stage-0 filters are sent
    // at once, in call order, and switching a different state leaves the recorded blend enable as
    // it was.
    graphics.SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(graphics.RecordedBlendSource(), BLEND_SRC_ALPHA);
    EXPECT_EQ(graphics.RecordedBlendDest(), BLEND_INV_SRC_ALPHA);
    EXPECT_TRUE(graphics.calls.empty());

    graphics.EnableAlphaBlend();
    EXPECT_TRUE(graphics.RecordedBlendEnable());
    graphics.DisableState(RS_LIGHTING);
    EXPECT_TRUE(graphics.RecordedBlendEnable());
    graphics.DisableState(RS_ALPHA_BLEND);
    EXPECT_FALSE(graphics.RecordedBlendEnable());
    graphics.SetStageFilter(0, FILTER_LINEAR, FILTER_LINEAR);
    graphics.ResetFilterToPoint();
    EXPECT_EQ(graphics.calls, (Calls{"gSwitch(3,1)", "gSwitch(4,0)", "gSwitch(3,0)", "SetTextureFiltering(0,2,2,1,0)",
                                     "SetTextureFiltering(0,1,1,1,0)"}));

    // Nothing was left pending, and the cache stays silent while recording.
    EXPECT_EQ(StatesOfDraw(graphics), Calls{});
    graphics.SetRecording(false);
    EXPECT_FALSE(graphics.IsRecording());
    // Leaving recording sends nothing either, because recording left nothing pending.
    EXPECT_EQ(StatesOfDraw(graphics), Calls{});
}

TEST(StateCache, WantedValuesWrittenBeforeRecordingAreSentAfterIt)
{
    CRecordingGraphics graphics;
    // A value stored before recording is neither sent nor discarded by recording; the first draw
    // after recording ends sends it.
    graphics.SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    graphics.SetRecording(true);
    EXPECT_EQ(StatesOfDraw(graphics), Calls{});
    graphics.SetRecording(false);
    EXPECT_EQ(StatesOfDraw(graphics), Calls{"SetBlendFunc(5,6,0)"});
}
