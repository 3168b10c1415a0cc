#include "tests/e2e/FieldReader.h"

#include "tests/support/TestFolder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>
#include <sstream>
#include <stdexcept>

namespace E2E
{
namespace
{

constexpr int LOGICAL_WIDTH = 800;
constexpr int LOGICAL_HEIGHT = 600;
// A sample counts for a kind within this distance of its colour (shading, gloss and the
// driver's filtering move a figure's colours about its own).
constexpr int KIND_DISTANCE = 80;
// How far a pixel of the tip bubble's face may lie from its colour, and how wide the bubble is at
// least.
constexpr int TIP_TOLERANCE = 6;
constexpr int TIP_MIN_WIDTH = 120;
// The button is taller than the bubble's rim and its tail, and than a line of the tip's text.
constexpr int BUTTON_MIN_HEIGHT = 16;
// The bubble's rounded corners, left out when its columns are scanned.
constexpr int CORNER_MARGIN = 20;
// How far inside a cell's corner its ground is looked at (clear of the selection's rim).
constexpr int CORNER_INSET = 3;
// How many times at most the placing moves onto the figures' middles in one reading.
constexpr int CENTRE_ROUNDS = 3;
// A point counts for the move hint's halo within this distance of its colour; a cell shows the
// halo with this many of its points looked at (every second one of every second row): the halo
// rings its figure, and no other picture of the field comes near its cyan but in a speck.
constexpr int HINT_DISTANCE = 50;
constexpr int HINT_MIN_POINTS = 8;

std::string Value(const std::string& line, const std::string& key)
{
    const std::string wanted = " " + key + "=";
    const size_t at = line.find(wanted);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = at + wanted.size();
    const size_t end = line.find(' ', begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

int Distance2(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

} // namespace

CFieldReader::CFieldReader(const std::string& source, int pack, int level)
{
    const std::string board =
        Tests::CTestFolder::Read(source + "/levels/level" + std::to_string(pack) + "-" + std::to_string(level) + ".txt");
    if (board.empty())
        throw std::runtime_error("no board of level " + std::to_string(pack) + "-" + std::to_string(level));
    std::map<char, std::string> legend;
    std::vector<std::string> rows;
    std::vector<std::string> kinds;
    std::istringstream lines(board);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "cell")
            words >> m_nCellW >> m_nCellH;
        else if (keyword == "legend" && line.size() > 9)
            legend[line[7]] = line.substr(8);
        else if (keyword == "row")
            rows.push_back(line.size() > 4 ? line.substr(4) : std::string());
        else if (keyword == "level")
        {
            for (int k = 1; !Value(line, "fig" + std::to_string(k)).empty(); ++k)
                kinds.push_back(Value(line, "fig" + std::to_string(k)));
            m_bNeedClear = Value(line, "need_clear") == "1";
        }
    }
    m_nHeight = int(rows.size());
    for (const std::string& row : rows)
        m_nWidth = std::max(m_nWidth, int(row.size()));
    if (m_nWidth == 0 || kinds.empty())
        throw std::runtime_error("the board of level " + std::to_string(pack) + "-" + std::to_string(level) +
                                 " has no rows or no figure kinds");
    const size_t cells = size_t(m_nWidth * m_nHeight);
    m_Kinds.assign(cells, -1);
    m_Field.assign(cells, false);
    m_Ground.assign(cells, false);
    m_Hinted.assign(cells, false);
    std::vector<bool> way(cells, false);
    Tests::CBoardCell start(-1, -1);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
        {
            const auto entry = legend.find(rows[size_t(y)][size_t(x)]);
            if (entry == legend.end())
                continue;
            const size_t at = size_t(y * m_nWidth + x);
            const std::string& tiles = entry->second;
            way[at] = !Value(tiles, "way").empty();
            if (Value(tiles, "way_key_points") == "way_start")
                start = Tests::CBoardCell(x, y);
            if (tiles.find("figures=") == std::string::npos)
                continue;
            m_Field[at] = true;
            if (Value(tiles, "locks").rfind("lock", 0) == 0)
            {
                m_Locks.emplace_back(x, y);
                m_Ground[at] = true;
            }
            else if (way[at])
                m_OpenWay.emplace_back(x, y);
            else
                m_Plain.emplace_back(x, y);
        }
    // The way from its start, a neighbouring way cell after another.
    std::vector<bool> visited(cells, false);
    for (Tests::CBoardCell cell = start; cell.x >= 0;)
    {
        m_Way.push_back(cell);
        visited[size_t(cell.y * m_nWidth + cell.x)] = true;
        const Tests::CBoardCell from = cell;
        cell = Tests::CBoardCell(-1, -1);
        for (const Tests::CBoardCell next : {Tests::CBoardCell(from.x + 1, from.y), Tests::CBoardCell(from.x - 1, from.y),
                                             Tests::CBoardCell(from.x, from.y + 1), Tests::CBoardCell(from.x, from.y - 1)})
            if (next.x >= 0 && next.y >= 0 && next.x < m_nWidth && next.y < m_nHeight &&
                way[size_t(next.y * m_nWidth + next.x)] && !visited[size_t(next.y * m_nWidth + next.x)])
            {
                cell = next;
                break;
            }
    }

    // Each kind's colour, as the generator is told to draw it, and the edge its move hint's
    // frames pulse in (none where a kind has no hint sprite).
    const std::string figures = Tests::CTestFolder::Read(source + "/spr/figures.txt");
    const auto sprite = [&](const std::string& name) {
        const size_t at = figures.find("sprite " + name + " ");
        return at == std::string::npos ? std::string() : figures.substr(at, figures.find('\n', at) - at);
    };
    for (const std::string& kind : kinds)
    {
        const std::string colour = Value(sprite(kind), "color");
        if (colour.empty())
            throw std::runtime_error("spr/figures.txt draws no figure '" + kind + "'");
        m_Colours.push_back(uint32_t(std::stoul(colour, nullptr, 16)));
        const std::string halo = Value(sprite(kind + "_h"), "edge");
        if (!halo.empty())
            m_HintHalos.push_back(uint32_t(std::stoul(halo, nullptr, 16)));
    }

    // The tip bubble's face: its middle piece's colour or its edge's, whichever the piece shows.
    const std::string game = Tests::CTestFolder::Read(source + "/spr/game.txt");
    const size_t at = game.find("sprite tip_center ");
    if (at == std::string::npos)
        throw std::runtime_error("spr/game.txt draws no 'tip_center'");
    const std::string piece = game.substr(at, game.find('\n', at) - at);
    for (const char* key : {"color", "edge"})
        if (!Value(piece, key).empty())
            m_TipFaces.push_back(uint32_t(std::stoul(Value(piece, key), nullptr, 16)));
}

int CFieldReader::Classify(const CScreenShot& shot, int cx, int cy) const
{
    // Five samples about the middle vote; a kind needs three.
    static const int OFFSETS[5][2] = {{0, 0}, {-4, 0}, {4, 0}, {0, -3}, {0, 3}};
    std::vector<int> votes(m_Colours.size(), 0);
    for (const auto& offset : OFFSETS)
    {
        const uint32_t colour = shot.LogicalPixel(cx + offset[0], cy + offset[1]);
        int best = -1;
        int bestDistance = KIND_DISTANCE * KIND_DISTANCE;
        for (size_t k = 0; k < m_Colours.size(); ++k)
        {
            const int distance = Distance2(colour, m_Colours[k]);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = int(k);
            }
        }
        if (best >= 0)
            ++votes[size_t(best)];
    }
    // A figure leaves its cell's corners to the ground: a region of one colour (the backdrop's
    // hills, a panel) is no figure.
    for (size_t k = 0; k < votes.size(); ++k)
        if (votes[k] >= 3)
        {
            for (const int y : {cy - m_nCellH / 2 + CORNER_INSET, cy + m_nCellH / 2 - 1 - CORNER_INSET})
                for (const int x : {cx - m_nCellW / 2 + CORNER_INSET, cx + m_nCellW / 2 - 1 - CORNER_INSET})
                    if (Distance2(shot.LogicalPixel(x, y), m_Colours[k]) < KIND_DISTANCE * KIND_DISTANCE)
                        return -1;
            return int(k);
        }
    return -1;
}

int CFieldReader::CountFigures(const CScreenShot& shot, int left, int top) const
{
    int count = 0;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            if (m_Field[size_t(y * m_nWidth + x)] &&
                Classify(shot, left + x * m_nCellW + m_nCellW / 2, top + y * m_nCellH + m_nCellH / 2) >= 0)
                ++count;
    return count;
}

bool CFieldReader::Read(const CScreenShot& shot)
{
    int cells = 0;
    for (bool field : m_Field)
        cells += field ? 1 : 0;
    // The view glides after the walker as she walks on, and the field with it by any part of a
    // cell: the placing found follows the figures' middles first (a few pixels off, a cell's
    // corners fall on a figure that reaches near them, and the figure passes for a region of one
    // colour). It stays while half its cells show figures there (the walker, a tip or a falling
    // column may hide the rest) and no placing a cell away shows more (found while the field came
    // in, or followed onto the next cells' figures after a glide of more than half a cell, it may
    // be off by a cell).
    if (m_bPlaced)
        Centre(shot);
    int bestCount = m_bPlaced ? CountFigures(shot, m_nLeft, m_nTop) : -1;
    for (int dy = -1; dy <= 1 && bestCount >= 0; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && CountFigures(shot, m_nLeft + dx * m_nCellW, m_nTop + dy * m_nCellH) > bestCount)
            {
                bestCount = -1;
                break;
            }
    // Else the screen's cells under every placing of the grid: the placing under which the
    // board's cells show the most figures is the field's. The placings a few pixels apart that
    // see as many figures (a figure is told by its middle's colour, which spans more than one
    // point) give the middle of their range.
    int lowX = 0, highX = 0, lowY = 0, highY = 0;
    const bool search = bestCount * 2 < cells;
    if (search)
        for (int py = 0; py < m_nCellH; ++py)
            for (int px = 0; px < m_nCellW; ++px)
            {
                const int columns = (LOGICAL_WIDTH - px) / m_nCellW;
                const int rows = (LOGICAL_HEIGHT - py) / m_nCellH;
                if (columns < m_nWidth || rows < m_nHeight)
                    continue;
                std::vector<int> seen(size_t(columns * rows));
                int any = 0;
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < columns; ++c)
                    {
                        const bool figure =
                            Classify(shot, px + c * m_nCellW + m_nCellW / 2, py + r * m_nCellH + m_nCellH / 2) >= 0;
                        seen[size_t(r * columns + c)] = figure ? 1 : 0;
                        any += figure ? 1 : 0;
                    }
                if (any < bestCount)
                    continue;
                for (int top = 0; top + m_nHeight <= rows; ++top)
                    for (int left = 0; left + m_nWidth <= columns; ++left)
                    {
                        int count = 0;
                        for (int y = 0; y < m_nHeight; ++y)
                            for (int x = 0; x < m_nWidth; ++x)
                                if (m_Field[size_t(y * m_nWidth + x)])
                                    count += seen[size_t((top + y) * columns + left + x)];
                        const int atX = px + left * m_nCellW, atY = py + top * m_nCellH;
                        if (count > bestCount)
                        {
                            bestCount = count;
                            lowX = highX = atX;
                            lowY = highY = atY;
                        }
                        else if (count == bestCount && std::abs(atX - lowX) < m_nCellW / 2 &&
                                 std::abs(atY - lowY) < m_nCellH / 2)
                        {
                            lowX = std::min(lowX, atX), highX = std::max(highX, atX);
                            lowY = std::min(lowY, atY), highY = std::max(highY, atY);
                        }
                    }
            }
    if (search)
    {
        m_nLeft = (lowX + highX) / 2;
        m_nTop = (lowY + highY) / 2;
        Centre(shot);
    }
    m_bPlaced = bestCount * 2 >= cells;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            m_Kinds[size_t(y * m_nWidth + x)] =
                m_Field[size_t(y * m_nWidth + x)] ? Classify(shot, CentreX(x), CentreY(y)) : -1;
    if (m_bPlaced)
        ReadGround(shot);
    ReadHint(shot);
    return m_bPlaced;
}

