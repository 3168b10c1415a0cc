// The heads-up display's bonus sprites and buttons, the tool slots that fill and make their tools
// with the accent sound, and the destruction of removed items: its timing and outputs, ordinary
// bonuses flying to their slots and the statues' super bonuses.
#include "HudFixture.h"

#include "tests/support/ThrownMessage.h"

#include <cmath>

using namespace BoardTest;

namespace
{

// Adds two helpers over the HudBoard fixture. Remove queues a cell's item for removal the way play
// does and empties the cell. Destroying tells whether an item is still in the removal list.
class ToolSlots : public HudBoard
{
public:
    // An item of the cell marked removed at the time, its cell emptied.
    ref_ptr<CFieldItem> Remove(int x, int y, double time)
    {
        // The item is read before the cell is set to null, so the caller still holds the same
        // object that was queued.
        ref_ptr<CFieldItem> item = m_pState->GetItem(CCell(x, y));
        m_pState->SetItemRemoved(item, CCell(x, y), time);
        m_pState->SetItem(x, y, nullptr);
        return item;
    }
    // Searches destroyingItems by pointer identity. The list is not copied.
    bool Destroying(const ref_ptr<CFieldItem>& item) const
    {
        const auto& list = m_pState->destroyingItems;
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

// A display with the bomb's slot "bonus9" alone: no slot for the cross lightning nor the extra life.
class ToolSlotsWithoutLaterSuperSlots : public ToolSlots
{
public:
    // Nine buttons, bonus1 to bonus9. FindBonusButton therefore finds indices up to 8 and nothing
    // at 9 or 10, as the later test checks.
    int ButtonCount() const override { return 9; }
};

} // namespace

// Bonus numbers are zero-based and names add one: index 0 gives "bonus1", index 7 with "_v" gives
// "bonus8_v", and figure index 1 is "blue".
TEST_F(ToolSlots, BonusSpritesAndButtonsAreNamedByTheBonusNumber)
{
    Board({"B"});
    CGameState& state = *m_pState;
    state.SetBonusSprites(0, &Item(0, 0));
    EXPECT_EQ(Item(0, 0).m_pSprite, Sprite("bonus1"));
    EXPECT_EQ(Item(0, 0).m_pSpriteV, Sprite("bonus1_v"));
    EXPECT_EQ(state.GetBonusSprite(7, "_v"), Sprite("bonus8_v"));
    EXPECT_EQ(state.GetFigureName(1), "blue");

    ASSERT_NE(state.GetBonusButton(1, false), nullptr);
    EXPECT_EQ(state.GetBonusButton(1, false)->GetName(), "bonus2");
    EXPECT_EQ(state.GetBonusButton(1, true)->GetName(), "bonus2_a");
    // "bonus3_a" exists but is not a sprite object, so the lookup returns null instead of
    // throwing.
    EXPECT_EQ(state.GetBonusButton(2, true), nullptr) << "bonus3_a is no sprite object";

    // Button rectangles are 30 x 20, with left edge at 100 times the index. Index 10 starts at x
    // 1000. The alternate row sits at y 40 and 50 further right, so index 4 gives (450, 40, 480,
    // 60).
    Engine::Geometry::CRect rect;
    EXPECT_EQ(state.GetBonusButtonRect(rect, 0, false), Engine::Geometry::CRect(0, 10, 30, 30));
    EXPECT_EQ(state.GetBonusButtonRect(rect, 10, false), Engine::Geometry::CRect(1000, 10, 1030, 30));
    EXPECT_EQ(state.GetBonusButtonRect(rect, 4, true), Engine::Geometry::CRect(450, 40, 480, 60));
    // Each failing lookup throws. ThrownMessage captures the text, and only a substring is
    // compared so surrounding detail does not matter.
    struct SFailure
    {
        int bonus;
        bool alternate;
        std::string message;
    } failures[] = {
        {2, true, "CGameState::GetBonusButtonRect(...) : FAILED : Object 'bonus3_a' is no sprite object"},
        {11, false, "Can't find anim sprite 'bonus_b11'"},
        {9, true, "Can't find object 'bonus10_a' in place layer 'top_menu'"},
    };
    for (const SFailure& f : failures)
    {
        EXPECT_NE(Tests::ThrownMessage([&] { state.GetBonusButtonRect(rect, f.bonus, f.alternate); })
                      .find(f.message),
                  std::string::npos)
            << f.message;
    }
}

TEST_F(ToolSlots, TheAccentPlaysWhileABarStillRisesAndStopsWhenAllHaveCaughtUp)
{
    CGameState& state = *m_pState;
    CToolSlot& slot = state.toolSlots[3];
    slot.count = 2;
    slot.capacity = 3;
    struct SStep
    {
        float fill;
        bool playing;
        std::vector<std::string> calls;
    } steps[] = {
        {0.6f, false, {"playing? bonus_fly_akcent", "play bonus_fly_akcent"}},
        {0.6f, true, {"playing? bonus_fly_akcent"}},
        {0.665f, true, {"playing? bonus_fly_akcent"}},
        {0.666f, true, {"stop bonus_fly_akcent"}},
        {0.7f, false, {"stop bonus_fly_akcent"}},
    };
    for (const SStep& s : steps)
    {
        // The playing set stands for the sound system's state. A rising bar only starts the accent
        // when it is not already playing, and once caught up a stop is sent whether or not it
        // plays.
        slot.fill = s.fill;
        if (s.playing)
            m_Sounds.playing.insert("bonus_fly_akcent");
        else
            m_Sounds.playing.clear();
        state.UpdateToolSlots(m_pClock, 0.0);
        EXPECT_EQ(m_Sounds.Take(), s.calls) << s.fill;
    }
}

// The fill rises 0.25 per 0.5 s tick, so slot 4 (2 of 2) reaches 1 on the fourth tick. Slot 6 (2
// of 4) stops at 0.5. Slot 5 has capacity 0 and never moves or fills.
TEST_F(ToolSlots, AFullSlotMakesItsToolOnceAfterTheIndicatorHasCaughtUp)
{
    CGameState& state = *m_pState;
    CToolSlot& slot = state.toolSlots[4];
    slot.capacity = 2;
    slot.count = 2;
    CToolSlot& empty = state.toolSlots[5];
    empty.capacity = 0;
    CToolSlot& half = state.toolSlots[6];
    half.capacity = 4;
    half.count = 2;
    // 0.5 a second: the fill passes 1 in the fifth tick of 0.5 s.
    const float fills[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    for (float fill : fills)
    {
        state.UpdateToolSlots(m_pClock, 0.5);
        EXPECT_FLOAT_EQ(slot.fill, fill);
        // full is tied to the tool's creation. It turns true only together with the first entry in
        // collectedTools, and the later ticks at 1.0 add no second tool.
        EXPECT_EQ(slot.full, fill == 1.0f && state.collectedTools.size() == 1u);
    }
    EXPECT_FLOAT_EQ(half.fill, 0.5f);
    EXPECT_EQ(empty.fill, 0.0f);
    EXPECT_FALSE(empty.full);
    ASSERT_EQ(state.collectedTools.size(), 1u);
    const CCollectedTool& tool = *state.collectedTools[0];
    EXPECT_EQ(slot.tool.Get(), &tool);
    // The tool's sprite follows the slot's zero-based index: slot 4 gives "bonus5_v".
    EXPECT_EQ(tool.m_nKind, 50);
    EXPECT_EQ(tool.m_pSprite, Sprite("bonus5_v"));
    EXPECT_FALSE(tool.m_bVisible);
    // At "bonus5_a" (450, 40) plus (6, 3), resting there: no flight is pending.
    EXPECT_EQ(std::vector<float>({tool.m_fStartX, tool.m_fStartY, tool.m_fSlotX, tool.m_fSlotY}),
              std::vector<float>({456.0f, 43.0f, 456.0f, 43.0f}));
    EXPECT_FALSE(tool.m_bPointerHidden);
    EXPECT_TRUE(tool.m_bArrived);
    EXPECT_FALSE(tool.m_bFlyOrder);

    // Reset clears count, fill, full and the tool of every slot, but keeps each capacity as it was
    // configured.
    state.ResetToolSlots();
    for (const CToolSlot& s : state.toolSlots)
    {
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.fill, 0.0f);
        EXPECT_FALSE(s.full);
        EXPECT_FALSE(s.tool);
    }
    EXPECT_EQ(slot.capacity, 2);
    EXPECT_EQ(empty.capacity, 0);
}

// A click chooses a tool only inside the rectangle the player sees for it. For a slot's tool that
// is the slot button, not where the tool rests. A piece of kind 33 in the bar is never chosen.
TEST_F(ToolSlots, AClickOnAToolInTheBarChoosesItTheSlotsToolByItsButton)
{
    Board({"rbr"});
    CGameState& state = *m_pState;
    // Slot 4's tool rests at its active button; the player sees the slot's button "bonus5" at
    // (400, 10), 30 x 20.
    CToolSlot& slot = state.toolSlots[4];
    slot.capacity = 1;
    slot.count = 1;
    // At 0.5 per second the fill reaches 1 after two seconds. The third tick leaves time for the
    // slot to make its tool before the clicks.
    for (int tick = 0; tick < 3; ++tick)
        state.UpdateToolSlots(m_pClock, 1.0);
    ASSERT_EQ(state.collectedTools.size(), 1u);
    ref_ptr<CCollectedTool> slotTool = state.collectedTools[0];
    // A tool found on the way rests where its flight ended, at its own picture (20 x 16); a relic
    // piece beside it is no tool to choose.
    ref_ptr<CCollectedTool> found = new CCollectedTool(Sprite("bonus1"), m_pState.get(), TOOL_PLAIN, 0, 600, 100, 600, 100);
    found->m_bPointerHidden = false;
    found->m_bArrived = true;
    // Kind 33 sits beside the found tool with the same sprite and state, so only its kind keeps it
    // from being chosen.
    ref_ptr<CCollectedTool> piece = new CCollectedTool(Sprite("bonus1"), m_pState.get(), 33, 0, 700, 100, 700, 100);
    piece->m_bPointerHidden = false;
    piece->m_bArrived = true;
    state.collectedTools.push_back(found);
    state.collectedTools.push_back(piece);
    // "bonus5" spans (400, 10) to (430, 30) and the found tool's picture spans (600, 100) to (620,
    // 116). So (415, 20) and (610, 110) hit, (625, 110) misses by 5, and (465, 45) hits only the
    // active button.
    const struct
    {
        const char* name;
        float x, y;
        bool press;
        ref_ptr<CCollectedTool> chosen;
    } cases[] = {
        {"the slot's button", 415.0f, 20.0f, true, slotTool},
        {"the found tool's picture", 610.0f, 110.0f, true, found},
        {"held without a press", 610.0f, 110.0f, false, nullptr},
        {"beside the picture", 625.0f, 110.0f, true, nullptr},
        {"a relic piece", 710.0f, 110.0f, true, nullptr},
        {"the slot's active button", 465.0f, 45.0f, true, nullptr},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no tool chosen and an empty sound log, so one case's choice or
        // "bonus_select" does not carry into the next.
        state.selectedTool.Reset();
        m_Sounds.Take();
        // Choosing returns false in every case. In the tool-use tests, true comes back only when a
        // chosen tool takes a target.
        EXPECT_FALSE(state.UpdateToolsAndBonuses(true, c.press, c.x, c.y, 0.0)) << c.name;
        EXPECT_EQ(state.selectedTool.Get(), c.chosen.Get()) << c.name;
        EXPECT_EQ(m_Sounds.Take(), c.chosen ? std::vector<std::string>{"play bonus_select"} : std::vector<std::string>{})
            << c.name;
    }
    // A tool already chosen stays chosen: the next click goes to its target.
    state.selectedTool = found;
    state.UpdateToolsAndBonuses(true, true, 415.0f, 20.0f, 0.0);
    EXPECT_EQ(state.selectedTool.Get(), found.Get());
}

// Three removals at time 0: a figure, a glass cube whose cell is blocked, and an item on hold. The
// figure's scatter values let the test check each animated property at half and full progress.
TEST_F(ToolSlots, RemovedItemsAnimateAndFinishAfterTheDestroyTimeGlassInHalf)
{
    Board({"rGb"});
    CGameState& state = *m_pState;
    // The curve is set only to show that the first update clears it.
    state.itemDestroyCurve = new CEasyCurve(nullptr, 0.0f, 1.0f, 0.0, 1.0, 0.0, 0.0);
    ref_ptr<CFieldItem> figure = Remove(0, 0, 0.0);
    ref_ptr<CFieldItem> glass = Remove(1, 0, 0.0);
    ref_ptr<CFieldItem> held = Remove(2, 0, 0.0);
    held->m_bHold = true;
    Block(1, 0);
    figure->m_fScatterSpin = 2.0f;
    figure->m_fScatterX = 10.0f;
    figure->m_fScatterY = 40.0f;

    // Half the destroy time (the setting's single-precision value).
    const double destroyTime = double(0.4f);
    // Progress follows the fixture clock set by At, not the time argument. At 0.2 against a
    // removal at 0 the argument 1.2 still yields half progress.
    At(destroyTime / 2);
    EXPECT_FALSE(state.UpdateDestroyingItems(m_pClock, 1.2, 0.2));
    EXPECT_FALSE(state.itemDestroyCurve);
    // At progress 0.5: frame is 20 x 0.5 = 10, angle is spin 2 x 0.5 = 1, alpha is 1 - 0.5² =
    // 0.75, x offset is 10 x 0.5 = 5, and y offset is 40 x 0.25 = 10, following the square of
    // progress.
    EXPECT_EQ(figure->m_nFrame, 10);
    EXPECT_NEAR(figure->m_fAngle, 1.0f, 1e-5);
    EXPECT_NEAR(figure->m_fAlphaFactor, 0.75f, 1e-5);
    EXPECT_NEAR(figure->m_fOffsetX, 5.0f, 1e-4);
    EXPECT_NEAR(figure->m_fOffsetY, 10.0f, 1e-4);
    EXPECT_TRUE(Destroying(glass)) << "the glass cube at exactly its end";

    At(destroyTime / 2 + 0.01);
    // The update returns true only when some item left the list during that call. Here the glass
    // cube goes, frees its block and raises destroyedItemCount to 1.
    EXPECT_TRUE(state.UpdateDestroyingItems(m_pClock, 1.21, 0.01));
    EXPECT_FALSE(Destroying(glass));
    EXPECT_FALSE(Blocked(1, 0));
    EXPECT_TRUE(Destroying(figure));
    EXPECT_EQ(state.destroyedItemCount, 1);

    // At full progress the frame is 20 and alpha 0, but the figure only leaves on the next update
    // past its end, at 1.41.
    At(destroyTime);
    EXPECT_FALSE(state.UpdateDestroyingItems(m_pClock, 1.4, 0.2));
    EXPECT_EQ(figure->m_nFrame, 20);
    EXPECT_NEAR(figure->m_fAlphaFactor, 0.0f, 1e-6);
    At(1.41);
    EXPECT_TRUE(state.UpdateDestroyingItems(m_pClock, 1.41, 0.2));
    EXPECT_FALSE(Destroying(figure));
    EXPECT_EQ(state.destroyedItemCount, 2);
    // The held item never moved on.
    EXPECT_TRUE(Destroying(held));
    EXPECT_EQ(held->m_nFrame, 0);
    EXPECT_EQ(held->m_fAlphaFactor, 1.0f);
    // Once the hold is cleared the item finishes at the next update, since its time is long past.
    // No removal plays a sound.
    held->m_bHold = false;
    At(1.42);
    EXPECT_TRUE(state.UpdateDestroyingItems(m_pClock, 1.42, 0.01));
    EXPECT_TRUE(state.destroyingItems.empty());
    EXPECT_TRUE(m_Sounds.Take().empty());
}

// Each time gives frame 20·p and alpha 1 - p², with p at 0.25, 0.5 and 0.75.
TEST_F(ToolSlots, TheRemovalProgressIsSinglePrecision)
{
    // Times written in decimal against the setting's 0.4: the quotient of floats lands on the
    // quarter, half and three quarters, where the double quotient falls just short of them.
    const struct
    {
        double time;
        int frame;
        float alphaFactor;
    } cases[] = {{0.1, 5, 0.9375f}, {0.2, 10, 0.75f}, {0.3, 15, 0.4375f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        // SetUp runs again for each case, so every removal starts from a new fixture and clock.
        SetUp();
        Board({"r"});
        ref_ptr<CFieldItem> figure = Remove(0, 0, 0.0);
        At(c.time);
        EXPECT_FALSE(m_pState->UpdateDestroyingItems(m_pClock, c.time, c.time));
        EXPECT_EQ(figure->m_nFrame, c.frame);
        EXPECT_FLOAT_EQ(figure->m_fAlphaFactor, c.alphaFactor);
    }
}

// Removed bonuses whose slot has room fly at once. Both 2000s go to slot 0 and 2001 to slot 1. The
// 2003 stays in the removal list because slot 3 holds 2 of 2.
TEST_F(ToolSlots, OrdinaryBonusesFlyToSlotsThatAreNotFullWithOneSoundATick)
{
    // Bonuses 2000 (twice), 2001 and 2003; slot 3 is full, so its bonus is destroyed in place.
    Board({"BBCr"});
    CGameState& state = *m_pState;
    Item(3, 0).m_nKind = 2003;
    state.toolSlots[0].capacity = 3;
    state.toolSlots[1].capacity = 3;
    state.toolSlots[3].capacity = 2;
    state.toolSlots[3].count = 2;
    std::vector<ref_ptr<CFieldItem>> removed;
    for (int x = 0; x < 4; ++x)
        removed.push_back(Remove(x, 0, 0.0));
    At(0.1);
    EXPECT_FALSE(state.UpdateDestroyingItems(m_pClock, 0.1, 0.1));
    // Three flights start in the same tick but only one "bonus_fly" plays.
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play bonus_fly"});
    ASSERT_EQ(state.destroyingItems.size(), 1u);
    EXPECT_EQ(state.destroyingItems[0].Get(), removed[3].Get());
    ASSERT_EQ(state.collectedBonuses.size(), 3u);
    // Targets are the left edge and top of each slot's button: 100 x index and y 10, so slot 0
    // gives 0 and slot 1 gives 100.
    const int targets[] = {0, 0, 100};
    for (size_t i = 0; i < 3; ++i)
    {
        const CCollectedBonus& bonus = *state.collectedBonuses[i];
        EXPECT_EQ(bonus.m_pItem.Get(), removed[i].Get());
        EXPECT_EQ(bonus.m_nTargetX, targets[i]);
        EXPECT_EQ(bonus.m_nTargetY, 10);
        EXPECT_TRUE(bonus.m_pCurve1) << "its flight started at once";
    }
    // One "bonus_fly" trail a bonus.
    EXPECT_EQ(TakeEffects().size(), 3u);
    // The remaining bonus is removed like an ordinary item, returns true and plays nothing.
    At(0.5);
    EXPECT_TRUE(state.UpdateDestroyingItems(m_pClock, 0.5, 0.4));
    EXPECT_TRUE(state.destroyingItems.empty());
    EXPECT_TRUE(m_Sounds.Take().empty());
}

// Every removed statue cell counts as destroyed, giving 12. Only the first item of each unused
// statue turns into a super bonus. With three super slots, statue 3 is marked used yet gives none.
TEST_F(ToolSlots, AStatuesFirstDestroyedItemBecomesItsSuperBonus)
{
    // Statues 0, 1 and 2 of 2 x 1 cells in rows 0 to 2; statue 3 (the fourth) in row 3.
    Board({"rrr", "rrr", "rrr", "rrr"});
    CGameState& state = *m_pState;
    for (int statue = 0; statue < 4; ++statue)
    {
        for (int x = 0; x < 2; ++x)
        {
            // Each statue cell carries its offset from the statue's left cell. Only that left cell
            // carries the statue number.
            Ground(x, statue).m_nStatueDX = x;
            Ground(x, statue).m_nStatueDY = 0;
        }
        Ground(0, statue).m_nStatue = statue;
    }
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 3; ++x)
            Remove(x, row, 0.0);
    At(0.5);
    EXPECT_EQ(state.UpdateDestroyingItems(m_pClock, 0.5, 0.5), true);
    EXPECT_EQ(state.destroyedItemCount, 12);
    ASSERT_EQ(state.collectedBonuses.size(), 3u);
    for (int statue = 0; statue < 3; ++statue)
    {
        const CCollectedBonus& bonus = *state.collectedBonuses[size_t(statue)];
        EXPECT_EQ(bonus.m_pItem->m_nKind, 2043 + statue);
        EXPECT_EQ(bonus.m_pItem->m_nLastCellY, statue) << "the first item of the statue";
        EXPECT_EQ(bonus.m_pItem->m_nLastCellX, 0);
        EXPECT_EQ(bonus.m_pItem->m_pSprite, Sprite(("sbonus" + std::to_string(statue + 1)).c_str()));
        // Statue n aims at button index n + 8: x 800, 900 and 1000 for the three bonuses.
        EXPECT_EQ(bonus.m_nTargetX, 100 * (statue + 8)) << "bonus" << statue + 9;
    }
    for (int statue = 0; statue < 4; ++statue)
        EXPECT_TRUE(Ground(0, statue).m_bStatueUsed) << statue;
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play bonus_fly3", "play bonus_fly3", "play bonus_fly3"}));

    // Later items on a statue release nothing.
    Board({"rrr", "rrr", "rrr", "rrr"});
    // The first half's bonuses are dropped so that an empty list proves the used statue released
    // nothing.
    state.collectedBonuses.clear();
    Ground(0, 0).m_nStatueDX = 0;
    Ground(0, 0).m_nStatue = 0;
    Ground(0, 0).m_bStatueUsed = true;
    Remove(0, 0, 0.0);
    At(1.0);
    EXPECT_TRUE(state.UpdateDestroyingItems(m_pClock, 1.0, 0.5));
    EXPECT_TRUE(state.collectedBonuses.empty());
}

// AddExtraLife plays "bonus_life" with or without profiles. A life is added only to the current
// profile, taking it from 2 to 3.
TEST_F(ToolSlots, AnExtraLifeCountsInTheCurrentProfile)
{
    CFieldProfiles profiles;
    // Without a profile the sound still plays.
    m_pState->AddExtraLife();
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play bonus_life"});
    m_Application.m_pProfiles = &profiles;
    auto* profile = static_cast<CPlayerProfile*>(profiles.CreateProfile());
    profile->SetLives(2);
    profiles.AddProfile(profile);
    profiles.SetCurrentProfile(profile);
    m_pState->AddExtraLife();
    EXPECT_EQ(profile->GetLives(), 3);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play bonus_life"});
    // The profiles object is local, so the application's pointer is cleared before it goes out of
    // scope.
    m_Application.m_pProfiles = nullptr;
}

// With nine buttons only the bomb (2043) finds a slot, at index 8 and x 800. The cross lightning
// (2044) is dropped. The life (2045) flies to its statue's screen position.
TEST_F(ToolSlotsWithoutLaterSuperSlots, AStatueBonusWithoutASlotCountsAsALifeOrIsDropped)
{
    // Statues 0, 1 and 2 of one cell each in column 1 of rows 0 to 2.
    Board({"rrr", "rrr", "rrr"});
    CGameState& state = *m_pState;
    // The scroll offset is added to cell positions. Statue 2 in column 1 gives x CELL_WIDTH + 5
    // and y 2·CELL_HEIGHT + 7.
    state.scrollOffset = Engine::Geometry::CVector2(5.0f, 7.0f);
    for (int statue = 0; statue < 3; ++statue)
    {
        Ground(1, statue).m_nStatueDX = 0;
        Ground(1, statue).m_nStatueDY = 0;
        Ground(1, statue).m_nStatue = statue;
    }
    CFieldProfiles profiles;
    CPlayerProfile* profile = &UseCurrentProfile(profiles, 2);
    // Index 8 exists and indices 9 and 10 do not, because ButtonCount is 9.
    EXPECT_EQ(state.FindBonusButton(9, false), nullptr);
    EXPECT_EQ(state.FindBonusButton(10, false), nullptr);
    ASSERT_NE(state.FindBonusButton(8, false), nullptr);

    for (int row = 0; row < 3; ++row)
        Remove(1, row, 0.0);
    At(0.5);
    EXPECT_TRUE(state.UpdateDestroyingItems(m_pClock, 0.5, 0.5));
    EXPECT_EQ(state.destroyedItemCount, 3);
    for (int statue = 0; statue < 3; ++statue)
        EXPECT_TRUE(Ground(1, statue).m_bStatueUsed) << statue;
    // The bomb flies to its slot; the cross lightning has no place in the bar and is dropped; the
    // extra life stays where its statue stood, screen position.
    ASSERT_EQ(state.collectedBonuses.size(), 2u);
    const CCollectedBonus& bomb = *state.collectedBonuses[0];
    EXPECT_EQ(bomb.m_pItem->m_nKind, 2043);
    EXPECT_EQ(bomb.m_nTargetX, 800);
    ref_ptr<CCollectedBonus> life = state.collectedBonuses[1];
    EXPECT_EQ(life->m_pItem->m_nKind, 2045);
    EXPECT_EQ(life->m_pItem->m_pSprite, Sprite("sbonus3"));
    EXPECT_EQ(life->m_nTargetX, static_cast<int>(CELL_WIDTH) + 5);
    EXPECT_EQ(life->m_nTargetY, 2 * static_cast<int>(CELL_HEIGHT) + 7);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play bonus_fly3", "play bonus_fly3"}));

    // The life counts when its flight of "bonus_flying_time" ends.
    At(1.0);
    state.UpdateCollectedBonuses(m_pClock, 1.0, 0.5);
    EXPECT_EQ(profile->GetLives(), 2);
    At(2.0);
    state.UpdateCollectedBonuses(m_pClock, 2.0, 1.0);
    EXPECT_EQ(profile->GetLives(), 3);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play bonus_life"});
    EXPECT_EQ(life->m_pItem->m_fPosX, static_cast<float>(life->m_nTargetX));
    // Only the life bonus leaves the list when its flight ends. The bomb stays waiting in the bar.
    ASSERT_EQ(state.collectedBonuses.size(), 1u);
    EXPECT_EQ(state.collectedBonuses[0]->m_pItem->m_nKind, 2043) << "the bomb is kept";
    m_Application.m_pProfiles = nullptr;
}

TEST_F(ToolSlotsWithoutLaterSuperSlots, StoredSuperBonusesWithoutASlotAreNotSetOut)
{
    CGameState& state = *m_pState;
    // Both stored entries come back as kind 2043 aimed at button index 8 and already marked done.
    // Nothing is created for the slots this display lacks.
    state.CreateSuperBonuses({2, 3});
    ASSERT_EQ(state.collectedBonuses.size(), 2u);
    for (const ref_ptr<CCollectedBonus>& bonus : state.collectedBonuses)
    {
        EXPECT_EQ(bonus->m_pItem->m_nKind, 2043);
        EXPECT_EQ(bonus->m_nTargetX, 800);
        EXPECT_TRUE(bonus->m_bDone);
    }
}
