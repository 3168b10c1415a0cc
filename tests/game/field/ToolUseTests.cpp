// Tools and bonuses in use on small boards: the targets each tool kind accepts, the tool chosen
// for a waiting walker, the match lit at a fire before it takes a charge, the match stick's blast
// run once, the super bonuses on their targets, a spent tool leaving.
#include "LevelFixture.h"

#include <functional>

using namespace BoardTest;

namespace
{

// Widens the view rectangle to ±10000 on its first four edges, so no cell of these small boards
// lies outside it. Any further edges stay zero.
class ToolUse : public LevelFixture
{
public:
    void SetUp() override
    {
        LevelFixture::SetUp();
        for (float& edge : m_pState->viewRect)
            edge = 0.0f;
        m_pState->viewRect[0] = m_pState->viewRect[1] = -10000.0f;
        m_pState->viewRect[2] = m_pState->viewRect[3] = 10000.0f;
    }

    // A tool added this way has already arrived, with its pointer shown, so it is ready in the bar
    // without a flight.
    ref_ptr<CCollectedTool> AddTool(int kind)
    {
        ref_ptr<CCollectedTool> tool = new CCollectedTool(Sprite("glass"), m_pState.get(), kind, 0, 0, 0, 0, 0);
        tool->m_bPointerHidden = false;
        tool->m_bArrived = true;
        m_pState->collectedTools.push_back(tool);
        return tool;
    }

    // A walker on the middle row walking right, standing at its first cell.
    CWalker& AddWalker(int row, int length)
    {
        // The walker is built locally and copied into the list. The reference returned is to the
        // stored copy, which is what the game reads.
        CWalker walker(m_pState.get());
        for (int x = 0; x < length; ++x)
        {
            CWalkerStep step;
            step.m_nX = x;
            step.m_nY = row;
            walker.m_Steps.push_back(step);
        }
        m_pState->walkers.push_back(walker);
        return m_pState->walkers.back();
    }

    // The mouse over the centre of a cell, the button held and pressed.
    bool Click(int x, int y, double time = 0.0)
    {
        // Cells are 40 x 30, so cell (1, 1) is clicked at (60, 45).
        return m_pState->UpdateToolsAndBonuses(true, true, x * 40.0f + 20.0f, y * 30.0f + 15.0f, time);
    }
};

} // namespace

// Each case rebuilds the fixture and a 3 x 3 board, optionally prepares cell (1, 1), chooses the
// tool and clicks there. A valid target returns true, applies the tool, plays "bonus_fly2",
// records the cell and puts the tool in hand.
TEST_F(ToolUse, EachKindTakesItsTargetOnly)
{
    struct SCase
    {
        const char* name;
        int kind;
        std::function<void(ToolUse&)> cell;
        bool valid;
    } cases[] = {
        {"machete on grass", TOOL_MACHETE, [](ToolUse& t) { t.Item(1, 1).m_bOnEarth = true; }, true},
        {"machete on a plain item", TOOL_MACHETE, nullptr, false},
        {"key on a closed door", TOOL_KEY,
         [](ToolUse& t) {
             t.Ground(1, 1).m_nDoorDX = 0;
             t.Ground(1, 1).m_nDoorDY = 0;
             t.Ground(1, 1).m_bDoorClosed = true;
         },
         true},
        {"key on a teleport's destination", TOOL_KEY,
         [](ToolUse& t) {
             t.Ground(1, 1).m_nDoorDX = 0;
             t.Ground(1, 1).m_nDoorDY = 0;
             t.Ground(1, 1).m_bDoorClosed = true;
             t.Ground(1, 1).m_bTeleportDest = true;
         },
         false},
        {"key on an open door", TOOL_KEY,
         [](ToolUse& t) {
             t.Ground(1, 1).m_nDoorDX = 0;
             t.Ground(1, 1).m_nDoorDY = 0;
         },
         false},
        {"extinguisher on fire", TOOL_EXTINGUISHER, [](ToolUse& t) { t.Ground(1, 1).m_bFire = true; }, true},
        {"extinguisher on web", TOOL_EXTINGUISHER, [](ToolUse& t) { t.Ground(1, 1).m_bWeb = true; }, false},
        {"torch on web", TOOL_TORCH, [](ToolUse& t) { t.Ground(1, 1).m_bWeb = true; }, true},
        {"pickaxe on rock", TOOL_PICKAXE, [](ToolUse& t) { t.Ground(1, 1).m_bRock = true; }, true},
        {"stone breaker on stone", TOOL_PLAIN, [](ToolUse& t) { t.Ground(1, 1).m_bStone = true; }, true},
        {"raft on passable water", TOOL_RAFT,
         [](ToolUse& t) {
             t.AddWalker(1, 3);
             t.Ground(1, 1).m_Way[0].m_bWater = true;
         },
         false},
        {"raft on water", TOOL_RAFT,
         [](ToolUse& t) {
             t.AddWalker(1, 3);
             t.Ground(1, 1).m_Way[0].m_bWater = true;
             t.Ground(1, 1).m_Way[0].m_bPassable = false;
         },
         true},
        {"bridge on a bridge gap", TOOL_BRIDGE,
         [](ToolUse& t) {
             t.AddWalker(1, 3);
             t.Ground(1, 1).m_Way[0].m_bBridge = true;
             t.Ground(1, 1).m_Way[0].m_bPiecePlaced = false;
         },
         true},
        {"stairs on a bridge gap", TOOL_STAIRS,
         [](ToolUse& t) {
             t.AddWalker(1, 3);
             t.Ground(1, 1).m_Way[0].m_bBridge = true;
             t.Ground(1, 1).m_Way[0].m_bPiecePlaced = false;
         },
         false},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Board({"rbr", "brb", "rbr"});
        if (c.cell)
            c.cell(*this);
        ref_ptr<CCollectedTool> tool = AddTool(c.kind);
        m_pState->ChooseTool(tool, 0.0);
        m_Sounds.Take();
        EXPECT_EQ(Click(1, 1), c.valid) << c.name;
        EXPECT_EQ(tool->m_bApplied, c.valid) << c.name;
        EXPECT_EQ(m_Sounds.Take(), c.valid ? std::vector<std::string>{"play bonus_fly2"} : std::vector<std::string>{})
            << c.name;
        if (c.valid)
        {
            EXPECT_EQ(CCell(tool->m_nUseCellX, tool->m_nUseCellY), CCell(1, 1)) << c.name;
            EXPECT_TRUE(tool->m_bInHand) << c.name;
        }
    }
}

