// The walker on her path over ticks of a clock of the tests: idling on a one-point path, the
// blocked-by flags once the timing allows a step, the step times on land, water and through a
// door, levers and valves, pick-ups and the relic they complete, doors and teleports with their
// drawing, and the fade under the game's cursor.
#include "WayFixture.h"

#include "engine/app/InputManager.h"
#include "engine/controls/BaseControl.h"
#include "game/field/FieldDrawing.h"

#include <algorithm>

using namespace BoardTest;
using Engine::Geometry::CVector2;

namespace
{

class Walkers : public WayFixture
{
public:
    // A straight way of `length` cells in row 0 of a board `rows` high.
    void Straight(int length, int rows = 1)
    {
        std::vector<std::string> way(size_t(rows), std::string(size_t(length), '.'));
        std::vector<std::string> keys = way;
        way[0] = std::string(size_t(length), '-');
        keys[0] = "S" + std::string(size_t(length - 2), '.') + "F";
        BuildWay(way, keys);
    }

    // A two-by-two door block with its anchor at (x, y).
    void Door(int x, int y, bool closed, bool teleport, bool destination)
    {
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
            {
                Ground(x + dx, y + dy).m_nDoorDX = dx;
                Ground(x + dx, y + dy).m_nDoorDY = dy;
            }
        Ground(x, y).m_bDoorClosed = closed;
        Ground(x, y).m_bTeleport = teleport;
        Ground(x, y).m_bTeleportDest = destination;
    }

    // Ticks until the walker's current point changes (at most `limit` seconds); the time then.
    double TickUntilArrival(double limit = 10.0)
    {
        const int start = Walker().m_nCurrentStep;
        for (double passed = 0.0; passed < limit; passed += TICK)
        {
            Tick(TICK);
            if (Walker().m_nCurrentStep != start)
                return m_fTime;
        }
        return -1.0;
    }

    // The plays recorded since the last call, without the other calls.
    std::vector<std::string> Plays()
    {
        std::vector<std::string> plays;
        for (const std::string& call : m_Sounds.Take())
        {
            if (call.rfind("play ", 0) == 0 || call.rfind("loop ", 0) == 0)
                plays.push_back(call);
        }
        return plays;
    }

    // The walker's draw: its commands.
    std::vector<Engine::Graphics::CDrawCommand> DrawWalker()
    {
        return Queued([&](Engine::Graphics::CSpriteBatch& batch) { Walker().Draw(batch); });
    }
};

// Walkers on a field that the field's drawing draws whole: the library also holds the pieces its
// passes look up by name.
class DrawnWalkers : public Walkers
{
public:
    std::vector<SSpriteSpec> Sprites() const override
    {
        std::vector<SSpriteSpec> specs = Walkers::Sprites();
        for (const char* name : {"bridge2", "door", "door_teleport", "door_teleport_dest", "fire", "dynamite"})
            specs.push_back({name, 1, 40, 30});
        return specs;
    }
};

} // namespace

TEST_F(Walkers, AOnePointPathOnlyIdles)
{
    BuildWay({"-"}, {"S"});
    ASSERT_EQ(Walker().m_Steps.size(), 1u);
    Run(3.0, TICK);
    const CWalker& walker = Walker();
    EXPECT_EQ(walker.m_nCurrentStep, 0);
    EXPECT_FALSE(walker.m_pStepCurve);
    // Idle loops of 0.9 s from the first tick (0.125 s): new ones at 1.125 s and 2.125 s.
    EXPECT_EQ(walker.m_nIdleCycles, 3);
    EXPECT_TRUE(Plays().empty());
    const auto commands = DrawWalker();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].m_pSource, Sprite("girl_idle"));
}

