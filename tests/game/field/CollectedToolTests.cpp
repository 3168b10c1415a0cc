// Collected tools over ticks of a clock of the tests: the flight, then the effect of each kind
// on its cells and on the walkers, with its sounds and cell effects, and the two drawing passes.
#include "WayFixture.h"

#include <algorithm>

using namespace BoardTest;

namespace
{

class CollectedTools : public WayFixture
{
public:

    // A tool of the kind on its way from the tool bar to the cell, ordered to fly and to be used.
    ref_ptr<CCollectedTool> Use(int kind, CCell target, const std::vector<CCell>& cells = {})
    {
        ref_ptr<CCollectedTool> tool = new CCollectedTool(Sprite("glass"), m_pState.get(), kind, 0,
                                                          target.x * CELL_WIDTH, target.y * CELL_HEIGHT, 400.0f, 10.0f);
        tool->m_nUseCellX = target.x;
        tool->m_nUseCellY = target.y;
        tool->SetPoints(cells);
        tool->m_bFlyOrder = true;
        tool->m_bUseOrder = true;
        m_pState->collectedTools.push_back(tool);
        return tool;
    }

    std::vector<std::string> Calls(const std::string& prefix)
    {
        std::vector<std::string> matching;
        for (const std::string& call : m_Sounds.calls)
        {
            if (call.rfind(prefix, 0) == 0)
                matching.push_back(call);
        }
        return matching;
    }
};

} // namespace

TEST_F(CollectedTools, BridgesAndStairsBuildACellASecondAndOpenASecondAfterTheLast)
{
    struct SCase
    {
        int kind;
        const char* sound;
    } cases[] = {{49, "play bridge"}, {52, "play stairs"}};
    for (const SCase& c : cases)
    {
        BuildWay({"------"}, {"SBBB.F"});
        CWalker& walker = Walker();
        walker.m_BridgeStretches = {{1, 3}};
        walker.m_nBridgeStretch = 0;
        ref_ptr<CCollectedTool> tool = Use(c.kind, CCell(1, 0));
        m_Sounds.Take();
        // The use starts a second early: the first cell is built on the tick the tool arrives
        // (the first tick past its flight of 1 s from the first tick), the others a second apart.
        std::vector<double> built;
        for (int x = 1; x <= 3; ++x)
            built.push_back(TickUntil([&] { return Way(x, 0).m_bUsePieceFrame; }));
        EXPECT_EQ(built, (std::vector<double>{1.25, 0.875, 1.0})) << c.kind;
        EXPECT_TRUE(tool->m_bArrived);
        EXPECT_FALSE(tool->m_bVisible);
        EXPECT_EQ(Calls(c.sound).size(), 3u) << c.kind;
        // Nothing is passable before the stretch is complete, and she waits on her cell.
        for (int x = 1; x <= 3; ++x)
            EXPECT_FALSE(Way(x, 0).m_bPiecePlaced) << c.kind << " " << x;
        EXPECT_EQ(walker.m_nCurrentStep, 0);
        EXPECT_TRUE(walker.m_bBlockedByWay);
        EXPECT_EQ(TickUntil([&] { return Way(1, 0).m_bPiecePlaced; }), 1.0) << c.kind;
        for (int x = 1; x <= 3; ++x)
            EXPECT_TRUE(Way(x, 0).m_bPiecePlaced) << c.kind << " " << x;
        EXPECT_TRUE(tool->m_bSpent);
        EXPECT_FALSE(tool->m_pActionCurve);
        EXPECT_FALSE(walker.m_bBlockedByWay);
        EXPECT_EQ(Calls(c.sound).size(), 3u) << c.kind;
        EXPECT_GT(TickUntil([&] { return walker.m_nCurrentStep == 1; }), 0.0);
        m_Sounds.calls.clear();
    }
}