// Cells 1 to 3 of the walker's row are impassable water. Clicking cell 1 hands the whole stretch
// (1, 3) to the walker as stretch 0 and hides its raft.
TEST_F(ToolUse, RaftHandsItsWaterStretchToTheWalker)
{
    Board({"rbrbr", "brbrb"});
    CWalker& walker = AddWalker(1, 5);
    walker.m_bRaftShown = true;
    for (int x = 1; x <= 3; ++x)
    {
        Ground(x, 1).m_Way[0].m_bWater = true;
        Ground(x, 1).m_Way[0].m_bPassable = false;
    }
    ref_ptr<CCollectedTool> raft = AddTool(TOOL_RAFT);
    m_pState->ChooseTool(raft, 0.0);
    EXPECT_TRUE(Click(1, 1));
    ASSERT_EQ(walker.m_WaterStretches.size(), 1u);
    EXPECT_EQ(walker.m_WaterStretches[0], CCellPair(1, 3));
    EXPECT_EQ(walker.m_nWaterStretch, 0);
    EXPECT_FALSE(walker.m_bRaftShown);
    // All but the first cell are passable now; the first when the raft arrives.
    EXPECT_FALSE(Ground(1, 1).m_Way[0].m_bPassable);
    EXPECT_TRUE(Ground(2, 1).m_Way[0].m_bPassable);
    EXPECT_TRUE(Ground(3, 1).m_Way[0].m_bPassable);
    // At work, the raft flies to its cell.
    m_pState->UpdateToolAtWork(m_pRoot, 0.0);
    EXPECT_FALSE(raft->m_bApplied);
    EXPECT_TRUE(raft->m_bUseOrder);
    EXPECT_TRUE(raft->m_bFlyOrder);
    EXPECT_FLOAT_EQ(raft->m_fSlotX, 40.0f + m_pState->scrollOffset.x);
}

