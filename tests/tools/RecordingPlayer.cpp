#include "tests/tools/RecordingPlayer.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace RecordingPlay
{

namespace
{

// The kind a cell's item runs by, or -1 when it takes part in no run a swap could make.
int RunKind(const CGameState& state, const CCell& cell)
{
    Engine::ref_ptr<CFieldItem> item = state.GetItem(cell);
    if (!IsLive(item) || item->m_bRemoved || item->m_bOnEarth || item->m_bInSwap ||
        (item->m_nKind >= ITEM_SPECIAL_FIRST && !item->IsBonus()) || CFieldItem::IsWildcard(item->m_nKind))
        return -1;
    return item->m_nKind;
}

bool InRect(const Engine::Geometry::CRect& rect, const CCell& cell)
{
    return cell.x >= rect.left && cell.x < rect.right && cell.y >= rect.top && cell.y < rect.bottom;
}

// How many swaps ahead the player looks for a run the walker waits for when no swap makes or sets
// one up.
constexpr int LOOK_AHEAD = 3;

// The tool kind a tool slot makes: slot q gives kind 46 + q and is filled by bonus kind 2000 + q.
constexpr int TOOL_SLOT_FIRST_KIND = TOOL_MACHETE;

bool HasTool(const CGameState& state, int kind)
{
    return std::any_of(state.collectedTools.begin(), state.collectedTools.end(),
                       [kind](const Engine::ref_ptr<CCollectedTool>& tool)
                       { return IsLive(tool) && tool->m_nKind == kind && !tool->m_bSpent; });
}

// The item a click may hit with a super bonus: a figure at rest.
bool IsPlainFigure(const CGameState& state, const CCell& cell)
{
    Engine::ref_ptr<CFieldItem> item = state.GetItem(cell);
    Engine::ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    return IsLive(item) && CFieldItem::IsFigureKind(item->m_nKind) && !item->m_bRemoved && !item->m_bEncased &&
           !item->m_bOnEarth && !item->m_bInSwap && ground &&
           !(ground->m_bFire || ground->m_bWeb || ground->m_bRock || ground->m_bLattice || ground->m_bStone);
}

bool HasLocks(const CGameState& state, const CCell& cell)
{
    Engine::ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    return ground && ground->m_nClearCount > 0;
}

Engine::Geometry::CVector2 Centre(const Engine::Geometry::CRectF& rect)
{
    return Engine::Geometry::CVector2((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
}

// The part of the screen where the field shows: between the heads-up display's top bar and the
// bottom bar, both drawn over it (the pictures "top_menu_bg" and "bottom_menu" of the play
// screen's layout, place/game.txt).
constexpr float TOP_BAR_HEIGHT = 64.0f;
constexpr float BOTTOM_BAR_HEIGHT = 64.0f;

// The cell can be seen and clicked: its centre lies on the screen where the field shows, and no
// dialog covers it. The view's range takes a cell with a single pixel on the screen.
bool IsReachable(const CGameState& state, const CCell& cell)
{
    const Engine::Geometry::CVector2 centre = Centre(state.GetStaticItemRectAt(cell));
    return centre.x >= 0.0f && centre.x < CGameState::SCREEN_WIDTH && centre.y >= TOP_BAR_HEIGHT &&
           centre.y < CGameState::SCREEN_HEIGHT - BOTTOM_BAR_HEIGHT && !state.IsDialogAt(centre.x, centre.y);
}

// The cell test, of a cell the player can click: the field's search of the visible cells for the
// nearest one (CGameState::FindNearestVisibleCell) takes only those.
template <CCellPredicate CELL_TEST> bool IsReachableCell(const CGameState& state, const CCell& cell, int extra)
{
    return CELL_TEST(state, cell, extra) && IsReachable(state, cell);
}

// The test of the cells a tool kind the player clicks works on: the tools found on the way, which
// nothing else chooses. The slots' tools are left to the walker's wait, which chooses them for
// her obstacle (a machete clicked onto grass off her way stays at work for good).
CCellPredicate TargetTest(int kind)
{
    switch (kind)
    {
    case TOOL_PLAIN: return &IsReachableCell<&CGameState::IsStoneCell>;
    case TOOL_MATCH_STICK: return &IsReachableCell<&CGameState::IsDynamiteCell>;
    default: return nullptr;
    }
}

// The item kinds whose runs fill the slots of the tools the walkers wait for and do not have.
std::set<int> WantedBonusKinds(const CGameState& state)
{
    std::set<int> kinds;
    for (const CWalker& walker : state.walkers)
        for (const SWalkerWait& wait : WALKER_WAITS)
        {
            if (!(walker.*wait.m_pFlag))
                continue;
            int kind = wait.m_nKind;
            const size_t next = size_t(walker.m_nCurrentStep + 1);
            if (kind == TOOL_BRIDGE && next < walker.m_Steps.size())
            {
                Engine::ref_ptr<CFieldStaticItem> ground =
                    state.GetStaticItem(CCell(walker.m_Steps[next].m_nX, walker.m_Steps[next].m_nY));
                if (ground && ground->m_Way[0].m_bStairs)
                    kind = TOOL_STAIRS;
            }
            if (!HasTool(state, kind))
                kinds.insert(ITEM_BONUS_FIRST + kind - TOOL_SLOT_FIRST_KIND);
        }
    return kinds;
}

} // namespace

SWishes CurrentWishes(const CGameState& state)
{
    SWishes wishes;
    wishes.m_bPreferLocks = state.levelDesc && state.levelDesc->m_bNeedClear;
    // The walker stops before ground: the next cells of her way that still have it. One who waits
    // at an obstacle for its tool stops there, not at the ground beyond it.
    constexpr size_t WAY_AHEAD = 6;
    for (const CWalker& walker : state.walkers)
    {
        const bool waitsForTool = std::any_of(std::begin(WALKER_WAITS), std::end(WALKER_WAITS),
                                              [&](const SWalkerWait& wait) { return walker.*wait.m_pFlag; });
        for (size_t k = size_t(walker.m_nCurrentStep + 1);
             k < walker.m_Steps.size() && k <= size_t(walker.m_nCurrentStep) + WAY_AHEAD; ++k)
        {
            const CCell cell(walker.m_Steps[k].m_nX, walker.m_Steps[k].m_nY);
            if (!HasLocks(state, cell))
                continue;
            wishes.m_Urgent.insert({cell.x, cell.y});
            if (wishes.m_Hold.x < 0 && !waitsForTool)
                wishes.m_Hold = cell;
        }
    }
    const Engine::Geometry::CRect view = state.GetVisibleCells();
    // A level that needs its ground cleared holds on the ground left once the way is clear: the
    // lowest such cell the view shows.
    if (wishes.m_bPreferLocks && wishes.m_Hold.x < 0)
    {
        for (int y = view.top; y < view.bottom; ++y)
            for (int x = view.left; x < view.right; ++x)
                if (HasLocks(state, CCell(x, y)) && IsReachable(state, CCell(x, y)))
                    wishes.m_Hold = CCell(x, y);
    }
    wishes.m_WantedKinds = WantedBonusKinds(state);
    // A player who has read the glass cube's tip breaks the cubes she sees when nothing more
    // pressing is to be done.
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x)
            if (CGameState::IsGlassCubeCell(state, CCell(x, y), 0))
                wishes.m_Glass.insert({x, y});
    return wishes;
}

namespace
{

// The field as the move search reads it: the kinds that run, the cells with ground left, and every
// exchange the field takes between two neighbours the player can click (the field's own move
// search leaves out the bonuses, whose runs fill the tool slots).
struct SBoard
{
    explicit SBoard(const CGameState& state) : m_Kinds(state.fieldWidth, state.fieldHeight)
    {
        for (int y = 0; y < state.fieldHeight; ++y)
            for (int x = 0; x < state.fieldWidth; ++x)
            {
                m_Kinds[CCell(x, y)] = RunKind(state, CCell(x, y));
                if (HasLocks(state, CCell(x, y)))
                    m_Locks.insert({x, y});
            }
        const Engine::Geometry::CRect view = state.GetVisibleCells();
        for (int y = view.top; y < view.bottom; ++y)
            for (int x = view.left; x < view.right; ++x)
                for (const CCell& other : {CCell(x + 1, y), CCell(x, y + 1)})
                    if (InRect(view, other) && state.IsSwapPartner(CCell(x, y), other) &&
                        IsReachable(state, CCell(x, y)) && IsReachable(state, other))
                        m_Exchanges.emplace_back(CCell(x, y), other);
    }

    Tests::CKindBoard m_Kinds;
    Tests::CBoardCells m_Locks;
    Tests::CExchanges m_Exchanges;
};

} // namespace

bool FindSwap(const CGameState& state, const SWishes& wishes, SSwap& swap)
{
    const SBoard board(state);
    const std::vector<SSwap> ranked = Tests::RankSwaps(board.m_Kinds, board.m_Exchanges, board.m_Locks, wishes);
    if (ranked.empty())
        return false;
    swap = ranked.front();
    // No swap makes or sets up the run the walker waits for: a person looks further ahead, and
    // starts the shortest sequence of swaps over the items known that gets there.
    const bool sought = wishes.m_Hold.x >= 0 || !wishes.m_WantedKinds.empty();
    if (!sought || swap.m_nWanted > 0 || swap.m_bHold || swap.m_bSetsUpWanted || swap.m_bSetsUpHold)
        return true;
    const Tests::CExchanges sequence = Tests::SearchSequence(board.m_Kinds, board.m_Exchanges, wishes, LOOK_AHEAD);
    if (sequence.empty())
        return true;
    for (const SSwap& candidate : ranked)
        if (candidate.m_From == sequence.front().first && candidate.m_To == sequence.front().second)
            swap = candidate;
    return true;
}

std::string SearchWayOn(const CGameState& state, int depth)
{
    const SWishes wishes = CurrentWishes(state);
    if (wishes.m_Hold.x < 0 && wishes.m_WantedKinds.empty())
        return "nothing to reach\n";
    const SBoard board(state);
    const Tests::CExchanges sequence = Tests::SearchSequence(board.m_Kinds, board.m_Exchanges, wishes, depth);
    std::ostringstream text;
    if (sequence.empty())
        text << "no sequence of up to " << depth << " swaps over the items known reaches ";
    else
        text << sequence.size() << " swaps reach ";
    text << (wishes.m_WantedKinds.empty() ? "the holding ground" : "a run of a wanted kind");
    for (const auto& [from, to] : sequence)
        text << " " << from.x << "," << from.y << "-" << to.x << "," << to.y;
    text << "\n";
    return text.str();
}

std::string DescribeField(const CGameState& state)
{
    std::ostringstream text;
    for (const CWalker& walker : state.walkers)
    {
        text << "walker step " << walker.m_nCurrentStep << " of " << walker.m_Steps.size();
        if (size_t(walker.m_nCurrentStep) < walker.m_Steps.size())
            text << " at " << walker.m_Steps[size_t(walker.m_nCurrentStep)].m_nX << ","
                 << walker.m_Steps[size_t(walker.m_nCurrentStep)].m_nY;
        const size_t next = size_t(walker.m_nCurrentStep + 1);
        if (next < walker.m_Steps.size())
        {
            const CCell cell(walker.m_Steps[next].m_nX, walker.m_Steps[next].m_nY);
            Engine::ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
            text << " next " << cell.x << "," << cell.y;
            if (ground)
                text << " ground " << ground->m_nClearCount << " stone " << ground->m_bStone << " door "
                     << state.IsDoorClosed(cell);
        }
        if (next < walker.m_Steps.size())
        {
            // The items around her next cell: kinds that run ('-' for none), '#' under a dialog.
            const CCell cell(walker.m_Steps[next].m_nX, walker.m_Steps[next].m_nY);
            text << "\n  around " << cell.x << "," << cell.y << ":";
            for (int y = cell.y - 3; y <= cell.y + 3; ++y)
            {
                text << "\n  ";
                for (int x = cell.x - 3; x <= cell.x + 3; ++x)
                {
                    const CCell at(x, y);
                    const int kind = state.IsInField(at) ? RunKind(state, at) : -2;
                    text << (kind == -2 ? " " : !IsReachable(state, at) ? "#" : kind < 0 ? "-" : kind < 10 ? std::to_string(kind) : "B")
                         << (at == cell ? "<" : " ");
                }
            }
            text << "\n ";
        }
        text << " blocked water " << walker.m_bBlockedByWater << " way " << walker.m_bBlockedByWay << " rock "
             << walker.m_bBlockedByRock << " door " << walker.m_bBlockedByDoor << " fire " << walker.m_bBlockedByFire
             << " grass " << walker.m_bBlockedByGrass << " web " << walker.m_bBlockedByWeb << "\n";
    }
    SSwap swap;
    const SWishes wishes = CurrentWishes(state);
    if (FindSwap(state, wishes, swap))
        text << "swap " << swap.m_From.x << "," << swap.m_From.y << " - " << swap.m_To.x << "," << swap.m_To.y
             << " wanted " << swap.m_nWanted << " hold " << swap.m_bHold << " sets up " << swap.m_bSetsUpHold
             << " urgent " << swap.m_nUrgent << " locks " << swap.m_nLocks << " near "
             << swap.m_nNear << " near wanted " << swap.m_nNearWanted << " closeness " << swap.m_nCloseness << " sets up wanted " << swap.m_bSetsUpWanted
             << " cells " << swap.m_nCells << " (hold " << wishes.m_Hold.x << "," << wishes.m_Hold.y
             << ")\n";
    else
        text << "no swap\n";
    text << "tools";
    for (const Engine::ref_ptr<CCollectedTool>& tool : state.collectedTools)
        if (IsLive(tool))
            text << " " << tool->m_nKind << (tool->m_bArrived ? "" : "(not arrived)") << (tool->m_bInHand ? "(in hand)" : "")
                 << (tool->m_bPointerHidden ? "(in flight)" : "") << (tool->m_bApplied ? "(applied)" : "")
                 << (tool->m_bActing ? "(acting)" : "");
    text << "\nbonuses";
    for (const Engine::ref_ptr<CCollectedBonus>& bonus : state.collectedBonuses)
        if (IsLive(bonus))
            text << " " << (IsLive(bonus->m_pItem) ? bonus->m_pItem->m_nKind : -1) << (bonus->m_bFlying ? "(flying)" : "")
                 << (bonus->m_bDone ? "(done)" : "") << (IsLive(bonus->GetLink()) ? "(at work)" : "")
                 << (bonus->m_bExpired ? "(expired)" : "");
    text << "\nbusy: stones " << state.AreStonesBusy() << " tools " << state.AreCollectedToolsBusy() << " bonuses "
         << state.AreCollectedBonusesBusy() << " removed items " << state.destroyingItems.size() << " falling columns "
         << state.fallingColumns.size() << "; relics";
    for (const Engine::ref_ptr<CCollectedRelic>& relic : state.assembledRelics)
        text << " " << (relic->m_bFlying ? "flying" : relic->m_bArrived ? "arrived" : "waiting");
    text << "\nslots";
    for (const CToolSlot& slot : state.toolSlots)
        text << " " << slot.count;
    const Engine::Geometry::CRect view = state.GetVisibleCells();
    text << "\nview " << view.left << "," << view.top << " - " << view.right << "," << view.bottom << " of "
         << state.fieldWidth << "x" << state.fieldHeight << "\n";
    return text.str();
}

// -------------------------------------------------------------------------------------------------

void CFieldPlayer::StartLevel()
{
    m_Gesture.clear();
    m_nMoves = 0;
    m_nFrame = 0;
    m_TriedTools.clear();
    m_pClickedTool = nullptr;
}

std::string CFieldPlayer::TakeNotes()
{
    std::string notes;
    notes.swap(m_Notes);
    return notes;
}

bool CFieldPlayer::Play(const CGameState& state, const SScreen& screen, SMouse& mouse)
{
    ++m_nFrame;
    if (m_Gesture.empty())
    {
        CheckClickedTool(state);
        const bool planned = screen.m_bRoom
                                 ? PlanRoom(state)
                                 : screen.m_bFieldReady &&
                                       (PlanSuperBonus(state) || PlanTool(state) || PlanSwap(state));
        if (!planned)
        {
            mouse = m_Last;
            mouse.m_bLeft = false;
            mouse.m_bRight = false;
            return false;
        }
    }
    mouse = m_Gesture.front();
    m_Gesture.pop_front();
    m_Last = mouse;
    return true;
}

void CFieldPlayer::Rest(int frames)
{
    SMouse rest = m_Gesture.empty() ? m_Last : m_Gesture.back();
    rest.m_bLeft = false;
    rest.m_bRight = false;
    m_Gesture.insert(m_Gesture.end(), size_t(frames), rest);
}

void CFieldPlayer::Click(float x, float y)
{
    const SMouse up{static_cast<int>(x), static_cast<int>(y), false, false};
    SMouse down = up;
    down.m_bLeft = true;
    m_Gesture.insert(m_Gesture.end(), {up, down, down, up});
}

void CFieldPlayer::CheckClickedTool(const CGameState& state)
{
    if (!m_pClickedTool)
        return;
    for (const Engine::ref_ptr<CCollectedTool>& tool : state.collectedTools)
        if (tool.Get() == m_pClickedTool && IsLive(tool) && !tool->m_bInHand && !tool->IsAtWork() && !tool->m_bSpent)
        {
            std::ostringstream note;
            note << "tool " << tool->m_nKind << " not taken by clicks on it and on " << m_ClickedTarget.x << ","
                 << m_ClickedTarget.y << "\n";
            m_Notes += note.str();
        }
    m_pClickedTool = nullptr;
}

bool CFieldPlayer::PlanRoom(const CGameState& state)
{
    if (state.roomSwapAnim || state.roomRef3 || state.roomSolved)
        return false;
    const float halfWidth = static_cast<float>(state.roomTileWidth) / 2.0f;
    const float halfHeight = static_cast<float>(state.roomTileHeight) / 2.0f;
    auto clickCell = [&](const CCell& cell)
    {
        const Engine::Geometry::CVector2 at = state.GetRoomTileHome(cell.x, cell.y);
        Click(at.x + halfWidth, at.y + halfHeight);
    };
    // A chosen tile goes home: a click on the tile at its home. The game may have taken only the
    // first click of an exchange (a press that came while a tile was still settling).
    if (state.roomPickA.x >= 0)
    {
        clickCell(state.GetRoomTile(state.roomPickA.x, state.roomPickA.y));
        Rest(2);
        return true;
    }
    // The first tile away from home goes home: a click on it, then one on the tile at its home.
    for (int row = 0; row < state.roomRows; ++row)
        for (int column = 0; column < state.roomColumns; ++column)
        {
            const CCell home = state.GetRoomTile(column, row);
            if (home == CCell(column, row))
                continue;
            clickCell(CCell(column, row));
            clickCell(home);
            Rest(2);
            ++m_nMoves;
            return true;
        }
    return false;
}

bool CFieldPlayer::PlanSuperBonus(const CGameState& state)
{
    constexpr int BOMB = CGameState::SUPER_BONUS_BASE_KIND;
    constexpr int LIGHTNING = CGameState::SUPER_BONUS_BASE_KIND + 1;
    if (IsLive(state.heldBonus))
    {
        // The chosen bonus goes on a figure the view shows: one on ground to clear if any.
        const Engine::Geometry::CRect view = state.GetVisibleCells();
        CCell target(-1, -1);
        for (int y = view.top; y < view.bottom; ++y)
            for (int x = view.left; x < view.right; ++x)
            {
                const CCell cell(x, y);
                if (IsPlainFigure(state, cell) && IsReachable(state, cell) &&
                    (target.x < 0 || (HasLocks(state, cell) && !HasLocks(state, target))))
                    target = cell;
            }
        if (target.x < 0)
            return false;
        const Engine::Geometry::CVector2 point = Centre(state.GetItemRectAt(target));
        Click(point.x, point.y);
        ++m_nMoves;
        return true;
    }
    for (const Engine::ref_ptr<CCollectedBonus>& bonus : state.collectedBonuses)
    {
        if (!IsLive(bonus) || !IsLive(bonus->m_pItem) || !bonus->m_bDone || bonus->m_bFlying || bonus->m_bExpired)
            continue;
        const int kind = bonus->m_pItem->m_nKind;
        if (kind != BOMB && kind != LIGHTNING)
            continue;
        const Engine::Geometry::CVector2 point = Centre(state.GetCollectedBonusRect(bonus));
        Click(point.x, point.y);
        ++m_nMoves;
        return true;
    }
    return false;
}

bool CFieldPlayer::PlanTool(const CGameState& state)
{
    for (const Engine::ref_ptr<CCollectedTool>& tool : state.collectedTools)
    {
        // A tool the game did not take is tried again after ten seconds of play.
        constexpr int RETRY_FRAMES = 100;
        const auto tried = m_TriedTools.find(tool.Get());
        if (!IsLive(tool) || !tool->m_bArrived || tool->m_bInHand || tool->m_bApplied || tool->m_bSpent ||
            (tried != m_TriedTools.end() && m_nFrame - tried->second < RETRY_FRAMES))
            continue;
        const CCellPredicate test = TargetTest(tool->m_nKind);
        CCell target(-1, -1);
        CCell fire(-1, -1);
        if (!test || state.FindNearestVisibleCell(target, test, 0).x < 0 ||
            (tool->m_nKind == TOOL_MATCH_STICK &&
             state.FindNearestVisibleCell(fire, &IsReachableCell<&CGameState::IsFireCell>, 0).x < 0))
            continue;
        m_TriedTools[tool.Get()] = m_nFrame;
        // The tool in the bar (its picture, or the button of the slot that made it), then its
        // target; the match is lit at a fire first. A person looks between the clicks: the game
        // takes each one on a later tick.
        constexpr int LOOK_FRAMES = 5;
        const Engine::Geometry::CVector2 bar = Centre(state.GetCollectedToolRect(tool));
        Click(bar.x, bar.y);
        Rest(LOOK_FRAMES);
        if (tool->m_nKind == TOOL_MATCH_STICK)
        {
            const Engine::Geometry::CVector2 point = Centre(state.GetStaticItemRectAt(fire));
            Click(point.x, point.y);
            Rest(LOOK_FRAMES);
        }
        const Engine::Geometry::CVector2 point = Centre(state.GetStaticItemRectAt(target));
        Click(point.x, point.y);
        Rest(LOOK_FRAMES);
        // A right click gives back a tool the target did not take: held, it would keep the walker
        // waiting.
        SMouse right{static_cast<int>(point.x), static_cast<int>(point.y), false, true};
        SMouse rest = right;
        rest.m_bRight = false;
        m_Gesture.insert(m_Gesture.end(), {right, right, rest});
        ++m_nMoves;
        m_pClickedTool = tool.Get();
        m_ClickedTarget = target;
        return true;
    }
    return false;
}

bool CFieldPlayer::PlanSwap(const CGameState& state)
{
    SSwap swap;
    if (!FindSwap(state, CurrentWishes(state), swap))
        return false;
    const Engine::Geometry::CVector2 from = Centre(state.GetItemRectAt(swap.m_From));
    const Engine::Geometry::CVector2 to = Centre(state.GetItemRectAt(swap.m_To));
    // Down on the first cell, over onto the second with the button held, then up.
    const SMouse at{static_cast<int>(from.x), static_cast<int>(from.y), false, false};
    SMouse press = at;
    press.m_bLeft = true;
    const SMouse over{static_cast<int>(to.x), static_cast<int>(to.y), true, false};
    SMouse release = over;
    release.m_bLeft = false;
    m_Gesture.insert(m_Gesture.end(), {at, press, press, over, release, release});
    Rest(m_nSwapRest);
    ++m_nMoves;
    return true;
}

} // namespace RecordingPlay