TEST_F(CollectedTools, TheRaftServesWhileAWalkerIsOnWaterAndEndsOnTheFirstTickWithoutOne)
{
    BuildWay({"-----"}, {"SWW.F"});
    CWalker& walker = Walker();
    walker.m_bBlockedByWater = true;
    ref_ptr<CCollectedTool> tool = Use(48, CCell(1, 0));
    walker.m_WaterStretches = {{1, 2}};
    walker.m_nWaterStretch = 0;
    // On arrival the target's water becomes passable and the rafts show.
    EXPECT_EQ(TickUntil([&] { return tool->m_bArrived; }), 1.25);
    EXPECT_TRUE(Way(1, 0).m_bPassable);
    EXPECT_FALSE(Way(2, 0).m_bPassable);
    EXPECT_TRUE(walker.m_bRaftShown);
    EXPECT_FALSE(tool->m_bVisible);
    EXPECT_FALSE(tool->m_bSpent);
    Run(1.0, TICK);
    EXPECT_FALSE(tool->m_bSpent);
    // The first tick without a walker on water ends it.
    walker.m_nWaterStretch = -1;
    Tick(TICK);
    EXPECT_TRUE(tool->m_bSpent);
    EXPECT_FALSE(tool->m_pActionCurve);
    EXPECT_FALSE(walker.m_bBlockedByWater);

    // Without a walker on water it ends on its arrival tick.
    BuildWay({"-----"}, {"SWW.F"});
    Walker().m_bBlockedByWater = true;
    ref_ptr<CCollectedTool> alone = Use(48, CCell(2, 0));
    EXPECT_EQ(TickUntil([&] { return alone->m_bArrived; }), 1.25);
    EXPECT_TRUE(alone->m_bSpent);
    EXPECT_TRUE(Way(2, 0).m_bPassable);
    EXPECT_FALSE(Walker().m_bRaftShown);
    EXPECT_FALSE(Walker().m_bBlockedByWater);
}

TEST_F(CollectedTools, TheKeyOpensItsDoorOverTwoSecondsAndNothingElse)
{
    struct SCase
    {
        bool door;
    } cases[] = {{true}, {false}};
    for (const SCase& c : cases)
    {
        Board({"rrr", "rrr"});
        if (c.door)
        {
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    Ground(1 + dx, dy).m_nDoorDX = dx;
                    Ground(1 + dx, dy).m_nDoorDY = dy;
                }
            Ground(1, 0).m_bDoorClosed = true;
        }
        m_Sounds.Take();
        ref_ptr<CCollectedTool> tool = Use(47, CCell(2, 1));
        Tick(TICK);
        EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play door_open"});
        EXPECT_EQ(TickUntil([&] { return tool->m_bArrived; }), 1.125);
        EXPECT_FALSE(tool->m_bVisible);
        // Half of the door a second after the arrival.
        Run(1.0, TICK);
        EXPECT_FLOAT_EQ(Ground(1, 0).m_fDoorOpen, c.door ? 0.5625f : 0.0f) << c.door;
        EXPECT_EQ(m_pState->IsDoorClosed(CCell(2, 1)), c.door);
        EXPECT_FALSE(tool->m_bSpent);
        // Two seconds after its arrival it has run its course, with or without a door.
        EXPECT_EQ(TickUntil([&] { return tool->m_bSpent; }), 0.875) << c.door;
        EXPECT_FALSE(m_pState->IsDoorClosed(CCell(2, 1)));
        EXPECT_EQ(Ground(1, 0).m_bDoorClosed, false);
        if (c.door)
        {
            EXPECT_GE(Ground(1, 0).m_fDoorOpen, 1.0f);
        }
        m_pState->collectedTools.clear();
    }
}

