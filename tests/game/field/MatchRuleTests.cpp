// Runs of matching items and their resolution on small boards: which items match, the score of
// runs of three, four and five, L and T shapes, ground layers, encased items and statue cells;
// the conversion search, the move hint and the areas left without a possible move.
#include "MatchFixture.h"

#include <functional>
#include <set>
#include <tuple>

using namespace BoardTest;

namespace
{

class MatchRules : public MatchFixture
{
public:
    // Resolves the matches of the current runs as the game update does after a swap.
    bool Resolve()
    {
        m_pState->FindRuns(-1);
        bool found = false;
        m_pState->ResolveMatches(m_pRoot.Get(), false, found, m_dTime);
        return found;
    }

    // Every cell into one area.
    void SetArea(int area)
    {
        for (int y = 0; y < m_pState->fieldHeight; ++y)
            for (int x = 0; x < m_pState->fieldWidth; ++x)
                Ground(x, y).m_nArea = area;
    }

    int FlyingScoreSum() const
    {
        int sum = 0;
        for (const ref_ptr<CFlyingScore>& score : m_pState->flyingScores)
            sum += score->m_nScore;
        return sum;
    }
};

// A 7 x 7 board without runs and without a possible move: neighbours in a row differ by one
// kind, in a column by two (of five), so no three cells of a line can be made equal by one swap.
std::vector<std::string> StuckRows()
{
    std::vector<std::string> rows;
    for (int y = 0; y < 7; ++y)
    {
        std::string row;
        for (int x = 0; x < 7; ++x)
            row += char('0' + (x + 2 * y) % 5);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_F(MatchRules, RunsMatchAndScoreByTheLongerRun)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> rows;
        std::function<void(MatchRules&)> change;
        bool runs;
        std::vector<std::string> matched;
        int score;
    } cases[] = {
        {"three in a row", {"000", "121"}, nullptr, true, {"xxx", "..."}, 9},
        {"four in a row", {"0000", "1212"}, nullptr, true, {"xxxx", "...."}, 20},
        {"five in a row", {"00000", "12121"}, nullptr, true, {"xxxxx", "....."}, 35},
        {"three in a column", {"01", "02", "01"}, nullptr, true, {"x.", "x.", "x."}, 9},
        {"L shape", {"012", "021", "000"}, nullptr, true, {"x..", "x..", "xxx"}, 15},
        {"T shape", {"0000", "1202", "2101"}, nullptr, true, {"xxxx", "..x.", "..x."}, 26},
        {"no run", {"010", "101"}, nullptr, false, {"...", "..."}, 0},
        {"ground layer under one item", {"000", "121"},
         [](MatchRules& t) { t.Ground(1, 0).m_nClearCount = 2; }, true, {"xxx", "..."}, 11},
        {"joker between equal figures", {"0J0", "121"}, nullptr, true, {"xxx", "..."}, 9},
        {"joker at the end", {"00J", "121"}, nullptr, true, {"xxx", "..."}, 9},
        {"joker between different figures", {"0J1", "121"}, nullptr, true, {"...", "..."}, 0},
        {"run split by areas", {"000", "121"},
         [](MatchRules& t) { t.Ground(2, 0).m_nArea = 1; }, true, {"xxx", "..."}, 9},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Field(c.rows);
        if (c.change)
            c.change(*this);
        CGameState& state = *m_pState;
        EXPECT_EQ(state.FindRuns(-1), c.runs) << c.name;
        EXPECT_EQ(Matched(), c.matched) << c.name;
        const bool anyMatched = c.score > 0;
        EXPECT_EQ(Resolve(), anyMatched) << c.name;
        EXPECT_EQ(m_Sounds.Take(), anyMatched ? std::vector<std::string>{"play match"} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(state.score, c.score) << c.name;
        EXPECT_EQ(FlyingScoreSum(), c.score) << c.name;
        // Every matched item left its cell for the removal list, stamped with its cell.
        for (int y = 0; y < state.fieldHeight; ++y)
        {
            for (int x = 0; x < state.fieldWidth; ++x)
                EXPECT_EQ(IsLive(state.GetItem(CCell(x, y))), c.matched[size_t(y)][size_t(x)] != 'x') << c.name;
        }
        for (const ref_ptr<CFieldItem>& item : state.destroyingItems)
        {
            EXPECT_TRUE(item->m_bRemoved) << c.name;
            EXPECT_EQ(c.matched[size_t(item->m_nLastCellY)][size_t(item->m_nLastCellX)], 'x') << c.name;
        }
    }
}

TEST_F(MatchRules, RunsInsideAnAreaIgnoreItemsOutsideIt)
{
    Field({"000", "121"});
    SetArea(0);
    Ground(2, 0).m_nArea = 1;
    CGameState& state = *m_pState;
    EXPECT_FALSE(state.FindRuns(0));
    EXPECT_EQ(Item(1, 0).m_nRunH, 2);
    for (int x = 0; x < 2; ++x)
        Ground(x, 0).m_nArea = 1;
    EXPECT_TRUE(state.FindRuns(1));
}

TEST_F(MatchRules, GroundLayerWearsAndScoresTwoMore)
{
    Field({"000", "121"});
    Ground(0, 0).m_nClearCount = 1;
    EXPECT_TRUE(Resolve());
    EXPECT_EQ(Ground(0, 0).m_nClearCount, 0);
    EXPECT_EQ(m_pState->score, 5 + 3 + 3);
}

TEST_F(MatchRules, EncasedItemLosesALayerPerMatchThenGoesFree)
{
    Field({"000", "121"});
    CFieldItem& encased = Item(1, 0);
    encased.m_bEncased = true;
    encased.m_nGFrame = 2;
    Ground(1, 0).m_nClearCount = 3;
    CGameState& state = *m_pState;

    // First match: the two plain items leave, the encased one loses a layer and stays; its
    // ground does not wear while it is encased.
    Resolve();
    EXPECT_TRUE(IsLive(state.GetItem(CCell(1, 0))));
    EXPECT_EQ(encased.m_nGFrame, 1);
    EXPECT_TRUE(encased.m_bEncased);
    EXPECT_EQ(Ground(1, 0).m_nClearCount, 3);
    EXPECT_FALSE(state.matchCheckPending);
    EXPECT_EQ(state.score, 9);

    // The last layer: the item goes free in its cell as an ordinary item.
    SetUp();
    Field({"000", "121"});
    ref_ptr<CFieldItem> last = m_pState->GetItem(CCell(1, 0));
    m_Sounds.Take();
    last->m_bEncased = true;
    last->m_nGFrame = 1;
    EXPECT_TRUE(Resolve());
    EXPECT_EQ(m_pState->GetItem(CCell(1, 0)), last);
    EXPECT_FALSE(last->m_bEncased);
    EXPECT_TRUE(last->m_bUnlocked);
    EXPECT_FALSE(last->m_bRemoved);
    EXPECT_TRUE(m_pState->matchCheckPending);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play match_unlock", "play match"}));
}

TEST_F(MatchRules, MatchSoundsOnlyWhenAMatchedItemIsOnTheScreen)
{
    struct SCase
    {
        float scrollX;
        bool heard;
    } cases[] = {{0.0f, true}, {-140.0f, true}, {-141.0f, false}, {820.0f, true}, {821.0f, false}};
    for (const SCase& c : cases)
    {
        SetUp();
        // Centres at x = 20, 60, 100 plus the scroll: heard while one lies within a cell of the
        // 800-pixel screen.
        Field({"000", "121"});
        m_pState->scrollOffset.x = c.scrollX;
        m_Sounds.Take();
        EXPECT_TRUE(Resolve()) << c.scrollX;
        EXPECT_EQ(!m_Sounds.Take().empty(), c.heard) << c.scrollX;
        EXPECT_EQ(m_pState->score, 9) << c.scrollX;
    }
}

TEST_F(MatchRules, EncasedItemOnAStatueLeavesWithItsCell)
{
    Field({"121", "000", "212"});
    CFieldItem& encased = Item(2, 1);
    encased.m_bEncased = true;
    encased.m_nGFrame = 1;
    Ground(2, 1).m_nStatueDX = 2;
    Ground(2, 1).m_nStatueDY = -1;
    CGameState& state = *m_pState;
    EXPECT_TRUE(Resolve());
    EXPECT_FALSE(IsLive(state.GetItem(CCell(2, 1))));
    EXPECT_TRUE(Ground(2, 1).m_bHole);
    ASSERT_EQ(state.destroyingItems.size(), 3u);
    // The statue's item carries its own cell, not (0, 0), to the destruction step.
    const CFieldItem& removed = *state.destroyingItems.back();
    EXPECT_EQ(removed.m_nLastCellX, 2);
    EXPECT_EQ(removed.m_nLastCellY, 1);
}

TEST_F(MatchRules, ResolutionWaitsForFallingColumnsUnlessACheckIsPending)
{
    Field({"000", "121"});
    CGameState& state = *m_pState;
    state.FindRuns(-1);
    state.fallingColumns.push_back(new CFallingColumn());
    bool found = false;
    state.ResolveMatches(m_pRoot.Get(), false, found, 0.0);
    EXPECT_FALSE(found);
    EXPECT_EQ(state.score, 0);
    // Held by the destroy step: only a pending check runs, with a fresh run search.
    state.fallingColumns.clear();
    state.ResolveMatches(m_pRoot.Get(), true, found, 0.0);
    EXPECT_FALSE(found);
    state.matchCheckPending = true;
    state.ResolveMatches(m_pRoot.Get(), true, found, 0.0);
    EXPECT_TRUE(found);
    EXPECT_FALSE(state.matchCheckPending);
}

TEST_F(MatchRules, ConversionsAreStrictFirstAndRelaxedOnlyWithoutStrictOnes)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"pair and odd last", {"001"}, {{2, 0, 0, 0, 0, 1}}},
        {"pair around the odd cell", {"010"}, {{1, 0, 0, 0, 0, 1}}},
        {"pair and odd first", {"100"}, {{0, 0, 0, 0, 0, 1}}},
        {"vertical pair", {"1", "1", "0"}, {{0, 2, 0, 0, 1, 1}}},
        {"no pair: relaxed", {"012"}, {{0, 0, 2, 0, 1, 2}}},
        {"odd cell of kind 1000", {"00S"}, {}},
        {"odd cell a hole", {"00#"}, {}},
        {"bonus pair", {"BB0"}, {{2, 0, 0, 0, 2000, 1}}},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Field(c.rows);
        std::vector<CConversion> list;
        EXPECT_EQ(m_pState->FindConversions(list, -1), int(c.expected.size())) << c.name;
        std::vector<std::vector<int>> got;
        for (const CConversion& r : list)
            got.push_back({r.m_nX1, r.m_nY1, r.m_nX2, r.m_nY2, r.m_nKind, r.m_nCells});
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // A list that already holds a record still gets the strict candidates appended, and then no
    // relaxed ones.
    const CConversion earlier{9, 9, 0, 0, 3, 1};
    for (const SCase& c : {cases[0], cases[4]})
    {
        SetUp();
        Field(c.rows);
        std::vector<CConversion> list = {earlier};
        const bool strict = c.expected[0][5] == 1;
        EXPECT_EQ(m_pState->FindConversions(list, -1), strict ? 2 : 1) << c.name;
        std::vector<std::vector<int>> got;
        for (const CConversion& r : list)
            got.push_back({r.m_nX1, r.m_nY1, r.m_nX2, r.m_nY2, r.m_nKind, r.m_nCells});
        std::vector<std::vector<int>> expected = {{9, 9, 0, 0, 3, 1}};
        if (strict)
            expected.push_back(c.expected[0]);
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST_F(MatchRules, MoveHintShimmersTheFirstMoveAndSkipsPiecesOfKind1000)
{
    CGameState& state = *m_pState;
    // Two moves: (1, 1) up and (1, 0) down; the first found is (1, 1) moving up, and the hint
    // names the upper of its two cells.
    Field({"101", "010", "343"});
    CCell out(-7, -7);
    EXPECT_TRUE(state.ShowMoveHint(out));
    EXPECT_EQ(out, CCell(1, 0));
    const std::vector<std::string> shimmer = {".x.", ".x.", "..."};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Item(x, y).m_bShimmer, shimmer[size_t(y)][size_t(x)] == 'x') << x << "," << y;

    // The only move takes a piece of kind 1000: found, but nothing shimmers and the cell stays.
    Field({"0S0", "101"});
    Item(0, 0).m_bShimmer = true;
    out = CCell(-7, -7);
    EXPECT_TRUE(state.ShowMoveHint(out));
    EXPECT_EQ(out, CCell(-7, -7));
    EXPECT_FALSE(Item(0, 0).m_bShimmer);

    Field({"010", "232"});
    EXPECT_FALSE(state.ShowMoveHint(out));
}

TEST_F(MatchRules, StuckAreaIsConvertedUntilARunMatches)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u})
    {
        SetUp();
        Engine::CRandom::GetInstance().Seed(seed);
        Field(StuckRows());
        SetArea(0);
        ASSERT_FALSE(m_pState->AreaHasMove(true, 0));
        ASSERT_FALSE(m_pState->FindRuns(0));
        ASSERT_EQ(m_pState->GetVisibleAreas(), std::vector<int>{0});
        EXPECT_TRUE(m_pState->ResolveStuckAreas()) << seed;
        EXPECT_TRUE(m_pState->FindMatchedRuns(0)) << seed;
        EXPECT_FALSE(m_pState->noMoves) << seed;
    }
}