TEST_F(Walkers, BlockedFlagsAreSetOnlyOnceTheTimingAllowsAStep)
{
    struct SCase
    {
        const char* what;
        void (*block)(Walkers&);
        bool CWalker::*flag;
    } cases[] = {
        {"door", [](Walkers& t) { t.Door(1, 0, true, false, false); }, &CWalker::m_bBlockedByDoor},
        {"grass", [](Walkers& t) { t.Item(1, 0).m_bOnEarth = true; }, &CWalker::m_bBlockedByGrass},
        {"fire", [](Walkers& t) { t.Ground(1, 0).m_bFire = true; }, &CWalker::m_bBlockedByFire},
        {"web", [](Walkers& t) { t.Ground(1, 0).m_bWeb = true; }, &CWalker::m_bBlockedByWeb},
        {"water", [](Walkers& t) { t.Way(1, 0).m_bPassable = false; }, &CWalker::m_bBlockedByWater},
        {"way", [](Walkers& t) { t.Way(1, 0).m_bPiecePlaced = false; }, &CWalker::m_bBlockedByWay},
        {"rock", [](Walkers& t) { t.Ground(1, 0).m_bRock = true; }, &CWalker::m_bBlockedByRock},
    };
    bool CWalker::*const flags[] = {&CWalker::m_bBlockedByDoor, &CWalker::m_bBlockedByGrass,
                                    &CWalker::m_bBlockedByFire, &CWalker::m_bBlockedByWeb,
                                    &CWalker::m_bBlockedByWater, &CWalker::m_bBlockedByWay,
                                    &CWalker::m_bBlockedByRock};
    auto raised = [&]() {
        std::vector<bool> values;
        for (bool CWalker::*flag : flags)
            values.push_back(Walker().*flag);
        return values;
    };
    for (const SCase& c : cases)
    {
        Straight(3, 2);
        c.block(*this);
        // The start delay of 1 s runs down: no flag until it is below 0.
        Run(1.0, TICK);
        EXPECT_EQ(raised(), std::vector<bool>(7, false)) << c.what;
        Tick(TICK);
        std::vector<bool> expected;
        for (bool CWalker::*flag : flags)
            expected.push_back(flag == c.flag);
        EXPECT_EQ(raised(), expected) << c.what;
        EXPECT_FALSE(Walker().m_pStepCurve) << c.what;
        EXPECT_EQ(Walker().m_nCurrentStep, 0) << c.what;
    }

    // Layers left on the next cell, a stone there or an open hint: she waits without flags and
    // her start delay does not run down.
    struct SWait
    {
        const char* what;
        void (*hold)(Walkers&);
    } waits[] = {
        {"layers", [](Walkers& t) { t.Ground(1, 0).m_nClearCount = 1; }},
        {"stone", [](Walkers& t) { t.Ground(1, 0).m_bStone = true; }},
        {"hint", [](Walkers& t) { t.m_pState->hintSlots[0].dialog = new Engine::Controls::CBaseControl(); }},
    };
    for (const SWait& w : waits)
    {
        Straight(3, 2);
        Ground(1, 0).m_bWeb = true;
        w.hold(*this);
        Run(2.0, TICK);
        EXPECT_EQ(raised(), std::vector<bool>(7, false)) << w.what;
        EXPECT_EQ(Walker().m_fStartDelay, 1.0f) << w.what;
        m_pState->hintSlots[0].dialog.Reset();
    }

    // A tool other than the raft in hand holds her back without a flag.
    Straight(3, 2);
    m_pState->selectedTool = new CCollectedTool(Sprite("bonus6"), m_pState.get(), 51, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    Run(2.0, TICK);
    EXPECT_EQ(Walker().m_nCurrentStep, 0);
    EXPECT_EQ(raised(), std::vector<bool>(7, false));
    m_pState->selectedTool->m_nKind = 48;
    EXPECT_GT(TickUntilArrival(), 0.0);
}

TEST_F(Walkers, StepsTakeHalfASecondASecondOnWaterAndTwiceThatThroughADoor)
{
    struct SCase
    {
        const char* what;
        void (*prepare)(Walkers&);
        double second, third;
        std::vector<std::string> firstPlays;
    } cases[] = {
        {"land", [](Walkers&) {}, 0.5, 0.5, {"play girl_go"}},
        {"water",
         [](Walkers& t) {
             t.Walker().m_WaterStretches = {{0, 3}};
             t.Walker().m_nWaterStretch = 0;
         },
         1.0, 1.0, {"loop girl_water"}},
        {"bridge",
         [](Walkers& t) {
             t.Walker().m_BridgeStretches = {{0, 3}};
             t.Walker().m_nBridgeStretch = 0;
         },
         0.5, 0.5, {"play girl_bridge"}},
        // The second step crosses the door block of cells 1 and 2.
        {"door", [](Walkers& t) { t.Door(1, 0, false, false, false); }, 1.0, 0.5, {"play girl_go"}},
    };
    for (const SCase& c : cases)
    {
        Straight(4, 2);
        c.prepare(*this);
        Run(1.0, TICK);
        m_Sounds.Take();
        Tick(TICK);
        EXPECT_EQ(Plays(), c.firstPlays) << c.what;
        // An arrival is the first tick strictly past the step's end; the next step starts there.
        const double first = TickUntilArrival();
        const double second = TickUntilArrival();
        const double third = TickUntilArrival();
        EXPECT_DOUBLE_EQ(second - first, c.second + TICK) << c.what;
        EXPECT_DOUBLE_EQ(third - second, c.third + TICK) << c.what;
    }
}

TEST_F(Walkers, LeversAndValvesAreTurnedOnceBeforeTheStep)
{
    struct SCase
    {
        char tile;
        const char* sound;
        const char* sprite;
        bool mirrored;
    } cases[] = {{'q', "play girl_lever", "girl_turn_lever", false}, {'b', "play girl_drosel", "girl_turn_drosel", true}};
    for (const SCase& c : cases)
    {
        // A path down column 1, the lever or valve beside its first point; a resting stone.
        Board({"rr", "rr", "rr"});
        m_pMap = LoadWayMap({std::string(1, c.tile) + "|", ".|", ".|"}, {".S", "..", ".F"});
        m_pState->BuildWalkerPath(m_pMap->FindLayer("way"), m_pMap->FindLayer("way_key_points"), m_pFigures.Get(),
                                  "girl");
        ref_ptr<CStone> stone = new CStone(1, m_pState.get(), 1, Sprite("stone"), 1, 0, 0, 2);
        m_pState->stones = {stone};
        m_Sounds.Take();

        Tick(TICK);
        EXPECT_EQ(Plays(), std::vector<std::string>{c.sound}) << c.tile;
        EXPECT_TRUE(Walker().m_pActionCurve) << c.tile;
        Run(0.5, TICK);
        const float turn = Walker().m_Steps[0].m_fTurn;
        EXPECT_GT(turn, 0.3f) << c.tile;
        EXPECT_LT(turn, 0.7f) << c.tile;
        const auto commands = DrawWalker();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].m_pSource, Sprite(c.sprite)) << c.tile;
        EXPECT_EQ(commands[0].m_nFrame, static_cast<int>(4 * turn)) << c.tile;
        EXPECT_EQ((commands[0].m_nFlags & Engine::Graphics::DRAW_MIRROR_X) != 0, c.mirrored) << c.tile;
        EXPECT_FALSE(stone->m_bStartRoll) << c.tile;

        // The action ends on the first tick that finds it a second old (at 1.375 s): the lever
        // sets the stone rolling, once.
        Run(0.625, TICK);
        EXPECT_FALSE(stone->m_bStartRoll) << c.tile;
        Tick(TICK);
        EXPECT_TRUE(Walker().m_bActionDone) << c.tile;
        EXPECT_FALSE(Walker().m_pActionCurve) << c.tile;
        EXPECT_TRUE(stone->m_bStartRoll) << c.tile;
        stone->m_bStartRoll = false;
        stone->m_bRolled = true;
        EXPECT_GT(TickUntilArrival(), 0.0) << c.tile;
        EXPECT_EQ(Walker().m_nCurrentStep, 1) << c.tile;
        EXPECT_FALSE(stone->m_bStartRoll) << c.tile;
    }
}