TEST_F(CollectedTools, CellClearingToolsWorkAlongTheirCellsWithTheirSoundsAndEffects)
{
    struct SCase
    {
        int kind;
        void (*lay)(CollectedTools&, int x);
        bool (*cleared)(CollectedTools&, int x);
        const char* effect;
        const char* sound;
        bool CWalker::*flag;
    } cases[] = {
        {46, [](CollectedTools& t, int x) { t.Item(x, 1).m_bOnEarth = true; },
         [](CollectedTools& t, int x) { return !t.Item(x, 1).m_bOnEarth; }, "travka_off", "play machete",
         &CWalker::m_bBlockedByGrass},
        {50, [](CollectedTools& t, int x) { t.Ground(x, 1).m_bFire = true; },
         [](CollectedTools& t, int x) { return !t.Ground(x, 1).m_bFire; }, "fire_off", "play fire_out",
         &CWalker::m_bBlockedByFire},
        // The torch starts a second early: it burns its first cell on its arrival tick.
        {51, [](CollectedTools& t, int x) { t.Ground(x, 1).m_bWeb = true; },
         [](CollectedTools& t, int x) { return !t.Ground(x, 1).m_bWeb; }, "web_off", "play fakel",
         &CWalker::m_bBlockedByWeb},
        // The pickaxe ends 0.75 s after its last cell.
        {53, [](CollectedTools& t, int x) { t.Ground(x, 1).m_bRock = true; },
         [](CollectedTools& t, int x) { return !t.Ground(x, 1).m_bRock; }, "earth", "play rock",
         &CWalker::m_bBlockedByRock},
    };
    for (const SCase& c : cases)
    {
        BuildWay({"----", "...."}, {"S..F", "...."});
        for (int x = 0; x < 3; ++x)
            c.lay(*this, x);
        Walker().*c.flag = true;
        Walker().m_fStartDelay = 100.0f;
        ref_ptr<CCollectedTool> tool = Use(c.kind, CCell(0, 1), {CCell(0, 1), CCell(1, 1), CCell(2, 1)});
        TakeEffects();
        m_Sounds.Take();
        ASSERT_EQ(TickUntil([&] { return tool->m_bArrived; }), 1.25) << c.kind;
        // The cells go one a second, each with its effect at its centre and the tool's sound.
        std::vector<double> times;
        for (int x = 0; x < 3; ++x)
            times.push_back(c.cleared(*this, x) ? 0.0 : TickUntil([&] { return c.cleared(*this, x); }));
        EXPECT_EQ(times, (c.kind == 51 ? std::vector<double>{0.0, 0.875, 1.0} : std::vector<double>{0.875, 1.0, 1.0}))
            << c.kind;
        std::vector<std::string> effects;
        for (const std::string& effect : TakeEffects())
        {
            if (effect.rfind(c.effect, 0) == 0)
                effects.push_back(effect.substr(0, effect.find(" from")));
        }
        EXPECT_EQ(effects, (std::vector<std::string>{std::string(c.effect) + " at 20,45",
                                                     std::string(c.effect) + " at 60,45",
                                                     std::string(c.effect) + " at 100,45"}))
            << c.kind;
        std::vector<std::string> sounds = m_Sounds.Take();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), c.sound), 3) << c.kind;
        // The pickaxe works on for 0.75 s (the first tick past it); the others end with the last cell.
        EXPECT_EQ(tool->m_bSpent, c.kind != 53) << c.kind;
        if (c.kind == 53)
        {
            EXPECT_DOUBLE_EQ(TickUntil([&] { return tool->m_bSpent; }), 0.875);
        }
        EXPECT_FALSE(Walker().*c.flag) << c.kind;
        EXPECT_FALSE(tool->m_pActionCurve) << c.kind;
        for (const std::string& call : m_Sounds.Take())
            sounds.push_back(call);
        // No walker floats: the water's loop does not start again.
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "loop girl_water"), 0) << c.kind;
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "stop byr"), 1) << c.kind;
        m_pState->collectedTools.clear();
    }
}