// With the mouse off the field and no press, a blocked walker gets a tool chosen for it. Water
// ranks above a door and a door above fire, and among two torches the last one added wins.
TEST_F(ToolUse, WaitingWalkerGetsTheLastToolOfItsKindOnAQuietField)
{
    struct SCase
    {
        const char* name;
        std::vector<bool CWalker::*> flags;
        std::function<void(ToolUse&)> change;
        int chosenKind;
    } cases[] = {
        {"web: the torch", {&CWalker::m_bBlockedByWeb}, nullptr, TOOL_TORCH},
        {"water before the door", {&CWalker::m_bBlockedByDoor, &CWalker::m_bBlockedByWater}, nullptr, TOOL_RAFT},
        {"door before fire", {&CWalker::m_bBlockedByFire, &CWalker::m_bBlockedByDoor}, nullptr, TOOL_KEY},
        {"field not quiet", {&CWalker::m_bBlockedByWeb},
         [](ToolUse& t) { t.m_pState->destroyingItems.push_back(new CFieldItem(0, t.m_pState.get(), t.m_pFigures.Get())); },
         0},
        {"swap running", {&CWalker::m_bBlockedByWeb}, [](ToolUse& t) { t.m_pState->swapRunning = true; }, 0},
        {"nothing waits", {}, nullptr, 0},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Board({"rbrbr", "brbrb"});
        CWalker& walker = AddWalker(1, 5);
        for (bool CWalker::*flag : c.flags)
            walker.*flag = true;
        if (c.change)
            c.change(*this);
        ref_ptr<CCollectedTool> first = AddTool(TOOL_TORCH);
        for (int kind : {TOOL_KEY, TOOL_RAFT, TOOL_EXTINGUISHER})
            AddTool(kind);
        ref_ptr<CCollectedTool> last = AddTool(TOOL_TORCH);
        // The mouse is away from the field: no click is needed.
        m_pState->UpdateToolsAndBonuses(false, false, -500.0f, -500.0f, 0.0);
        ref_ptr<CCollectedTool> chosen = m_pState->selectedTool;
        if (c.chosenKind == 0)
        {
            EXPECT_FALSE(chosen) << c.name;
            continue;
        }
        ASSERT_TRUE(chosen) << c.name;
        EXPECT_EQ(chosen->m_nKind, c.chosenKind) << c.name;
        if (c.chosenKind == TOOL_TORCH)
        {
            EXPECT_EQ(chosen, last) << c.name;
            // The torch burns from the moment it is chosen; no flight trail.
            ASSERT_TRUE(IsLive(chosen->GetEmitter())) << c.name;
            EXPECT_EQ(EffectName(*chosen->GetEmitter()), "torch") << c.name;
        }
    }
}

// An unlit match refuses the charge without sound. Clicking the fire lights it, returning false
// with "match_stick". Only then does the charge take it.
TEST_F(ToolUse, MatchIsLitAtAFireBeforeItTakesACharge)
{
    Board({"rbr", "brb", "rbr"});
    Ground(0, 0).m_bFire = true;
    Ground(2, 2).m_bDynamite = true;
    ref_ptr<CCollectedTool> match = AddTool(TOOL_MATCH_STICK);
    m_pState->ChooseTool(match, 0.0);
    m_Sounds.Take();
    // Unlit, the charge is no target.
    EXPECT_FALSE(Click(2, 2));
    EXPECT_FALSE(match->m_bApplied);
    EXPECT_TRUE(m_Sounds.Take().empty());
    // Lit at the fire: the flame and its sound, still no target.
    EXPECT_FALSE(Click(0, 0));
    ASSERT_TRUE(IsLive(match->GetEmitter()));
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play match_stick"});
    EXPECT_TRUE(Click(2, 2));
    EXPECT_TRUE(match->m_bApplied);
}

// The applied state is set directly, skipping the click. The charges at (1, 1) and (2, 1) each
// blast their 3 x 3 block, together columns 0 to 3 of rows 0 to 2. That is 12 cells less the bonus
// and the piece, so 10 removals, with overlapping cells counted once.
TEST_F(ToolUse, MatchStickBlastsEachBlockOnceAndKeepsBonusesAndPieces)
{
    m_Settings.InsertFloat("item_destroy_time", 0.4f);
    Board({"rbrb", "bBSr", "rbrb", "brbr"});
    Ground(1, 1).m_bDynamite = true;
    Ground(2, 1).m_bDynamite = true;
    ref_ptr<CCollectedTool> match = AddTool(TOOL_MATCH_STICK);
    m_pState->ChooseTool(match, 0.0);
    match->m_bApplied = true;
    match->m_nUseCellX = 1;
    match->m_nUseCellY = 1;
    m_Sounds.Take();
    m_pState->UpdateToolAtWork(m_pRoot, 0.0);
    // The two charges' blocks: columns 0 to 3 of rows 0 to 2, the bonus and the piece kept.
    const size_t removed = m_pState->destroyingItems.size();
    EXPECT_EQ(removed, 10u);
    EXPECT_TRUE(IsLive(m_pState->GetItem(CCell(1, 1))));
    EXPECT_TRUE(IsLive(m_pState->GetItem(CCell(2, 1))));
    EXPECT_TRUE(IsLive(m_pState->GetItem(CCell(0, 3))));
    EXPECT_FALSE(Ground(1, 1).m_bDynamite);
    EXPECT_FALSE(Ground(2, 1).m_bDynamite);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play dynamite_explosion"});
    EXPECT_FALSE(match->m_bApplied);
    EXPECT_TRUE(match->m_bUseOrder);
    EXPECT_FALSE(match->m_bVisible);
    // The next ticks do not blast again.
    m_pState->UpdateToolAtWork(m_pRoot, 0.1);
    m_pState->UpdateToolAtWork(m_pRoot, 0.2);
    EXPECT_EQ(m_pState->destroyingItems.size(), removed);
    EXPECT_TRUE(m_Sounds.Take().empty());
}