TEST_F(Walkers, PickUpsFlyToTheToolBarAndTheLastPieceCompletesTheRelic)
{
    // A straight path with one piece: the walker alone completes the relic.
    Straight(4);
    CGameState& state = *m_pState;
    Ground(1, 0).m_nRelicPiece = 32;
    state.relicPieceCount = 1;
    state.scrollOffset = CVector2(10.0f, 20.0f);
    ref_ptr<CCollectedRelic> relic =
        new CCollectedRelic(m_Settings, &state, Sprite("glass"), nullptr, 0, 0.0f, 0.0f, 10.0f, 10.0f);
    state.pendingRelics = {relic};
    Run(1.0, TICK);
    m_Sounds.Take();
    ASSERT_GT(TickUntilArrival(), 0.0);
    EXPECT_EQ(Ground(1, 0).m_nRelicPiece, 0);
    EXPECT_EQ(state.pickedPieceCount, 1);
    EXPECT_TRUE(Walker().m_bHappyPending);
    ASSERT_EQ(state.collectedTools.size(), 1u);
    ref_ptr<CCollectedTool> piece = state.collectedTools[0];
    EXPECT_EQ(piece->m_nKind, 32);
    EXPECT_EQ(piece->m_pSprite, Sprite("relic1-1"));
    // From the cell on the screen to "tool_pos" less half the 40 x 30 picture.
    EXPECT_EQ(piece->m_fSlotX, TOOL_POS_X - 20.0f);
    EXPECT_EQ(piece->m_fSlotY, TOOL_POS_Y - 15.0f);
    ASSERT_TRUE(piece->GetEmitter());
    EXPECT_EQ(EffectName(*piece->GetEmitter()), "relic2_fly");
    EXPECT_TRUE(piece->m_pCurve1);
    const std::vector<std::string> plays = Plays();
    EXPECT_NE(std::find(plays.begin(), plays.end(), "play relic_piece_fly"), plays.end());

    // The flight of "bonus_flying_time" later the piece is in the relic.
    Run(FLYING_TIME + TICK, TICK);
    EXPECT_TRUE(state.collectedTools.empty());
    EXPECT_EQ(state.assembledRelics, std::vector<ref_ptr<CCollectedRelic>>{relic});
    EXPECT_EQ(state.collectedPieceCount, state.relicPieceCount);
    EXPECT_TRUE(state.pendingRelics.empty());

    // At the finish she is happy at her first idle moment: "girl_happy" and a loop of 1.8 s.
    Run(1.0, TICK);
    EXPECT_EQ(Walker().m_nCurrentStep, 3);
    EXPECT_TRUE(Walker().m_bHappyPose);
    EXPECT_FALSE(Walker().m_bHappyPending);
    ASSERT_TRUE(Walker().m_pIdleCurve);
    EXPECT_EQ(Walker().m_pIdleCurve->GetDuration(), 1.8);
    const std::vector<std::string> later = Plays();
    EXPECT_EQ(std::count(later.begin(), later.end(), "play girl_happy"), 1);
    const auto commands = DrawWalker();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].m_pSource, Sprite("girl_happy"));
}