void CFieldReader::Centre(const CScreenShot& shot)
{
    // Each figure is drawn in the middle of its cell: the first and last points of its colour on
    // the cell's middle column and row give how far the placing lies off the cells' middles. A
    // kind's shading shifts its points by a pixel or two (its lit side passes for its colour
    // farther out than its shaded one), so the placing moves by the median of the kinds' own
    // medians, whatever mix of kinds the field shows; and again while that moves it (a placing
    // far off sees only the nearer parts of the figures).
    const auto extent = [&](uint32_t colour, int x, int y, int dx, int dy, int half) {
        int first = half + 1, last = -half - 1;
        for (int k = -half; k <= half; ++k)
            if (Distance2(shot.LogicalPixel(x + k * dx, y + k * dy), colour) < KIND_DISTANCE * KIND_DISTANCE)
            {
                first = std::min(first, k);
                last = std::max(last, k);
            }
        return first <= last ? (first + last) / 2 : 0;
    };
    const auto median = [](std::vector<int>& values) {
        std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    for (int round = 0; round < CENTRE_ROUNDS; ++round)
    {
        std::vector<std::vector<int>> offsetsX(m_Colours.size()), offsetsY(m_Colours.size());
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
            {
                const int kind = m_Field[size_t(y * m_nWidth + x)] ? Classify(shot, CentreX(x), CentreY(y)) : -1;
                if (kind < 0)
                    continue;
                const uint32_t colour = m_Colours[size_t(kind)];
                offsetsX[size_t(kind)].push_back(extent(colour, CentreX(x), CentreY(y), 1, 0, m_nCellW / 2 - 1));
                offsetsY[size_t(kind)].push_back(extent(colour, CentreX(x), CentreY(y), 0, 1, m_nCellH / 2 - 1));
            }
        std::vector<int> kindsX, kindsY;
        for (size_t k = 0; k < m_Colours.size(); ++k)
            if (!offsetsX[k].empty())
            {
                kindsX.push_back(median(offsetsX[k]));
                kindsY.push_back(median(offsetsY[k]));
            }
        if (kindsX.empty())
            return;
        const int dx = median(kindsX), dy = median(kindsY);
        if (dx == 0 && dy == 0)
            return;
        m_nLeft += dx;
        m_nTop += dy;
    }
}

void CFieldReader::ReadGround(const CScreenShot& shot)
{
    // A cell's top corners, where no figure reaches: the ground's frame and the soil under it
    // show there in warm browns, a cleared way cell shows the backdrop around its path. Each
    // corner goes with the nearer of the corners of the plain cells (soil) and of the way cells
    // dealt without ground (backdrop) in the same capture; a ground cell whose figure does not
    // show keeps what it showed before.
    const auto corners = [&](const Tests::CBoardCell& cell) {
        const int left = m_nLeft + cell.x * m_nCellW;
        const int top = m_nTop + cell.y * m_nCellH;
        return std::make_pair(shot.LogicalPixel(left + CORNER_INSET, top + CORNER_INSET),
                              shot.LogicalPixel(left + m_nCellW - 1 - CORNER_INSET, top + CORNER_INSET));
    };
    std::vector<uint32_t> soil, backdrop;
    for (const auto& [cells, samples] : {std::make_pair(&m_Plain, &soil), std::make_pair(&m_OpenWay, &backdrop)})
        for (const Tests::CBoardCell& cell : *cells)
            if (Kind(cell.x, cell.y) >= 0)
                samples->push_back(corners(cell).first), samples->push_back(corners(cell).second);
    if (soil.empty() || backdrop.empty())
        return;
    const auto nearest = [](uint32_t colour, const std::vector<uint32_t>& samples) {
        int best = std::numeric_limits<int>::max();
        for (uint32_t sample : samples)
            best = std::min(best, Distance2(colour, sample));
        return best;
    };
    for (const Tests::CBoardCell& cell : m_Locks)
    {
        // Only where the field shows: a tip may lie over the cell.
        if (Kind(cell.x, cell.y) < 0)
            continue;
        // The corner nearer its own kind tells: the walker, waiting beside the cell or gone on
        // from it, may stand over the other.
        const auto [a, b] = corners(cell);
        const int soilA = nearest(a, soil), backdropA = nearest(a, backdrop);
        const int soilB = nearest(b, soil), backdropB = nearest(b, backdrop);
        m_Ground[size_t(cell.y * m_nWidth + cell.x)] =
            std::min(soilA, backdropA) <= std::min(soilB, backdropB) ? soilA < backdropA : soilB < backdropB;
    }
}

void CFieldReader::ReadHint(const CScreenShot& shot)
{
    const auto nearHalo = [&](uint32_t colour) {
        return std::any_of(m_HintHalos.begin(), m_HintHalos.end(), [&](uint32_t halo) {
            return Distance2(colour, halo) < HINT_DISTANCE * HINT_DISTANCE;
        });
    };
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const size_t at = size_t(y * m_nWidth + x);
            m_Hinted[at] = false;
            if (!m_bPlaced || !m_Field[at])
                continue;
            int points = 0;
            const int left = m_nLeft + x * m_nCellW, top = m_nTop + y * m_nCellH;
            for (int py = top; py < top + m_nCellH; py += 2)
                for (int px = left; px < left + m_nCellW; px += 2)
                    points += nearHalo(shot.LogicalPixel(px, py)) ? 1 : 0;
            m_Hinted[at] = points >= HINT_MIN_POINTS;
        }
}