TEST_F(CollectedTools, ClearingDetailsOfTheMacheteTheExtinguisherAndThePickaxe)
{
    // The machete skips a cell without an item (no effect there); the fire extinguisher stops
    // and lets go of the cells' fire emitters; the pickaxe's working effect "byr" follows its
    // working point and loops its sound until it ends.
    BuildWay({"----", "...."}, {"S..F", "...."});
    m_pState->SetItem(1, 1, nullptr);
    ref_ptr<CCollectedTool> machete = Use(46, CCell(0, 1), {CCell(0, 1), CCell(1, 1), CCell(2, 1)});
    TakeEffects();
    ASSERT_GT(TickUntil([&] { return machete->m_bSpent; }), 0.0);
    std::vector<std::string> effects;
    for (const std::string& effect : TakeEffects())
        effects.push_back(effect.substr(0, effect.find(" from")));
    EXPECT_EQ(effects, (std::vector<std::string>{"travka_off at 20,45", "travka_off at 100,45"}));
    m_pState->collectedTools.clear();

    BuildWay({"----", "...."}, {"S..F", "...."});
    std::vector<ref_ptr<Engine::Particles::CZeltParticleEmitter>> fires;
    for (int x = 0; x < 2; ++x)
    {
        Ground(x, 1).m_bFire = true;
        fires.push_back(m_pState->fieldEffects->CreateEmitter("fire", 0.0f));
        Ground(x, 1).SetFireEmitter(fires.back().Get());
    }
    ref_ptr<CCollectedTool> extinguisher = Use(50, CCell(0, 1), {CCell(0, 1), CCell(1, 1)});
    ASSERT_GT(TickUntil([&] { return extinguisher->m_bSpent; }), 0.0);
    for (int x = 0; x < 2; ++x)
    {
        EXPECT_FALSE(fires[size_t(x)]->IsEmitting()) << x;
        EXPECT_FALSE(Ground(x, 1).GetFireEmitter()) << x;
    }
    m_pState->collectedTools.clear();

    BuildWay({"----", "...."}, {"S..F", "...."});
    Ground(1, 1).m_bRock = true;
    ref_ptr<CCollectedTool> pickaxe = Use(53, CCell(1, 1), {CCell(1, 1)});
    pickaxe->m_nPictureTurns = 1;
    m_Sounds.Take();
    ASSERT_GT(TickUntil([&] { return pickaxe->m_bArrived; }), 0.0);
    ASSERT_TRUE(pickaxe->GetEmitter());
    EXPECT_EQ(EffectName(*pickaxe->GetEmitter()), "byr");
    std::vector<std::string> sounds = m_Sounds.Take();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "loop byr"), 1);
    Tick(TICK);
    // Working at cell (1, 1), centre (60, 45); the effect follows the working point with the
    // rounded draw offset of the tick before, less half the 40-pixel picture turned a quarter.
    EXPECT_TRUE(pickaxe->m_bOwnPosition);
    EXPECT_EQ(pickaxe->m_nOffsetX, 60);
    EXPECT_EQ(pickaxe->m_nOffsetY, 45);
    const float offsetX = pickaxe->m_fX;
    const float offsetY = pickaxe->m_fY;
    Tick(TICK);
    const float* position = pickaxe->GetEmitter()->GetPosition();
    EXPECT_FLOAT_EQ(position[0], 60.0f + std::floor(offsetX + 0.5f));
    EXPECT_FLOAT_EQ(position[1], 45.0f + std::floor(offsetY + 0.5f) - 20.0f);
    // The picture's offset, turned a quarter: (0, 100 - e's fraction x the cell width).
    EXPECT_EQ(pickaxe->m_fX, 0.0f);
    EXPECT_GT(pickaxe->m_fY, 60.0f);
    ref_ptr<Engine::Particles::CZeltParticleEmitter> byr = pickaxe->GetEmitter();
    ASSERT_GT(TickUntil([&] { return pickaxe->m_bSpent; }), 0.0);
    EXPECT_FALSE(Ground(1, 1).m_bRock);
    EXPECT_FALSE(byr->IsEmitting());
    EXPECT_FALSE(pickaxe->GetEmitter());
    sounds = m_Sounds.Take();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "stop byr"), 1);
}