TEST_F(Walkers, AToolLaidOnThePathIsNoRelicPiece)
{
    Straight(4);
    CGameState& state = *m_pState;
    Ground(1, 0).m_nRelicPiece = 56;
    Ground(2, 0).m_nRelicPiece = 32;
    state.relicPieceCount = 1;
    Run(1.0, TICK);
    ASSERT_GT(TickUntilArrival(), 0.0);
    ASSERT_EQ(state.collectedTools.size(), 1u);
    EXPECT_EQ(state.collectedTools[0]->m_nKind, 56);
    EXPECT_EQ(state.collectedTools[0]->m_pSprite, Sprite("relic1-25"));
    EXPECT_EQ(state.pickedPieceCount, 0);
    EXPECT_FALSE(Walker().m_bHappyPending);
    ASSERT_GT(TickUntilArrival(), 0.0);
    EXPECT_EQ(state.pickedPieceCount, 1);
    EXPECT_TRUE(Walker().m_bHappyPending);
}

TEST_F(Walkers, APlainDoorSetsTheExitSignalOnceWithItsAmountAndScale)
{
    Straight(5, 2);
    Door(2, 0, false, false, false);
    CGameState& state = *m_pState;
    Run(1.0, TICK);
    // Two land steps to the door's first cell; the crossing step starts with that arrival.
    ASSERT_GT(TickUntilArrival(), 0.0);
    ASSERT_GT(TickUntilArrival(), 0.0);
    ASSERT_EQ(Walker().m_nCurrentStep, 2);
    ASSERT_TRUE(Walker().IsCrossingDoor());
    struct SCase
    {
        float amount;
        const char* sprite;
        bool signal;
    } cases[] = {
        {0.0f, "girl_right", false}, {0.0f, "girl_up", false},  {0.5f, "girl_up", false},
        {1.0f, "girl_up", false},    {0.5f, "girl_down", true}, {0.0f, "girl_down", false},
        {0.0f, "girl_right", false},
    };
    int signals = 0;
    for (const SCase& c : cases)
    {
        Tick(TICK);
        const auto commands = DrawWalker();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_FLOAT_EQ(state.doorAmount, c.amount) << m_fTime;
        EXPECT_FLOAT_EQ(state.exitDoorAmount, c.amount) << m_fTime;
        EXPECT_EQ(commands[0].m_pSource, Sprite(c.sprite)) << m_fTime;
        EXPECT_FLOAT_EQ(commands[0].m_fScaleX, 1.0f / (1.0f + c.amount)) << m_fTime;
        EXPECT_FLOAT_EQ(commands[0].m_fScaleY, 1.0f / (1.0f + c.amount)) << m_fTime;
        EXPECT_EQ(state.exitSignal, c.signal) << m_fTime;
        if (state.exitSignal)
            ++signals;
        // The update answers the signal; the draw does not raise it again in this passage.
        state.exitSignal = false;
    }
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(Walker().m_bExitReached);
    // While the room runs the walker keeps her size.
    state.exitRunning = true;
    Walker().m_pStepCurve = new CEasyCurve(nullptr, 0.0f, 1.0f, m_fTime - 0.375, 1.0, 0.0, 0.0);
    Walker().m_pStepCurve->Update(m_fTime, 0.0);
    const auto commands = DrawWalker();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_FLOAT_EQ(state.doorAmount, 0.5f);
    EXPECT_EQ(commands[0].m_fScaleX, 1.0f);
}