std::string CFieldReader::Text() const
{
    std::string text;
    for (int y = 0; y < m_nHeight; ++y)
    {
        for (int x = 0; x < m_nWidth; ++x)
            text += Kind(x, y) < 0 ? '.' : char('0' + Kind(x, y));
        text += ' ';
        for (int x = 0; x < m_nWidth; ++x)
            text += HasGround(x, y) ? '#' : '.';
        text += '\n';
    }
    return text + "at " + std::to_string(m_nLeft) + "," + std::to_string(m_nTop) + "\n";
}

Tests::SSwapWishes CFieldReader::Wishes() const
{
    Tests::SSwapWishes wishes;
    wishes.m_bPreferLocks = m_bNeedClear;
    // The walker stops before the first ground left on her way.
    for (const Tests::CBoardCell& cell : m_Way)
        if (HasGround(cell.x, cell.y))
        {
            wishes.m_Urgent.insert({cell.x, cell.y});
            if (wishes.m_Hold.x < 0)
                wishes.m_Hold = cell;
        }
    return wishes;
}

std::vector<SSwap> CFieldReader::Swaps() const
{
    Tests::CKindBoard kinds(m_nWidth, m_nHeight);
    Tests::CBoardCells ground;
    Tests::CExchanges exchanges;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            kinds[Tests::CBoardCell(x, y)] = Kind(x, y);
            if (HasGround(x, y))
                ground.insert({x, y});
            // Only figures seen take part: a cell under the walker or a tip is left alone.
            for (const Tests::CBoardCell to : {Tests::CBoardCell(x + 1, y), Tests::CBoardCell(x, y + 1)})
                if (to.x < m_nWidth && to.y < m_nHeight && Kind(x, y) >= 0 && Kind(to.x, to.y) >= 0 &&
                    Kind(x, y) != Kind(to.x, to.y))
                    exchanges.emplace_back(Tests::CBoardCell(x, y), to);
        }
    return Tests::RankSwaps(kinds, exchanges, ground, Wishes());
}