TEST_F(MatchRules, StuckAreaWithAJokerRunThatMatchesNothingIsStillConverted)
{
    // Encased items never swap but still form runs; the joker in the middle joins a run of three
    // across and one down, whose triples do not match. The area has no move and no match.
    Field(StuckRows());
    SetArea(0);
    ref_ptr<CFieldItem> joker = new CFieldItem(ITEM_JOKER, m_pState.get(), m_pFigures.Get());
    m_pState->SetItem(3, 3, joker.Get());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            Item(x, y).m_bEncased = true;
    CGameState& state = *m_pState;
    ASSERT_FALSE(state.AreaHasMove(true, 0));
    ASSERT_TRUE(state.FindRuns(0));
    ASSERT_FALSE(state.FindMatchedRuns(0));
    EXPECT_TRUE(state.ResolveStuckAreas());
    EXPECT_TRUE(state.FindMatchedRuns(0));
    EXPECT_FALSE(state.noMoves);
}

TEST_F(MatchRules, StuckAreaWithoutCandidatesIsLost)
{
    std::vector<std::string> rows(7, std::string(7, 'S'));
    Field(rows);
    SetArea(0);
    CGameState& state = *m_pState;
    EXPECT_FALSE(state.ResolveStuckAreas());
    EXPECT_TRUE(state.noMoves);
}