TEST_F(Walkers, ATeleportWithoutDestinationStopsAtTheLastPoint)
{
    Straight(6, 2);
    Door(1, 0, false, true, false);
    CGameState& state = *m_pState;
    Run(1.0, TICK);
    ASSERT_GT(TickUntilArrival(), 0.0);
    ASSERT_TRUE(Walker().IsCrossingDoor());
    for (int i = 0; i < 5; ++i)
    {
        Tick(TICK);
        DrawWalker();
    }
    EXPECT_EQ(Walker().m_nCurrentStep, 5);
    EXPECT_TRUE(Walker().m_bTeleported);
    EXPECT_FALSE(state.exitSignal);
    EXPECT_EQ(state.exitDoorAmount, 0.0f);
    // Waiting for the view she is not drawn; in view she resumes half way through a step.
    EXPECT_TRUE(Walker().m_bWaitForView);
    EXPECT_TRUE(DrawWalker().empty());
    Tick(TICK);
    EXPECT_FALSE(Walker().m_bWaitForView);
    EXPECT_TRUE(Walker().m_pStepCurve);
    EXPECT_DOUBLE_EQ(Walker().m_pStepCurve->GetStart(), m_fTime - 0.5);
    EXPECT_DOUBLE_EQ(Walker().m_pStepCurve->GetDuration(), 1.0);
}