bool CFieldReader::ChooseSwap(SSwap& chosen)
{
    const std::vector<SSwap> swaps = Swaps();
    m_bChoseHint = false;
    if (swaps.empty())
    {
        // The hint pulses on the two cells of a move, a side apart.
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                for (const Tests::CBoardCell to : {Tests::CBoardCell(x + 1, y), Tests::CBoardCell(x, y + 1)})
                    if (m_Hinted[size_t(y * m_nWidth + x)] && to.x < m_nWidth && to.y < m_nHeight &&
                        m_Hinted[size_t(to.y * m_nWidth + to.x)])
                    {
                        chosen = SSwap();
                        chosen.m_From = Tests::CBoardCell(x, y);
                        chosen.m_To = to;
                        m_bChoseHint = true;
                        return true;
                    }
        return false;
    }
    const std::string field = Text();
    const auto key = [&](const SSwap& swap) {
        return field + std::to_string(swap.m_From.x) + "," + std::to_string(swap.m_From.y) + "-" +
               std::to_string(swap.m_To.x) + "," + std::to_string(swap.m_To.y);
    };
    const auto untried = std::find_if(swaps.begin(), swaps.end(), [&](const SSwap& swap) { return !m_Tried.count(key(swap)); });
    if (untried == swaps.end())
    {
        for (const SSwap& swap : swaps)
            m_Tried.erase(key(swap));
        chosen = swaps.front();
    }
    else
        chosen = *untried;
    m_Tried.insert(key(chosen));
    return true;
}

