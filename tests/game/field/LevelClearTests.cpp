// The level's life around the ticks: the ground test of the win, the retry rewinding the attempt,
// the clearing of a won level keeping the bar's bonuses and the relics, the profile's super bonus
// counters written from the kept bonuses and read back by the next level, and the hint records.
#include "HudFixture.h"

using namespace BoardTest;

namespace
{

class LevelClear : public HudBoard
{
public:
    std::vector<SSpriteSpec> Sprites() const override
    {
        std::vector<SSpriteSpec> specs = HudBoard::Sprites();
        specs.push_back({"sbonus1_a", 1, 20, 16});
        specs.push_back({"sbonus2_a", 1, 20, 16});
        return specs;
    }
    void SetUp() override
    {
        HudBoard::SetUp();
        m_Application.m_pProfiles = &m_Profiles;
        m_pProfile = static_cast<CPlayerProfile*>(m_Profiles.CreateProfile());
        m_Profiles.AddProfile(m_pProfile);
        m_Profiles.SetCurrentProfile(m_pProfile);
    }
    void TearDown() override
    {
        m_Application.m_pProfiles = nullptr;
        HudBoard::TearDown();
    }
    // A bonus of the kind on its way to the bar (not arrived).
    ref_ptr<CCollectedBonus> Flying(int kind)
    {
        ref_ptr<CFieldItem> item = new CFieldItem(kind, m_pState.get(), m_pFigures.Get());
        ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(m_Settings, m_pState.get(), item.Get(), nullptr, 300, 10,
                                                             330, 30);
        m_pState->collectedBonuses.push_back(bonus);
        return bonus;
    }
    ref_ptr<CCollectedRelic> Relic(bool arrived)
    {
        ref_ptr<CCollectedRelic> relic =
            new CCollectedRelic(m_Settings, m_pState.get(), Sprite("relic"), nullptr, 0, 0.0f, 0.0f, 10.0f, 10.0f);
        relic->m_bArrived = arrived;
        return relic;
    }

    CFieldProfiles m_Profiles;
    CPlayerProfile* m_pProfile = nullptr;
};

TEST_F(LevelClear, AWonLevelHoldingTwoBombsGivesTheProfileAndTheNextLevelTwoBombs)
{
    CGameState& state = *m_pState;
    Board({"rb", "br"});
    // The player kept a bomb counter of 5 from earlier levels and has two bombs now, one still
    // flying to the bar, beside an ordinary bonus and a lightning used up before.
    m_pProfile->SetSuperBonus(0, 5);
    m_pProfile->SetSuperBonus(1, 1);
    ref_ptr<CCollectedBonus> bomb1 = Flying(2043);
    bomb1->Finish();
    ref_ptr<CCollectedBonus> bomb2 = Flying(2043);
    ref_ptr<CCollectedBonus> plain = Flying(2000);
    state.assembledRelics.push_back(Relic(true));
    state.pendingRelics.push_back(Relic(false));
    state.walkers.emplace_back(&state);
    m_Screen.m_bAcceptInput = false;

    state.ClearLevel();
    EXPECT_EQ(state.fieldWidth, 0);
    EXPECT_EQ(state.fieldHeight, 0);
    EXPECT_FALSE(state.GetItem(CCell(0, 0)));
    EXPECT_FALSE(state.GetStaticItem(CCell(1, 1)));
    EXPECT_TRUE(state.walkers.empty());
    EXPECT_TRUE(state.pendingRelics.empty());
    EXPECT_EQ(state.assembledRelics.size(), 1u);
    ASSERT_EQ(state.collectedBonuses.size(), 3u);
    for (const ref_ptr<CCollectedBonus>& bonus : state.collectedBonuses)
    {
        EXPECT_TRUE(bonus->m_bDone);
        EXPECT_FALSE(bonus->m_bFlying);
    }
    EXPECT_TRUE(m_Screen.m_bAcceptInput);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"stop byr", "stop girl_water", "stop bonus_fly_akcent"}));

    state.SaveCountersToProfile();
    EXPECT_EQ(m_pProfile->GetSuperBonus(0), 2);
    // Counters without a kept bonus are written as 0: the lightning was used.
    EXPECT_EQ(m_pProfile->GetSuperBonus(1), 0);

    // The next level's record reads the counters back.
    std::vector<int> counts;
    for (int k = 0; k < CPlayerProfile::SUPER_BONUS_KINDS; ++k)
        counts.push_back(m_pProfile->GetSuperBonus(k));
    CGameState next(&m_Screen, &m_Application, m_pFigures.Get(), m_pFigures.Get(), m_pFigures.Get(), 0, &m_Settings);
    next.gamePlace = state.gamePlace;
    next.CreateSuperBonuses(counts);
    ASSERT_EQ(next.collectedBonuses.size(), 2u);
    Engine::Geometry::CRect button;
    next.GetBonusButtonRect(button, 8, false);
    for (const ref_ptr<CCollectedBonus>& bonus : next.collectedBonuses)
    {
        EXPECT_EQ(bonus->m_pItem->m_nKind, 2043);
        EXPECT_EQ(bonus->m_pItem->m_pSprite, Sprite("sbonus1_a"));
        EXPECT_TRUE(bonus->m_bDone);
        EXPECT_EQ(bonus->m_pItem->m_fPosX, static_cast<float>(button.left));
        EXPECT_EQ(bonus->m_pItem->m_fPosY, static_cast<float>(button.top));
    }
    next.SaveCountersToProfile();
    EXPECT_EQ(m_pProfile->GetSuperBonus(0), 2);
    next.gamePlace.Reset();
}