TEST_F(Walkers, ATeleportTakesHerToItsDestinationWhereSheResumesHalfWayThrough)
{
    // A teleport door on cells 1-2, its destination on cells 5-6, with a narrow view on the way's
    // start: she waits until the view has come to her.
    Straight(9, 2);
    Door(1, 0, false, true, false);
    Door(5, 0, false, false, true);
    CGameState& state = *m_pState;
    const float view[4] = {0.0f, 0.0f, 100.0f, 600.0f};
    std::copy(view, view + 4, state.viewRect);
    Run(1.0, TICK);
    ASSERT_GT(TickUntilArrival(), 0.0);
    ASSERT_TRUE(Walker().IsCrossingDoor());
    for (int i = 0; i < 5 && !Walker().m_bTeleported; ++i)
    {
        Tick(TICK);
        DrawWalker();
    }
    EXPECT_EQ(Walker().m_nCurrentStep, 5);
    EXPECT_TRUE(Walker().m_bWaitForView);
    EXPECT_FALSE(state.exitSignal);
    // Out of view she waits; the view glides at 120 pixels a second towards her.
    Tick(TICK);
    EXPECT_TRUE(Walker().m_bWaitForView);
    EXPECT_TRUE(state.IsWalkerOutOfView());
    EXPECT_FLOAT_EQ(state.scrollOffset.x, -15.0f);
    ASSERT_GT(TickUntil([&] { return !Walker().m_bWaitForView; }), 0.0);
    EXPECT_FALSE(state.IsWalkerOutOfView());
    ASSERT_TRUE(Walker().m_pStepCurve);
    EXPECT_DOUBLE_EQ(Walker().m_pStepCurve->GetStart(), m_fTime - 0.5);
    EXPECT_TRUE(Walker().IsCrossingDoor());
    // Half way through the destination block: in its doorway, and on to its second cell.
    EXPECT_FLOAT_EQ(Walker().GetStepProgress(), 0.5f);
    ASSERT_GT(TickUntilArrival(), 0.0);
    EXPECT_EQ(Walker().m_nCurrentStep, 6);
}

TEST_F(Walkers, TheWalkerFadesUnderTheGameCursor)
{
    Straight(3);
    CWalker& walker = Walker();
    Engine::Input::CInputManager input(nullptr);
    input.GetMouse().SetPosition(200, 100);
    m_Application.m_pMouseInput = &input;
    struct SCase
    {
        bool shown;
        const char* name;
        float x, y;
        float fade;
    } cases[] = {
        {true, "girl", 200.0f, 100.0f, 0.3f},
        {true, "boy", 200.0f, 100.0f, 0.2f},
        {true, "girl", 230.0f, 140.0f, 1.0f - 0.7f / (1.0f + 0.001f * 2500.0f)},
        {false, "girl", 200.0f, 100.0f, 1.0f},
        {false, "girl", 900.0f, 900.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        m_Screen.m_bShowCursor = c.shown;
        walker.m_sName = c.name;
        EXPECT_NEAR(walker.GetCursorFade(c.x, c.y), c.fade, 1e-6f) << c.name << " " << c.x;
    }
    m_Application.m_pMouseInput = nullptr;
}

TEST_F(Walkers, APieceAndASuperBonusOnOneCellAreBothCollectedPieceFirst)
{
    Straight(4);
    CGameState& state = *m_pState;
    Ground(1, 0).m_nRelicPiece = 33;
    Ground(1, 0).m_nSuperBonus = 43;
    Ground(2, 0).m_nSuperBonus = 42; // below 43: none
    Run(1.0, TICK);
    TakeEffects();
    ASSERT_GT(TickUntilArrival(), 0.0);
    EXPECT_EQ(Ground(1, 0).m_nRelicPiece, 0);
    EXPECT_EQ(Ground(1, 0).m_nSuperBonus, -1);
    ASSERT_EQ(state.collectedTools.size(), 1u);
    EXPECT_EQ(state.collectedTools[0]->m_nKind, 33);
    ASSERT_EQ(state.collectedBonuses.size(), 1u);
    const ref_ptr<CCollectedBonus>& bonus = state.collectedBonuses[0];
    ASSERT_TRUE(bonus->m_pItem);
    EXPECT_EQ(bonus->m_pItem->m_nKind, 2043);
    EXPECT_EQ(bonus->m_pItem->m_pSprite, Sprite("sbonus1_a"));
    // Its button: "bonus9" of the tool bar.
    const Engine::Geometry::CRect button = state.gamePlace->GetLayer("top_menu").GetObject("bonus9").GetRect();
    EXPECT_EQ(bonus->m_nTargetX, button.left);
    EXPECT_EQ(bonus->m_nTargetBottom, button.bottom);
    // The piece's trail was started before anything of the bonus.
    const std::vector<std::string> effects = TakeEffects();
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects[0].substr(0, 10), "relic2_fly");
    ASSERT_GT(TickUntilArrival(), 0.0);
    EXPECT_EQ(state.collectedBonuses.size(), 1u);
    EXPECT_EQ(Ground(2, 0).m_nSuperBonus, 42);
}

