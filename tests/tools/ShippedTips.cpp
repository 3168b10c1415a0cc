#include "tests/tools/ShippedTips.h"

#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "game/field/FieldItem.h"
#include "game/field/GameState.h"
#include "game/field/LevelDesc.h"
#include "game/screens/GameDataFiles.h"
#include "tools/BuilderText.h"
#include "tools/MapBuilder.h"
#include "tools/PlaceBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace ShippedTips
{

bool SMeaning::operator<(const SMeaning& other) const
{
    return std::tie(m_eKind, m_nIndex, m_bFromStatue) < std::tie(other.m_eKind, other.m_nIndex, other.m_bFromStatue);
}

bool SMeaning::operator==(const SMeaning& other) const
{
    return !(*this < other) && !(other < *this);
}

std::string Describe(const SMeaning& meaning)
{
    static const char* const names[] = {"move",        "cleared way cell", "statue",   "tool slot",
                                        "bonus",       "super bonus cell", "super bonus", "relic piece",
                                        "way tool",    "glass",            "caught figure", "room"};
    std::string text = names[meaning.m_eKind];
    if (meaning.m_eKind == MEANING_STATUE)
        text += " of pack " + std::to_string(meaning.m_nIndex + 1);
    else if (meaning.m_eKind == MEANING_TOOL_SLOT || meaning.m_eKind == MEANING_BONUS ||
             meaning.m_eKind == MEANING_SUPER_BONUS || meaning.m_eKind == MEANING_SUPER_BONUS_CELL)
        text += " " + std::to_string(meaning.m_nIndex);
    if (meaning.m_bFromStatue)
        text += " of a statue";
    return text;
}

namespace
{

// The game's tip window and screen.
constexpr int TIP_LEFT = 100;
constexpr int TIP_TOP = 100;
constexpr int TIP_RIGHT = 700;
constexpr int TIP_BOTTOM = 500;
constexpr int HINT_MOVE = 1;
constexpr int HINT_CLEARED_WAY = 2;
constexpr int TIP_RELIC_PIECE = 3;
constexpr int TIP_GLASS = 4;
constexpr int TIP_CAUGHT = 7;
constexpr int TIP_SUPER_BONUS_CELL = 8; // + the super bonus's number - 1 (1 and 2 only)
constexpr int TIP_ROOM = 10;

// The last relic piece number of an item "relic<pack>-<n>"; higher numbers are tools laid on the
// way.
constexpr int LAST_PIECE = 14;

// The obstacles of the way by the tool slot whose tool clears them: grass (machete), door (key),
// water (raft), gap (bridge), fire (extinguisher), web (torch), steps (stairs), rock (pickaxe);
// items by their name or its start, way points by name.
struct SObstacle
{
    const char* m_pLayer;
    const char* m_pName;
    bool m_bPrefix;
    int m_nSlot;
};
const SObstacle OBSTACLES[] = {{"items", "earth_", true, 0},        {"items", "door", false, 1},
                               {"way_key_points", "water", false, 2}, {"way_key_points", "bridge", false, 3},
                               {"items", "fire", false, 4},          {"items", "web", false, 5},
                               {"way_key_points", "stairs", false, 6}, {"items", "rock_", true, 7}};

// The play screen's view: the layout's scroll rectangles "inner_scroll" and "outer_scroll" (left,
// top, width, height).
struct SView
{
    int m_Inner[4] = {};
    int m_Outer[4] = {};
};

SView ReadView(const std::string& place)
{
    SView view;
    int found = 0;
    std::istringstream lines(PlaceBuild::DescribePlace(std::vector<uint8_t>(place.begin(), place.end())));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string object, kind, name;
        words >> object >> kind >> name;
        int* rect = name == "inner_scroll" ? view.m_Inner : name == "outer_scroll" ? view.m_Outer : nullptr;
        if (object != "object" || !rect)
            continue;
        for (std::string word; words >> word;)
        {
            int a = 0, b = 0;
            if (std::sscanf(word.c_str(), "at=%d,%d", &a, &b) == 2)
                rect[0] = a, rect[1] = b;
            else if (std::sscanf(word.c_str(), "size=%d,%d", &a, &b) == 2)
                rect[2] = a, rect[3] = b;
        }
        ++found;
    }
    if (found != 2)
        throw std::runtime_error("a play screen layout without its scroll rectangles");
    return view;
}

// A level map's layers as its cells' tile names ("." for none).
class CBoard
{
public:
    explicit CBoard(const std::string& bytes)
    {
        const std::string text = MapBuild::DescribeMap(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        std::vector<std::vector<std::string>>* rows = nullptr;
        BuildText::ForEachStatement(text, [&](const std::vector<std::string>& words, int) {
            if (words[0] == "layer" && words.size() > 5)
            {
                rows = &m_Layers[words[1]];
                if (m_nWidth == 0)
                {
                    m_nWidth = std::stoi(words[2]);
                    m_nHeight = std::stoi(words[3]);
                    m_nCellWidth = std::stoi(words[4]);
                    m_nCellHeight = std::stoi(words[5]);
                }
            }
            else if (words[0] == "row" && rows)
            {
                rows->emplace_back();
                for (auto word = words.begin() + 1; word != words.end(); ++word)
                    rows->back().push_back(word->substr(0, word->find_first_of("@:")));
            }
        });
    }

    const std::string& Tile(const std::string& layer, int x, int y) const
    {
        static const std::string none = ".";
        const auto found = m_Layers.find(layer);
        if (found == m_Layers.end() || x < 0 || y < 0 || size_t(y) >= found->second.size() ||
            size_t(x) >= found->second[size_t(y)].size())
            return none;
        return found->second[size_t(y)][size_t(x)];
    }
    bool Has(const std::string& layer, int x, int y) const { return Tile(layer, x, y) != "."; }
    bool Ground(int x, int y) const { return Has("background", x, y); }
    bool Locked(int x, int y) const { return Has("locks", x, y); }
    bool Way(int x, int y) const { return Tile("way", x, y).rfind("way_", 0) == 0; }
    bool Start(int x, int y) const { return Tile("way_key_points", x, y) == "way_start"; }
    bool Matchable(int x, int y) const
    {
        const std::string& figure = Tile("figures", x, y);
        return figure == "figures_area" || figure == "figures2_area" || figure == "figures2_statue_area";
    }
    bool Caught(int x, int y) const
    {
        const std::string& figure = Tile("figures", x, y);
        return figure == "figures2_area" || figure == "figures2_statue_area";
    }
    bool Glass(int x, int y) const { return Tile("figures", x, y) == "glass_cube"; }
    // The number after the dash of a relic item ("relic2-3" -> 3), 0 for another item.
    int Relic(int x, int y) const
    {
        int pack = 0, number = 0, length = -1;
        const std::string& item = Tile("items", x, y);
        return std::sscanf(item.c_str(), "relic%d-%d%n", &pack, &number, &length) == 2 && length == int(item.size())
                   ? number
                   : 0;
    }
    // The number n of a "<prefix>n_m" tile of the layer, 0 for none.
    int Numbered(const std::string& layer, const char* prefix, int x, int y) const
    {
        int n = 0, length = -1;
        const std::string& tile = Tile(layer, x, y);
        const std::string format = std::string(prefix) + "%d_m%n";
        return std::sscanf(tile.c_str(), format.c_str(), &n, &length) == 1 && length == int(tile.size()) ? n : 0;
    }
    // Bonus kind k is dealt: the map's layer "bonus<k+1>" lies on a cell that holds figures.
    bool Deals(int k) const
    {
        const std::string layer = "bonus" + std::to_string(k + 1);
        return Any([&](int x, int y) { return Has(layer, x, y) && Matchable(x, y); });
    }
    // An obstacle of the way cleared by the tool of `slot`.
    bool Blocks(int slot) const
    {
        return Any([&](int x, int y) {
            if (!Way(x, y))
                return false;
            for (const SObstacle& obstacle : OBSTACLES)
            {
                const std::string& tile = Tile(obstacle.m_pLayer, x, y);
                if (obstacle.m_nSlot == slot &&
                    (obstacle.m_bPrefix ? tile.rfind(obstacle.m_pName, 0) == 0 : tile == obstacle.m_pName))
                    return true;
            }
            return false;
        });
    }
    bool Any(const std::function<bool(int, int)>& test) const
    {
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                if (test(x, y))
                    return true;
        return false;
    }

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;

private:
    std::map<std::string, std::vector<std::vector<std::string>>> m_Layers;
};

// The view as the level build places it: centred on the walker's start, on the window of the
// outer view's size around it that holds the most field cells (the game's own choice).
class CStartView
{
public:
    CStartView(const CBoard& board, const SView& view) : m_Board(board)
    {
        int a = -1, b = -1;
        for (int y = 0; y < board.m_nHeight; ++y)
            for (int x = 0; x < board.m_nWidth; ++x)
                if (board.Start(x, y))
                    a = x, b = y;
        if (a < 0 || board.m_nCellWidth <= 0 || board.m_nCellHeight <= 0)
            throw std::runtime_error("a level map without a walker's start");
        const float cellWidth = float(board.m_nCellWidth), cellHeight = float(board.m_nCellHeight);
        const Engine::Geometry::CPoint half(int(std::floor(float(view.m_Outer[2]) / cellWidth + 0.5f)) / 2,
                                            int(std::floor(float(view.m_Outer[3]) / cellHeight + 0.5f)) / 2);
        const Engine::Geometry::CPoint window = CGameState::ChooseViewWindow(a, b, half, [&](int c, int r) {
            return c >= 0 && r >= 0 && c < board.m_nWidth && r < board.m_nHeight && board.Ground(c, r);
        });
        const float left = float(view.m_Inner[0]), top = float(view.m_Inner[1]);
        const float right = left + float(view.m_Inner[2]), bottom = top + float(view.m_Inner[3]);
        m_fX = std::floor((left + right) * 0.5f - (float(a + window.x) + 0.5f) * cellWidth);
        m_fY = std::floor((top + bottom) * 0.5f - (float(b + window.y) + 0.5f) * cellHeight);
        m_nLeft = std::max(0, int(std::floor(-m_fX / cellWidth)));
        m_nTop = std::max(0, int(std::floor(-m_fY / cellHeight)));
        m_nRight = std::min(board.m_nWidth, int(std::ceil((CGameState::SCREEN_WIDTH - m_fX) / cellWidth)));
        m_nBottom = std::min(board.m_nHeight, int(std::ceil((CGameState::SCREEN_HEIGHT - m_fY) / cellHeight)));
    }

    // The visible cell nearest the middle of the visible ones that passes the test (among equal
    // distances the upper row, then the left column); false when there is none.
    bool Nearest(const std::function<bool(int, int)>& test, int& cellX, int& cellY) const
    {
        const int cx = (m_nLeft + m_nRight) / 2, cy = (m_nTop + m_nBottom) / 2;
        long long best = -1;
        for (int y = m_nTop; y < m_nBottom; ++y)
            for (int x = m_nLeft; x < m_nRight; ++x)
            {
                const long long d = (long long)(x - cx) * (x - cx) + (long long)(y - cy) * (y - cy);
                if ((best < 0 || d < best) && test(x, y))
                {
                    best = d;
                    cellX = x;
                    cellY = y;
                }
            }
        return best >= 0;
    }
    // A cell tip's condition: the nearest cell exists and its centre lies in the tip window.
    bool Shows(const std::function<bool(int, int)>& test, int& cellX, int& cellY) const
    {
        if (!Nearest(test, cellX, cellY))
            return false;
        const long px = std::lround(m_fX + (float(cellX) + 0.5f) * float(m_Board.m_nCellWidth));
        const long py = std::lround(m_fY + (float(cellY) + 0.5f) * float(m_Board.m_nCellHeight));
        return px >= TIP_LEFT && px < TIP_RIGHT && py >= TIP_TOP && py < TIP_BOTTOM;
    }

private:
    const CBoard& m_Board;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
};

// A tip's state for the profile.
enum EShown
{
    SHOWN_NOT,
    SHOWN_MAYBE,
    SHOWN_SURE,
};

STip Tip(int id, EMeaning kind, int index = 0, bool statue = false)
{
    STip tip;
    tip.m_nId = id;
    tip.m_Meaning.m_eKind = kind;
    tip.m_Meaning.m_nIndex = index;
    tip.m_Meaning.m_bFromStatue = statue;
    return tip;
}

// What may open in the level after its start, each with whether it surely does.
std::vector<std::pair<STip, bool>> LaterTips(const CBoard& board)
{
    std::vector<std::pair<STip, bool>> later;
    const auto any = [&](const std::function<bool(int, int)>& test) { return board.Any(test); };
    // Ground cleared from the way leaves a cleared way cell.
    if (any([&](int x, int y) { return board.Way(x, y) && !board.Start(x, y); }))
        later.push_back({Tip(HINT_CLEARED_WAY, MEANING_CLEARED_WAY), false});
    // Relic pieces lie on the way: she picks each up. Tools lying on the way too.
    if (any([&](int x, int y) { return board.Relic(x, y) >= 1 && board.Relic(x, y) <= LAST_PIECE; }))
        later.push_back({Tip(TIP_RELIC_PIECE, MEANING_RELIC_PIECE), true});
    if (any([&](int x, int y) { return board.Relic(x, y) > LAST_PIECE; }))
        later.push_back({Tip(TIP_RELIC_PIECE, MEANING_WAY_TOOL), false});
    if (any([&](int x, int y) { return board.Glass(x, y); }))
        later.push_back({Tip(TIP_GLASS, MEANING_GLASS), false});
    if (any([&](int x, int y) { return board.Caught(x, y); }))
        later.push_back({Tip(TIP_CAUGHT, MEANING_CAUGHT), false});
    // Each bonus the map deals flies to the bar and begins to fill its tool's slot; the level needs
    // it when an obstacle of the way takes its tool.
    for (int k = 0; k < CGameState::TOOL_SLOTS; ++k)
        if (board.Deals(k))
        {
            const bool needed = board.Blocks(k);
            later.push_back({Tip(CGameState::GetBonusTipId(ITEM_BONUS_FIRST + k), MEANING_BONUS, k), needed});
            later.push_back({Tip(CGameState::TOOL_TIP + k, MEANING_TOOL_SLOT, k), needed});
        }
    // Super bonuses: a statue's, freed by a match on its cells (the player may leave it), and the
    // way's, which she picks up (its cell tip opens as she comes near, for the first two kinds).
    for (int n = 1; n <= 3; ++n)
    {
        const int id = CGameState::GetBonusTipId(CGameState::SUPER_BONUS_BASE_KIND + n - 1);
        if (any([&](int x, int y) { return board.Numbered("statue", "statue", x, y) == n; }))
            later.push_back({Tip(id, MEANING_SUPER_BONUS, n, true), false});
        const bool onWay =
            any([&](int x, int y) { return board.Numbered("bonus", "sbonus", x, y) == n && board.Way(x, y); });
        if (any([&](int x, int y) { return board.Numbered("bonus", "sbonus", x, y) == n; }) && n <= 2)
            later.push_back({Tip(TIP_SUPER_BONUS_CELL + n - 1, MEANING_SUPER_BONUS_CELL, n), onWay});
        if (onWay)
            later.push_back({Tip(id, MEANING_SUPER_BONUS, n), true});
    }
    // Behind a door of the way (not a teleport's) the room's wall puzzle.
    if (any([&](int x, int y) { return board.Way(x, y) && board.Tile("items", x, y) == "door"; }))
        later.push_back({Tip(TIP_ROOM, MEANING_ROOM), true});
    return later;
}

} // namespace

std::vector<SLevel> PlayThrough(const Reader& read)
{
    std::string document = read("xml/levels.xml");
    Engine::CMemoryFile memory(document.data(), static_cast<int>(document.size()));
    Engine::CXMLFile file;
    if (!file.Parse(memory))
        throw std::runtime_error("no level packs");
    std::vector<CLevelPackDesc> packs;
    LoadLevelPacks(packs, *file.GetRoot());
    const SView view = ReadView(read("place/game.place"));
    std::vector<EShown> shown(CGameState::HINT_SLOTS, SHOWN_NOT);
    std::vector<SLevel> result;
    for (size_t pack = 0; pack < packs.size(); ++pack)
        for (size_t index = 0; index < packs[pack].m_Levels.size(); ++index)
        {
            SLevel level;
            level.m_Name = std::to_string(pack + 1) + "-" + std::to_string(index + 1);
            const CBoard board(read("map/levels/level" + level.m_Name + ".map"));
            const CStartView start(board, view);
            // The opening, in the order of the update's checks; each tip opens only when its
            // condition holds and the profile has not surely seen it.
            const auto open = [&](STip tip) {
                if (tip.m_nId < 0 || tip.m_nId >= CGameState::HINT_SLOTS || shown[size_t(tip.m_nId)] == SHOWN_SURE)
                    return;
                tip.m_bSure = shown[size_t(tip.m_nId)] == SHOWN_NOT;
                shown[size_t(tip.m_nId)] = SHOWN_SURE;
                level.m_Opening.push_back(tip);
            };
            open(Tip(CGameState::STATUE_TIP + int(pack), MEANING_STATUE, int(pack)));
            int x = 0, y = 0;
            for (int n = 1; n <= 2; ++n)
                if (start.Shows([&](int cx, int cy) { return board.Numbered("bonus", "sbonus", cx, cy) == n; }, x, y))
                    open(Tip(TIP_SUPER_BONUS_CELL + n - 1, MEANING_SUPER_BONUS_CELL, n));
            if (start.Shows([&](int cx, int cy) { return board.Relic(cx, cy) > 0 && !board.Locked(cx, cy); }, x, y))
                open(Tip(TIP_RELIC_PIECE, board.Relic(x, y) > LAST_PIECE ? MEANING_WAY_TOOL : MEANING_RELIC_PIECE));
            if (start.Shows([&](int cx, int cy) { return board.Glass(cx, cy); }, x, y))
                open(Tip(TIP_GLASS, MEANING_GLASS));
            if (start.Shows([&](int cx, int cy) { return board.Caught(cx, cy); }, x, y))
                open(Tip(TIP_CAUGHT, MEANING_CAUGHT));
            // The two hint dialogs of the profile's first level: the move, then a cleared way cell
            // the view shows (wherever it lies).
            open(Tip(HINT_MOVE, MEANING_MOVE));
            const auto cleared = [&](int cx, int cy) {
                return board.Way(cx, cy) && !board.Start(cx, cy) && !board.Locked(cx, cy);
            };
            if (start.Nearest(cleared, x, y))
                open(Tip(HINT_CLEARED_WAY, MEANING_CLEARED_WAY));
            // Later: what the level brings, as long as the profile may not have seen it.
            std::set<int> sure;
            for (const auto& [tip, needed] : LaterTips(board))
            {
                if (shown[size_t(tip.m_nId)] == SHOWN_SURE)
                    continue;
                STip later = tip;
                later.m_bSure = needed && shown[size_t(tip.m_nId)] == SHOWN_NOT;
                level.m_Later.push_back(later);
                if (needed)
                    sure.insert(tip.m_nId);
            }
            for (const STip& tip : level.m_Later)
                shown[size_t(tip.m_nId)] = sure.count(tip.m_nId) ? SHOWN_SURE : SHOWN_MAYBE;
            result.push_back(level);
        }
    return result;
}

} // namespace ShippedTips