TEST_F(MatchRules, VisibleAreasLeaveABorderOfThreeCells)
{
    Field(StuckRows());
    CGameState& state = *m_pState;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            Ground(x, y).m_nArea = x == 2 ? 4 : -1;
    Ground(3, 3).m_nArea = 6;
    Ground(4, 4).m_nArea = 5;
    EXPECT_EQ(state.GetVisibleAreas(), (std::vector<int>{5, 6}));
    Ground(3, 3).m_nArea = -1;
    Ground(4, 4).m_nArea = -1;
    EXPECT_TRUE(state.GetVisibleAreas().empty());
}

TEST_F(MatchRules, MoveSearchFindsExactlyTheSwapsThatMakeALine)
{
    // Random boards of three kinds against a plain simulation: a mover's item, put into its
    // neighbour's cell, makes a line of three with two other items of its kind that does not pass
    // through the mover's own cell.
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        SetUp();
        Engine::CRandom random(seed);
        std::vector<std::string> rows(6, std::string(7, '0'));
        for (std::string& row : rows)
            for (char& c : row)
                c = char('0' + random.Next() % 3);
        Field(rows);
        const int w = 7, h = 6;
        auto kind = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? -1 : rows[size_t(y)][size_t(x)] - '0'; };
        std::set<std::tuple<int, int, int>> expected;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                for (int dir = 0; dir < 4; ++dir)
                {
                    const Engine::Geometry::CPoint step = GetDirectionOffset(dir);
                    const int tx = x + step.x, ty = y + step.y;
                    if (kind(tx, ty) < 0)
                        continue;
                    const int k = kind(x, y);
                    for (int axis = 0; axis < 2; ++axis)
                    {
                        const int ax = axis == 0 ? 1 : 0, ay = 1 - ax;
                        for (int start = -2; start <= 0; ++start)
                        {
                            bool line = true;
                            for (int i = start; i < start + 3; ++i)
                            {
                                const int cx = tx + i * ax, cy = ty + i * ay;
                                if (cx == x && cy == y)
                                    line = false;
                                else if (i != 0 && kind(cx, cy) != k)
                                    line = false;
                            }
                            if (line)
                                expected.insert({x, y, dir});
                        }
                    }
                }
            }
        }
        std::vector<CMoveRecord> moves;
        m_pState->FindPossibleMoves(moves, false, false, -1);
        std::set<std::tuple<int, int, int>> found;
        for (const CMoveRecord& move : moves)
            found.insert({move.x, move.y, move.m_nDir});
        EXPECT_EQ(found, expected) << seed;
        EXPECT_EQ(m_pState->FindPossibleMoves(moves, true, false, -1), !expected.empty()) << seed;
    }
}