TEST_F(CollectedTools, TheWaterLoopComesBackOnlyWhileAWalkerFloats)
{
    struct SCase
    {
        int waterStretch;
        long loops;
    } cases[] = {{-1, 0}, {0, 1}};
    for (const SCase& c : cases)
    {
        BuildWay({"----", "...."}, {"S..F", "...."});
        Walker().m_WaterStretches = {{0, 3}};
        Walker().m_nWaterStretch = c.waterStretch;
        Walker().m_fStartDelay = 100.0f;
        Ground(0, 1).m_bWeb = true;
        ref_ptr<CCollectedTool> torch = Use(51, CCell(0, 1), {CCell(0, 1)});
        m_Sounds.Take();
        ASSERT_GT(TickUntil([&] { return torch->m_bSpent; }), 0.0);
        const std::vector<std::string> sounds = m_Sounds.Take();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "loop girl_water"), c.loops) << c.waterStretch;
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "stop byr"), 1) << c.waterStretch;
        m_pState->collectedTools.clear();
    }
}

TEST_F(CollectedTools, TheMatchStickOpensItsDoorASecondAfterItsUseStarts)
{
    Board({"rrr", "rrr"});
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
        {
            Ground(dx, dy).m_nDoorDX = dx;
            Ground(dx, dy).m_nDoorDY = dy;
        }
    Ground(0, 0).m_bDoorClosed = true;
    ref_ptr<CCollectedTool> stick = Use(56, CCell(1, 1));
    stick->m_bFlyOrder = false;
    stick->m_bPointerHidden = false;
    Tick(TICK);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play match_stick"});
    // e counts from the use start less the flying time: 1 s after it is 2 s later.
    Run(1.75, TICK);
    EXPECT_TRUE(m_pState->IsDoorClosed(CCell(1, 1)));
    EXPECT_GT(TickUntil([&] { return stick->m_bSpent; }), 0.0);
    EXPECT_FALSE(m_pState->IsDoorClosed(CCell(1, 1)));
    EXPECT_DOUBLE_EQ(m_fTime, 2.125);
}

TEST_F(CollectedTools, TheStoneBreakersUseEndsWithoutStonesToPassOver)
{
    // The field breaks the blocks when the tool is applied; with no broken stone to pass over, the
    // use ends once the tool is on the field, and the tool leaves the field at rest.
    Board({"rrr"});
    ref_ptr<CCollectedTool> breaker = Use(TOOL_PLAIN, CCell(1, 0));
    breaker->m_bFlyOrder = false;
    breaker->m_bPointerHidden = false;
    EXPECT_GT(TickUntil([&] { return breaker->m_bSpent; }), 0.0);
    EXPECT_FALSE(breaker->m_bInHand);
    EXPECT_FALSE(IsLive(breaker->m_pActionCurve));
    EXPECT_FALSE(m_pState->AreCollectedToolsBusy());
}

