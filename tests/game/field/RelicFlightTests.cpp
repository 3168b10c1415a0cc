// Relic flights: the path, growth and sounds of a completed relic's flight to the relic area, the
// relics that are there from the start, and where and how a relic is drawn.
#include "HudFixture.h"

#include "game/field/FieldDrawing.h"

#include <algorithm>

using namespace BoardTest;

namespace
{

class RelicFlights : public HudBoard
{
public:
    // A relic flying from (100, 400) to (500, 50), in the record's list ("relic_flying_time" 2 s).
    ref_ptr<CCollectedRelic> Relic(const char* sprite = "relic")
    {
        ref_ptr<CCollectedRelic> relic = new CCollectedRelic(m_Settings, m_pState.get(), Sprite(sprite),
                                                             m_pState->fieldEffects.Get(), 0, 100.0f, 400.0f, 500.0f,
                                                             50.0f);
        m_pState->assembledRelics.push_back(relic);
        return relic;
    }
    // Moves the fixture's time to the given value, then updates the flying relics with the clock
    // at that time.
    void Tick(double time)
    {
        At(time);
        m_pState->UpdateFlyingRelics(m_pClock, time);
    }
    // The scale the relic draws with.
    static float Scale(const CCollectedRelic& relic)
    {
        // The scale curve is read as a one-time curve list. With no list, or no current curve in
        // it, the scale counts as 1.
        const auto* list = dynamic_cast<const Engine::KeyFramer::COneTimeCurveList<float>*>(relic.m_pScaleCurve.Get());
        return list && list->GetCurrentCurve() ? list->GetCurrentCurve()->GetValue() : 1.0f;
    }
    // The box of the vertices of the draws the relic makes, and their colour.
    struct SBox
    {
        float left, top, right, bottom;
        uint32_t color;
    };
    SBox DrawnBox(CCollectedRelic& relic)
    {
        m_Graphics.draws.clear();
        relic.Draw();
        // The box starts inverted so the first vertex sets all four sides. The colour kept is that
        // of the last vertex drawn.
        SBox box{1e9f, 1e9f, -1e9f, -1e9f, 0};
        for (const QueueTest::SDraw& draw : m_Graphics.draws)
        {
            for (const Engine::Graphics::SQuadVertex& v : draw.vertices)
            {
                box.left = std::min(box.left, v.x);
                box.right = std::max(box.right, v.x);
                box.top = std::min(box.top, v.y);
                box.bottom = std::max(box.bottom, v.y);
                box.color = v.color;
            }
        }
        return box;
    }
};

} // namespace

TEST_F(RelicFlights, ARelicFliesOnACurveGrowingAndLandsAtItsTarget)
{
    ref_ptr<CCollectedRelic> relic = Relic();
    struct SPoint
    {
        double time;
        float x, y, scale;
        bool arrived;
        std::vector<std::string> sounds;
    } points[] = {
        {0.0, 100.0f, 400.0f, 1.0f, false, {"play amulet_piece_fly"}},
        {0.9, 300.0f, 225.0f, 1.15f, false, {}},
        {1.8, 500.0f, 50.0f, 1.3f, false, {}},
        {2.0, 500.0f, 50.0f, 1.0f, false, {}},
        {2.01, 500.0f, 50.0f, 1.0f, true, {"play amulet_piece_use"}},
        {3.0, 500.0f, 50.0f, 1.0f, true, {}},
    };
    // Halfway through the flight, at 0.9, the relic is at the midpoint (300, 225) and its scale is
    // 1.15, half of the way from 1 to 1.3. The target and 1.3 are reached at 1.8. The scale is
    // back at 1 by 2.0, but the relic counts as arrived only after 2.0.
    for (const SPoint& p : points)
    {
        Tick(p.time);
        EXPECT_NEAR(relic->m_fX, p.x, 1e-3) << p.time;
        EXPECT_NEAR(relic->m_fY, p.y, 1e-3) << p.time;
        EXPECT_NEAR(Scale(*relic), p.scale, 1e-5) << p.time;
        EXPECT_EQ(relic->m_bArrived, p.arrived) << p.time;
        EXPECT_EQ(relic->m_bFlying, !p.arrived) << p.time;
        EXPECT_EQ(m_Sounds.Take(), p.sounds) << p.time;
    }
    // After arrival the relic sprite shows frame 1.
    EXPECT_EQ(Sprite("relic")->GetFrame(), 1);
    EXPECT_FALSE(relic->m_pXCurve);
    EXPECT_TRUE(relic->m_pScaleCurve) << "the scale stays at its end";
    ASSERT_EQ(m_pState->fieldEffects->GetEmitters().size(), 1u);
    // The trail emitter, started at 0, has stopped emitting and sits at the target's x.
    const auto& trail = *m_pState->fieldEffects->GetEmitters()[0];
    EXPECT_EQ(EffectName(trail), "relic_fly");
    EXPECT_EQ(trail.GetStartTime(), 0.0f);
    EXPECT_FALSE(trail.IsEmitting());
    EXPECT_EQ(trail.GetPosition()[0], 500.0f);
}