TEST_F(Walkers, ASuperBonusOnTheWayWithoutASlotInTheBarCountsAsALifeOrIsDropped)
{
    // The tool bar has the bomb's slot "bonus9" alone.
    Straight(4);
    CGameState& state = *m_pState;
    Ground(1, 0).m_nSuperBonus = 44;
    Ground(2, 0).m_nSuperBonus = 45;
    CFieldProfiles profiles;
    CPlayerProfile* profile = &UseCurrentProfile(profiles, 1);
    Run(1.0, TICK);
    while (Walker().m_nCurrentStep < 2 && TickUntilArrival() > 0.0)
    {
    }
    ASSERT_EQ(Walker().m_nCurrentStep, 2);
    // The cross lightning could never be chosen from the bar: it is gone with the cell's bonus.
    EXPECT_EQ(Ground(1, 0).m_nSuperBonus, -1);
    EXPECT_EQ(Ground(2, 0).m_nSuperBonus, -1);
    ASSERT_EQ(state.collectedBonuses.size(), 1u);
    const ref_ptr<CCollectedBonus> life = state.collectedBonuses[0];
    EXPECT_EQ(life->m_pItem->m_nKind, 2045);
    EXPECT_EQ(life->m_pItem->m_pSprite, Sprite("sbonus3_a"));
    EXPECT_EQ(life->m_nTargetX, static_cast<int>(std::lround(Ground(2, 0).m_fPosX + state.scrollOffset.x)));
    EXPECT_EQ(life->m_nTargetY, static_cast<int>(std::lround(Ground(2, 0).m_fPosY + state.scrollOffset.y)));
    // The extra life arrives where it lay and counts.
    Plays();
    for (double passed = 0.0; passed <= FLYING_TIME + TICK && !state.collectedBonuses.empty(); passed += TICK)
    {
        Tick(TICK);
        state.UpdateCollectedBonuses(m_pRoot, m_fTime, TICK);
    }
    EXPECT_TRUE(state.collectedBonuses.empty());
    EXPECT_EQ(profile->GetLives(), 2);
    const std::vector<std::string> plays = Plays();
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play bonus_life"), 1);
    m_Application.m_pProfiles = nullptr;
}