// The torch's work is the web connected to the clicked cell: (0, 0), (1, 0) and (1, 1) in that
// order. The web at (3, 1) touches none of them and is left out.
TEST_F(ToolUse, ClearingToolsTakeTheConnectedCellsAsTheirWork)
{
    Board({"rbrb", "brbr"});
    for (const CCell& cell : {CCell(0, 0), CCell(1, 0), CCell(1, 1), CCell(3, 1)})
        Ground(cell.x, cell.y).m_bWeb = true;
    ref_ptr<CCollectedTool> torch = AddTool(TOOL_TORCH);
    m_pState->ChooseTool(torch, 0.0);
    EXPECT_TRUE(Click(0, 0));
    m_pState->UpdateToolAtWork(m_pRoot, 0.0);
    EXPECT_EQ(torch->m_Points, (std::vector<CCell>{CCell(0, 0), CCell(1, 0), CCell(1, 1)}));
    EXPECT_TRUE(torch->m_bUseOrder);
    EXPECT_FALSE(torch->m_bApplied);
}

// A spent tool leaves the list, its slot and the selection, and turns invisible. Its slot number
// is freed, so the next allocation returns the same number.
TEST_F(ToolUse, SpentToolLeavesTheListAndItsSlot)
{
    Board({"rb"});
    ref_ptr<CCollectedTool> tool = AddTool(TOOL_MACHETE);
    tool->m_nSlot = m_pState->AllocateSlotNumber();
    m_pState->toolSlots[0].tool = tool;
    m_pState->ChooseTool(tool, 0.0);
    tool->m_bSpent = true;
    m_pState->UpdateToolAtWork(m_pRoot, 0.0);
    EXPECT_TRUE(m_pState->collectedTools.empty());
    EXPECT_FALSE(m_pState->toolSlots[0].tool);
    EXPECT_FALSE(m_pState->selectedTool);
    EXPECT_FALSE(tool->m_bVisible);
    EXPECT_EQ(m_pState->AllocateSlotNumber(), tool->m_nSlot);
}

// A held super bonus is activated by a click on a cell it accepts. Kind +43 takes the figure but
// not the piece, +44 takes the piece and the glass cube, and +45 takes none. Success returns true,
// sets the activation order, plays the case's sound and records target cell (1, 0).
TEST_F(ToolUse, SuperBonusesTakeTheirTargets)
{
    struct SCase
    {
        const char* name;
        int bonus;
        char target;
        const char* sound;
    } cases[] = {
        {"hammer on a figure", ITEM_BONUS_FIRST + 43, 'r', "play bonus_ham"},
        {"hammer on a piece", ITEM_BONUS_FIRST + 43, 'S', nullptr},
        {"lightning on a piece", ITEM_BONUS_FIRST + 44, 'S', "play bonus_lightning"},
        {"lightning on a glass cube", ITEM_BONUS_FIRST + 44, 'G', "play bonus_lightning"},
        {"other bonus", ITEM_BONUS_FIRST + 45, 'r', nullptr},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Board({std::string("b") + c.target});
        // The carried item is built from the bonus kind, and the bonus is both listed and held, so
        // the click reaches it directly.
        ref_ptr<CFieldItem> carried = new CFieldItem(c.bonus, m_pState.get(), m_pFigures.Get());
        ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(m_Settings, m_pState.get(), carried.Get(), nullptr,
                                                             900, 900, 940, 930);
        m_pState->collectedBonuses.push_back(bonus);
        m_pState->heldBonus = bonus;
        m_Sounds.Take();
        EXPECT_EQ(Click(1, 0), c.sound != nullptr) << c.name;
        EXPECT_EQ(bonus->m_bActivationOrder, c.sound != nullptr) << c.name;
        EXPECT_EQ(m_Sounds.Take(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.name;
        if (c.sound)
        {
            EXPECT_EQ(CCell(bonus->m_nTargetCellX, bonus->m_nTargetCellY), CCell(1, 0)) << c.name;
        }
    }
}