bool CFieldReader::FindTipButton(const CScreenShot& shot, int& x, int& y) const
{
    // The bubble's rows: a run of its face far wider than a cell (a cell's ground may share the
    // face's colour).
    for (uint32_t face : m_TipFaces)
    {
        int left = LOGICAL_WIDTH, right = -1, top = -1, bottom = -1;
        for (int py = 0; py < LOGICAL_HEIGHT; py += 2)
        {
            int run = 0;
            for (int px = 0; px <= LOGICAL_WIDTH; ++px)
            {
                if (px < LOGICAL_WIDTH && SameColour(shot.LogicalPixel(px, py), face, TIP_TOLERANCE))
                {
                    ++run;
                    continue;
                }
                if (run >= TIP_MIN_WIDTH)
                {
                    left = std::min(left, px - run);
                    right = std::max(right, px - 1);
                    top = top < 0 ? py : top;
                    bottom = py;
                }
                run = 0;
            }
        }
        if (bottom - top < BUTTON_MIN_HEIGHT * 2)
            continue;
        // From the bottom up, column by column from the middle outwards (the bubble keeps its
        // button at its right side): the first run of other colours at least a button tall, ended
        // by the face above it. The text's lines are parted by rows of the face, the corners are
        // left out.
        const int middle = (left + right) / 2;
        for (int step = 0; middle - step > left + CORNER_MARGIN || middle + step < right - CORNER_MARGIN; step += 4)
            for (const int column : {middle + step, middle - step})
            {
                if (column <= left + CORNER_MARGIN || column >= right - CORNER_MARGIN)
                    continue;
                int run = 0;
                for (int py = bottom; py >= top; --py)
                {
                    if (!SameColour(shot.LogicalPixel(column, py), face, TIP_TOLERANCE))
                    {
                        ++run;
                        continue;
                    }
                    if (run >= BUTTON_MIN_HEIGHT)
                    {
                        x = column;
                        y = py + 1 + run / 2;
                        return true;
                    }
                    run = 0;
                }
            }
    }
    return false;
}

} // namespace E2E