// A super bonus lying on the way shows on its cell until she takes it: the bomb that flies to its
// button, the cross lightning that has no button and is dropped, the extra life that counts where
// it lay. Once taken, nothing of it is left on the cell, before or after its flight.
TEST_F(DrawnWalkers, ASuperBonusTakenFromTheWayLeavesNoPictureOnItsCell)
{
    Straight(5);
    CGameState& state = *m_pState;
    // The field's drawing needs the layout's "canvas".
    state.gamePlace = LoadPlace("layer top_menu\n"
                                "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                                "object sprite bonus9 sprite=glass at=500,10 size=40,30\n"
                                "layer bottom_menu\n"
                                "layer canvas\n");
    // Each lies on its cell with a picture of a size nothing else on the field has (20 x 10).
    for (int x = 1; x <= 3; ++x)
    {
        Ground(x, 0).m_nSuperBonus = 42 + x;
        Ground(x, 0).m_pSuperBonusSprite = Sprite("special");
    }
    // The centres of the cells the field draws a 20 x 10 picture on.
    auto drawnOn = [&] {
        m_Graphics.draws.clear();
        state.DrawField(&m_Graphics);
        std::vector<int> cells;
        for (const QueueTest::SDraw& draw : m_Graphics.draws)
            for (size_t q = 0; q + 4 <= draw.vertices.size(); q += 4)
            {
                const auto [left, right] = std::minmax({draw.vertices[q].x, draw.vertices[q + 1].x,
                                                        draw.vertices[q + 2].x, draw.vertices[q + 3].x});
                const auto [top, bottom] = std::minmax({draw.vertices[q].y, draw.vertices[q + 1].y,
                                                        draw.vertices[q + 2].y, draw.vertices[q + 3].y});
                if (std::lround(right - left) == 20 && std::lround(bottom - top) == 10)
                    cells.push_back(static_cast<int>(std::floor((left + right) * 0.5f / CELL_WIDTH)));
            }
        return cells;
    };
    EXPECT_EQ(drawnOn(), (std::vector<int>{1, 2, 3}));
    Run(1.0, TICK);
    const std::vector<int> left[] = {{2, 3}, {3}, {}};
    for (int x = 1; x <= 3; ++x)
    {
        ASSERT_GT(TickUntilArrival(), 0.0) << x;
        ASSERT_EQ(Walker().m_nCurrentStep, x);
        EXPECT_EQ(Ground(x, 0).m_nSuperBonus, -1) << x;
        EXPECT_EQ(drawnOn(), left[x - 1]) << "after her arrival on cell " << x;
    }
    // The bomb and the life fly on; the cells stay bare after their flights.
    EXPECT_EQ(state.collectedBonuses.size(), 2u);
    for (double passed = 0.0; passed <= FLYING_TIME + TICK; passed += TICK)
    {
        Tick(TICK);
        state.UpdateCollectedBonuses(m_pRoot, m_fTime, TICK);
    }
    EXPECT_TRUE(drawnOn().empty());
}

TEST_F(Walkers, RaftsLieOnTheirStretchesAndUnderAFloatingWalker)
{
    // Water stretches of points 1-3 (current) and 5-5 along a straight way; the view is not moved.
    Straight(7);
    CGameState& state = *m_pState;
    CWalker& walker = Walker();
    state.scrollOffset = CVector2(4.0f, 8.0f);
    walker.m_WaterStretches = {{1, 3}, {5, 5}};
    walker.m_nWaterStretch = 0;
    walker.m_bRaftShown = true;
    Ground(5, 0).m_fAlpha = 0.25f;
    struct SCase
    {
        int point;
        float firstX, firstY;
    } cases[] = {
        // Before the stretch: on its first cell (bottom-aligned 30-pixel raft, then -3, +25).
        {0, 40.0f + 4.0f - 3.0f, 8.0f + 25.0f},
        // On it: under her foot point.
        {2, 80.0f + 4.0f - 3.0f, 8.0f + 30.0f - 30.0f + 25.0f},
    };
    for (const SCase& c : cases)
    {
        walker.m_nCurrentStep = c.point;
        const auto commands = DrawWalker();
        ASSERT_EQ(commands.size(), 3u) << c.point;
        EXPECT_EQ(commands[0].m_pSource, Sprite("raft")) << c.point;
        EXPECT_EQ(commands[0].m_fX, c.firstX) << c.point;
        EXPECT_EQ(commands[0].m_fY, c.firstY) << c.point;
        // The other stretch's raft waits at its last cell, with that cell's opacity.
        EXPECT_EQ(commands[1].m_pSource, Sprite("raft")) << c.point;
        EXPECT_EQ(commands[1].m_fX, 200.0f + 4.0f - 3.0f) << c.point;
        EXPECT_EQ(commands[1].m_fY, 8.0f + 25.0f) << c.point;
        EXPECT_EQ(commands[1].m_Colors[0], FieldColor(0.25f)) << c.point;
        EXPECT_EQ(commands[2].m_pSource, Sprite("girl_idle")) << c.point;
    }
    // A stretch whose last cell leads down shows the raft drawn for vertical water.
    Way(5, 0).m_nExit2X = 0;
    Way(5, 0).m_nExit2Y = 1;
    EXPECT_EQ(DrawWalker()[1].m_pSource, Sprite("raft_down"));
    walker.m_bRaftShown = false;
    EXPECT_EQ(DrawWalker().size(), 1u);
}