TEST_F(MatchRules, TheScoresOfAPassRiseByTheSettingsReadForThatPass)
{
    // Each pass takes the settings as they are then: a change between two passes is seen by the
    // second one's scores and not by the first one's.
    const struct
    {
        float time;
        float distance;
    } passes[] = {{1.0f, 90.0f}, {4.0f, 20.0f}};
    std::vector<ref_ptr<CFlyingScore>> scores[2];
    float startY[2] = {};
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Settings.m_Floats[Engine::CString("score_fly_time")] = passes[pass].time;
        m_Settings.m_Floats[Engine::CString("score_fly_distance")] = passes[pass].distance;
        Field({"000", "121"});
        // The first pass's falls would hold the second one back.
        m_pState->fallingColumns.clear();
        m_pState->flyingScores.clear();
        ASSERT_TRUE(Resolve());
        scores[pass] = m_pState->flyingScores;
        ASSERT_EQ(scores[pass].size(), 3u);
        startY[pass] = scores[pass][0]->m_fY;
    }
    // Half of the first pass's time: that pass half way up, the second an eighth.
    Advance(0.5);
    for (int pass = 0; pass < 2; ++pass)
    {
        const float part = 0.5f / passes[pass].time;
        for (const ref_ptr<CFlyingScore>& score : scores[pass])
        {
            score->Update();
            EXPECT_FLOAT_EQ(score->m_fY, startY[pass] - passes[pass].distance * part) << pass;
            EXPECT_FALSE(score->IsDone()) << pass;
        }
    }
    Advance(0.6);
    for (const ref_ptr<CFlyingScore>& score : scores[0])
    {
        score->Update();
        EXPECT_FLOAT_EQ(score->m_fY, startY[0] - passes[0].distance);
        EXPECT_TRUE(score->IsDone());
    }
    for (const ref_ptr<CFlyingScore>& score : scores[1])
    {
        score->Update();
        EXPECT_FALSE(score->IsDone());
    }
}