TEST_F(CollectedTools, TheTorchIsDrawnWithTheFieldAndEveryOtherToolWithTheDisplay)
{
    Board({"rrr"});
    CGameState& state = *m_pState;
    ref_ptr<CCollectedTool> machete =
        new CCollectedTool(Sprite("glass"), &state, 46, 0, 300.0f, 10.0f, 300.0f, 10.0f);
    machete->m_bPointerHidden = false;
    machete->m_pGlowSprite = Sprite("tool_glow");
    ref_ptr<CCollectedTool> torch = new CCollectedTool(Sprite("bonus6"), &state, 51, 1, 0.0f, 0.0f, 50.0f, 60.0f);
    torch->m_fX = 2.0f;
    torch->m_fY = 3.0f;
    ref_ptr<CCollectedTool> hidden = new CCollectedTool(Sprite("glass"), &state, 47, 2, 0.0f, 0.0f, 0.0f, 0.0f);
    hidden->m_bVisible = false;
    state.collectedTools = {machete, torch, hidden};
    state.selectedTool = machete;
    Sprite("glass")->SetFrame(3);

    const auto field = Queued([&](Engine::Graphics::CSpriteBatch& batch) { state.DrawCollectedTools(batch, 0); });
    ASSERT_EQ(field.size(), 1u);
    EXPECT_EQ(field[0].m_pSource, Sprite("bonus6"));
    EXPECT_EQ(field[0].m_fX, 52.0f);
    EXPECT_EQ(field[0].m_fY, 63.0f);
    EXPECT_EQ(field[0].m_nFrame, 0);

    // The resting machete, selected: frame 1, its glow behind it; its frame comes back.
    const auto hud = Queued([&](Engine::Graphics::CSpriteBatch& batch) { state.DrawCollectedTools(batch, 1); });
    ASSERT_EQ(hud.size(), 2u);
    EXPECT_EQ(hud[0].m_pSource, Sprite("glass"));
    EXPECT_EQ(hud[0].m_nFrame, 1);
    EXPECT_EQ(hud[0].m_fX, 300.0f);
    EXPECT_EQ(hud[1].m_pSource, Sprite("tool_glow"));
    EXPECT_EQ(hud[1].m_fX, 290.0f);
    EXPECT_EQ(hud[1].m_fY, 0.0f);
    EXPECT_EQ(Sprite("glass")->GetFrame(), 3);
}

TEST_F(CollectedTools, PiecesLandingInOneTickAreAllHandedOverInIt)
{
    // Two relic pieces and a key behind them fly together; the first piece leaves the list in its
    // own step, and neither the second nor the key loses its tick.
    Board({"rrr"});
    CGameState& state = *m_pState;
    state.relicPieceCount = 2;
    ref_ptr<CCollectedTool> first = Use(32, CCell(0, 0));
    ref_ptr<CCollectedTool> second = Use(33, CCell(1, 0));
    ref_ptr<CCollectedTool> key = Use(47, CCell(2, 0));
    for (const ref_ptr<CCollectedTool>& piece : {first, second})
        piece->m_bUseOrder = false;
    m_Sounds.Take();
    EXPECT_EQ(TickUntil([&] { return state.collectedPieceCount > 0; }), 1.25);
    EXPECT_EQ(state.collectedPieceCount, 2);
    EXPECT_EQ(state.collectedTools, std::vector<ref_ptr<CCollectedTool>>{key});
    EXPECT_TRUE(key->m_bArrived);
    const std::vector<std::string> flights = Calls("play relic_piece_fly");
    EXPECT_EQ(flights, (std::vector<std::string>{"play relic_piece_fly", "play relic_piece_fly"}));
}

