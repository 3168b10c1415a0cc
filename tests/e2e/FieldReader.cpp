#include "tests/e2e/FieldReader.h"

#include "tests/support/TestFolder.h"

#include <algorithm>
#include <map>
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
// The button is taller than the bubble's rim and its tail.
constexpr int BUTTON_MIN_HEIGHT = 16;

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
            for (int k = 1; !Value(line, "fig" + std::to_string(k)).empty(); ++k)
                kinds.push_back(Value(line, "fig" + std::to_string(k)));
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
    m_Layers.assign(cells, 0);
    m_Tries.assign(cells, 0);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
        {
            const auto entry = legend.find(rows[size_t(y)][size_t(x)]);
            if (entry == legend.end() || entry->second.find("figures=") == std::string::npos)
                continue;
            m_Field[size_t(y * m_nWidth + x)] = true;
            const std::string locks = Value(entry->second, "locks");
            if (locks.rfind("lock", 0) == 0)
            {
                m_Ground.push_back({x, y});
                m_Layers[size_t(y * m_nWidth + x)] = std::max(1, std::atoi(locks.c_str() + 4));
            }
        }

    // Each kind's colour, as the generator is told to draw it.
    const std::string figures = Tests::CTestFolder::Read(source + "/spr/figures.txt");
    for (const std::string& kind : kinds)
    {
        const size_t at = figures.find("sprite " + kind + " ");
        const size_t end = figures.find('\n', at);
        const std::string colour = at == std::string::npos ? "" : Value(figures.substr(at, end - at), "color");
        if (colour.empty())
            throw std::runtime_error("spr/figures.txt draws no figure '" + kind + "'");
        m_Colours.push_back(uint32_t(std::stoul(colour, nullptr, 16)));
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
    for (size_t k = 0; k < votes.size(); ++k)
        if (votes[k] >= 3)
            return int(k);
    return -1;
}

bool CFieldReader::Read(const CScreenShot& shot)
{
    // The screen's cells under every placing of the grid: the placing under which the board's
    // cells show the most figures is the field's.
    int bestCount = -1;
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
            if (any <= bestCount)
                continue;
            for (int top = 0; top + m_nHeight <= rows; ++top)
                for (int left = 0; left + m_nWidth <= columns; ++left)
                {
                    int count = 0;
                    for (int y = 0; y < m_nHeight; ++y)
                        for (int x = 0; x < m_nWidth; ++x)
                            if (m_Field[size_t(y * m_nWidth + x)])
                                count += seen[size_t((top + y) * columns + left + x)];
                    if (count > bestCount)
                    {
                        bestCount = count;
                        m_nLeft = px + left * m_nCellW;
                        m_nTop = py + top * m_nCellH;
                    }
                }
        }
    int cells = 0;
    for (bool field : m_Field)
        cells += field ? 1 : 0;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            m_Kinds[size_t(y * m_nWidth + x)] =
                m_Field[size_t(y * m_nWidth + x)] ? Classify(shot, CentreX(x), CentreY(y)) : -1;
    // Half the board at least: the walker, a tip or a falling column may hide the rest.
    return bestCount * 2 >= cells;
}

std::string CFieldReader::Text() const
{
    std::string text;
    for (int y = 0; y < m_nHeight; ++y)
    {
        for (int x = 0; x < m_nWidth; ++x)
            text += Kind(x, y) < 0 ? '.' : char('0' + Kind(x, y));
        text += '\n';
    }
    return text + "at " + std::to_string(m_nLeft) + "," + std::to_string(m_nTop) + "\n";
}

std::vector<SSwap> CFieldReader::Swaps() const
{
    std::vector<SSwap> swaps;
    std::vector<int> kinds = m_Kinds;
    const auto kind = [&](int x, int y) {
        return x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight ? -1 : kinds[size_t(y * m_nWidth + x)];
    };
    // The cells of the lines of three or more through (x, y).
    const auto lines = [&](int x, int y, std::vector<SCell>& matched) {
        const int k = kind(x, y);
        if (k < 0)
            return;
        for (const auto& step : {std::make_pair(1, 0), std::make_pair(0, 1)})
        {
            int begin = 0, end = 0;
            while (kind(x - (begin + 1) * step.first, y - (begin + 1) * step.second) == k)
                ++begin;
            while (kind(x + (end + 1) * step.first, y + (end + 1) * step.second) == k)
                ++end;
            if (begin + end + 1 >= 3)
                for (int i = -begin; i <= end; ++i)
                    matched.push_back({x + i * step.first, y + i * step.second});
        }
    };
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            for (const SCell to : {SCell{x + 1, y}, SCell{x, y + 1}})
            {
                const int a = kind(x, y);
                const int b = kind(to.x, to.y);
                if (a < 0 || b < 0 || a == b)
                    continue;
                std::swap(kinds[size_t(y * m_nWidth + x)], kinds[size_t(to.y * m_nWidth + to.x)]);
                SSwap swap{{x, y}, to, {}};
                lines(x, y, swap.matched);
                lines(to.x, to.y, swap.matched);
                std::swap(kinds[size_t(y * m_nWidth + x)], kinds[size_t(to.y * m_nWidth + to.x)]);
                if (!swap.matched.empty())
                    swaps.push_back(swap);
            }
    return swaps;
}

bool CFieldReader::ChooseSwap(SSwap& chosen)
{
    std::vector<SSwap> swaps = Swaps();
    if (swaps.empty())
        return false;
    std::shuffle(swaps.begin(), swaps.end(), m_Random);
    const auto aim = [&](const SSwap& swap) {
        int ground = 0;
        for (const SCell& cell : swap.matched)
            ground += m_Layers[size_t(cell.y * m_nWidth + cell.x)];
        return ground;
    };
    const auto tries = [&](const SSwap& swap) { return m_Tries[size_t(swap.from.y * m_nWidth + swap.from.x)]; };
    chosen = *std::max_element(swaps.begin(), swaps.end(), [&](const SSwap& a, const SSwap& b) {
        return aim(a) != aim(b) ? aim(a) < aim(b) : tries(a) > tries(b);
    });
    ++m_Tries[size_t(chosen.from.y * m_nWidth + chosen.from.x)];
    for (const SCell& cell : chosen.matched)
    {
        int& layers = m_Layers[size_t(cell.y * m_nWidth + cell.x)];
        layers = std::max(0, layers - 1);
    }
    // Ground the flow believes cleared may still lie there (a reading may have been wrong): once
    // none is believed left, every ground cell is aimed at again.
    if (std::all_of(m_Ground.begin(), m_Ground.end(),
                    [&](const SCell& cell) { return m_Layers[size_t(cell.y * m_nWidth + cell.x)] == 0; }))
        for (const SCell& cell : m_Ground)
            m_Layers[size_t(cell.y * m_nWidth + cell.x)] = 1;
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
        // From the bottom up the middle column: the first run of other colours at least a button
        // tall, ended by the face above it.
        const int middle = (left + right) / 2;
        int run = 0;
        for (int py = bottom; py >= top; --py)
        {
            if (!SameColour(shot.LogicalPixel(middle, py), face, TIP_TOLERANCE))
            {
                ++run;
                continue;
            }
            if (run >= BUTTON_MIN_HEIGHT)
            {
                x = middle;
                y = py + 1 + run / 2;
                return true;
            }
            run = 0;
        }
    }
    return false;
}

} // namespace E2E