TEST_F(LevelClear, CountersAndHintsNeedACurrentProfile)
{
    m_Profiles.SetCurrentProfile(nullptr);
    EXPECT_THROW(m_pState->SaveCountersToProfile(), Engine::CException);
    EXPECT_THROW(m_pState->SaveHintsToProfile(), Engine::CException);
}

TEST_F(LevelClear, HintRecordsGoToTheProfileByTheirIds)
{
    CGameState& state = *m_pState;
    state.hintSlots[1].shown = true;
    state.hintSlots[1].time = 12.5;
    state.hintSlots[63].shown = true;
    state.hintSlots[63].time = 3.0;
    m_pProfile->m_HintShown[2] = true;
    state.SaveHintsToProfile();
    for (int h = 0; h < CGameState::HINT_SLOTS; ++h)
    {
        EXPECT_EQ(m_pProfile->m_HintShown[h], h == 1 || h == 63) << h;
        EXPECT_EQ(m_pProfile->m_HintTimes[h], h == 1 ? 12.5 : h == 63 ? 3.0 : 0.0) << h;
    }
}

TEST_F(LevelClear, ARetryRewindsTheAttempt)
{
    struct
    {
        bool pendingRelic;
        size_t assembled;
        size_t assembledAfter;
    } cases[] = {
        // The relic that flew in the failed attempt goes back.
        {false, 2, 1},
        // With a relic still waiting, none flew in this attempt.
        {true, 2, 2},
        {false, 0, 0},
    };
    for (const auto& c : cases)
    {
        CGameState& state = *m_pState;
        state.assembledRelics.clear();
        state.pendingRelics.clear();
        for (size_t i = 0; i < c.assembled; ++i)
            state.assembledRelics.push_back(Relic(true));
        if (c.pendingRelic)
            state.pendingRelics.push_back(Relic(false));
        state.relicCountAtStart = 3;
        state.relicCount = 4;
        state.extraTimeCount = 1;
        state.AllocateSlotNumber();
        state.AllocateSlotNumber();
        state.hintSlotsAtStart[5].shown = false;
        state.hintSlots[5].shown = true;
        state.hintSlots[5].time = 7.0;
        state.hintSlotsAtStart[6].shown = true;
        state.hintSlots[6].shown = true;

        state.PrepareRetry();
        EXPECT_EQ(state.assembledRelics.size(), c.assembledAfter);
        EXPECT_EQ(state.relicCount, 3);
        EXPECT_EQ(state.extraTimeCount, 2);
        EXPECT_TRUE(state.usedToolBarSlots.empty());
        EXPECT_TRUE(state.freeToolBarSlots.empty());
        EXPECT_FALSE(state.hintSlots[5].shown);
        EXPECT_EQ(state.hintSlots[5].time, 0.0);
        EXPECT_TRUE(state.hintSlots[6].shown);
        EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"stop byr", "stop girl_water", "stop bonus_fly_akcent"}));
    }
}

TEST_F(LevelClear, TheGroundCountsAsClearedByTheCellsInsideTheField)
{
    Board({"rb", "br", "rr"});
    CGameState& state = *m_pState;
    EXPECT_TRUE(state.AreStaticItemsCleared());
    // A cell beyond the field keeps its ground.
    ref_ptr<CFieldStaticItem> outside = new CFieldStaticItem(&state, m_pFigures.Get(), nullptr, nullptr);
    outside->m_nClearCount = 2;
    state.SetStaticItem(2, 0, outside.Get());
    state.SetStaticItem(0, 3, outside.Get());
    EXPECT_TRUE(state.AreStaticItemsCleared());
    Ground(1, 2).m_nClearCount = 1;
    EXPECT_FALSE(state.AreStaticItemsCleared());
}

} // namespace