TEST_F(CollectedTools, TheStoneBreakerBreaksItsStonesAtOnceThenPassesOverThemAndLeaves)
{
    BuildWay({"----", "...."}, {"S..F", "...."});
    for (const CCell& cell : {CCell(0, 1), CCell(1, 1), CCell(3, 1)})
        Ground(cell.x, cell.y).m_bStone = true;
    ref_ptr<CCollectedTool> tool =
        new CCollectedTool(Sprite("glass"), m_pState.get(), TOOL_PLAIN, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    tool->m_bPointerHidden = false;
    tool->m_bArrived = true;
    m_pState->collectedTools.push_back(tool);
    m_pState->ChooseTool(tool, 0.0);
    tool->m_bApplied = true;
    tool->m_nUseCellX = 0;
    tool->m_nUseCellY = 1;
    m_Sounds.Take();
    m_pState->UpdateToolAtWork(m_pRoot, m_fTime);
    // The connected stones break at once; the one apart stays.
    EXPECT_FALSE(Ground(0, 1).m_bStone);
    EXPECT_FALSE(Ground(1, 1).m_bStone);
    EXPECT_TRUE(Ground(3, 1).m_bStone);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play pickax"});
    EXPECT_EQ(tool->m_Points, (std::vector<CCell>{CCell(0, 1), CCell(1, 1)}));
    // It works over its two cells, one a second, and then leaves the tool list and the hand.
    bool passedSecond = false;
    const double took = TickUntil([&] {
        passedSecond = passedSecond || (tool->m_bOwnPosition && tool->m_nOffsetX == 60 && tool->m_nOffsetY == 45);
        m_pState->UpdateToolAtWork(m_pRoot, m_fTime);
        return !m_pState->selectedTool;
    });
    EXPECT_GT(took, 2.0);
    EXPECT_TRUE(passedSecond);
    EXPECT_TRUE(m_pState->collectedTools.empty());
    EXPECT_FALSE(tool->m_bInHand);
    EXPECT_FALSE(tool->m_pActionCurve);
    EXPECT_TRUE(Ground(3, 1).m_bStone);
}

TEST_F(CollectedTools, AMacheteOnGrassOffTheWayCutsItAndLeavesWhileTheMouseRestsThere)
{
    // Grass over two items below the walker's way; the machete, chosen in the bar, is applied where
    // the mouse rests and the mouse stays there. The tick's order for tools: the tools' step, then
    // the tool at work when it is applied or spent, else the choice of its target.
    BuildWay({"----", "...."}, {"S..F", "...."});
    m_pState->viewRect[0] = m_pState->viewRect[1] = -10000.0f;
    m_pState->viewRect[2] = m_pState->viewRect[3] = 10000.0f;
    Item(1, 1).m_bOnEarth = true;
    Item(2, 1).m_bOnEarth = true;
    ref_ptr<CCollectedTool> machete =
        new CCollectedTool(Sprite("glass"), m_pState.get(), TOOL_MACHETE, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    machete->m_bPointerHidden = false;
    machete->m_bArrived = true;
    m_pState->collectedTools.push_back(machete);
    m_pState->ChooseTool(machete, m_fTime);
    const float mouseX = 1 * CELL_WIDTH + CELL_WIDTH / 2;
    const float mouseY = 1 * CELL_HEIGHT + CELL_HEIGHT / 2;
    int applied = 0;
    const double took = TickUntil([&] {
        CGameState& state = *m_pState;
        if (IsLive(state.selectedTool) && (state.selectedTool->m_bApplied || state.selectedTool->m_bSpent))
            state.UpdateToolAtWork(m_pRoot, m_fTime);
        else if (state.UpdateToolsAndBonuses(true, false, mouseX, mouseY, m_fTime))
            ++applied;
        return !state.selectedTool;
    });
    EXPECT_GT(took, 0.0) << "the machete is still at work";
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(Item(1, 1).m_bOnEarth);
    EXPECT_FALSE(Item(2, 1).m_bOnEarth);
    EXPECT_TRUE(m_pState->collectedTools.empty());
    EXPECT_FALSE(machete->m_bInHand);
}

TEST_F(CollectedTools, TheRightButtonLeavesAToolAtWorkChosen)
{
    // Taken out of the hand while it works, the tool would be spent but never leave the list.
    BuildWay({"----", "...."}, {"S..F", "...."});
    Item(1, 1).m_bOnEarth = true;
    ref_ptr<CCollectedTool> machete = Use(TOOL_MACHETE, CCell(1, 1), {CCell(1, 1)});
    m_pState->ChooseTool(machete, m_fTime);
    ASSERT_GT(TickUntil([&] { return IsLive(machete->m_pActionCurve) && machete->m_bArrived; }), 0.0);
    m_pState->CancelWithRightButton();
    EXPECT_EQ(m_pState->selectedTool.Get(), machete.Get());
    ASSERT_GT(TickUntil([&] {
        m_pState->UpdateToolAtWork(m_pRoot, m_fTime);
        return !m_pState->selectedTool;
    }), 0.0);
    EXPECT_TRUE(m_pState->collectedTools.empty());
}