TEST_F(RelicFlights, ARelicSetInPlaceNeverFlies)
{
    ref_ptr<CCollectedRelic> relic = Relic();
    relic->SetArrived();
    // Set as arrived before any update, the relic gets no curves, stays at its start point and
    // plays no sound or effect.
    Tick(0.0);
    Tick(5.0);
    EXPECT_TRUE(relic->m_bArrived);
    EXPECT_FALSE(relic->m_bFlying);
    EXPECT_FALSE(relic->m_pXCurve);
    EXPECT_FALSE(relic->m_pScaleCurve);
    EXPECT_EQ(relic->m_fX, 100.0f);
    EXPECT_TRUE(m_Sounds.Take().empty());
    EXPECT_TRUE(TakeEffects().empty());
}

TEST_F(RelicFlights, ARelicIsDrawnCentredScaledAndFadedWithTheRelicDoneEffect)
{
    // The graphics pointer is set for drawing and cleared at the end, so the application holds no
    // pointer to the fixture's graphics.
    m_Application.m_pGraphics = &m_Graphics;
    ref_ptr<CCollectedRelic> odd = Relic();
    odd->SetArrived();
    odd->m_fX = 500.0f;
    odd->m_fY = 50.0f;
    // Frame 1, 33 x 20, at scale 1: centred on (500 - 0.5 + 1, 50).
    SBox box = DrawnBox(*odd);
    EXPECT_EQ(std::vector<float>({box.left, box.top, box.right, box.bottom}),
              std::vector<float>({484.0f, 40.0f, 517.0f, 60.0f}));
    EXPECT_EQ(box.color, FieldColor(1.0f));
    EXPECT_EQ(Sprite("relic")->GetFrame(), 1);

    ref_ptr<CCollectedRelic> even = Relic("relic_even");
    even->SetArrived();
    even->m_fX = 500.0f;
    even->m_fY = 50.0f;
    box = DrawnBox(*even);
    // The even picture is 34 wide and is drawn from 484 to 518, so its centre is 501.
    EXPECT_EQ(std::vector<float>({box.left, box.right}), std::vector<float>({484.0f, 518.0f}));

    // With the relic done fade at 1 the relic draws with alpha 0; at 0 it draws with alpha 1.
    m_pState->relicDoneFade = 1.0f;
    EXPECT_EQ(DrawnBox(*even).color, FieldColor(0.0f));

    // In flight: frame 0, grown by the scale curve.
    m_pState->relicDoneFade = 0.0f;
    ref_ptr<CCollectedRelic> flying = Relic("relic_even");
    // The new relic starts flying at the first update after it is added, 0.9. At 1.8 it is 0.9
    // into its flight, with scale 1.15.
    Tick(0.9);
    Tick(1.8);
    box = DrawnBox(*flying);
    EXPECT_EQ(Sprite("relic_even")->GetFrame(), 0);
    // 34 * 1.15 gives a drawn width of 39.1.
    EXPECT_NEAR(box.right - box.left, 34.0f * 1.15f, 1e-3);
    m_Application.m_pGraphics = nullptr;
}
