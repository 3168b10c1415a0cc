#include "tools/SheetLayout.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

using Engine::CException;

namespace DataGen
{
namespace
{

// What a sheet costs beside its area, in pixels: each is a texture to bind and a bitmap to decode.
constexpr int64_t SHEET_COST = 128 * 128;
// The smallest sheet.
constexpr int MIN_SHEET_SIDE = 16;

struct SBox
{
    int x, y, w, h;
    bool Contains(const SBox& other) const
    {
        return other.x >= x && other.y >= y && other.x + other.w <= x + w && other.y + other.h <= y + h;
    }
    bool Overlaps(const SBox& other) const
    {
        return other.x < x + w && x < other.x + other.w && other.y < y + h && y < other.y + other.h;
    }
};

// A frame with its ring, to be placed.
struct SItem
{
    int w, h;
    int picture, frame;
};

int SideFor(int size)
{
    int side = MIN_SHEET_SIDE;
    while (side < size)
        side *= 2;
    return side;
}

// The free space of a sheet as its maximal free rectangles.
class CFreeSpace
{
public:
    explicit CFreeSpace(int side) : m_Free{{0, 0, side, side}} {}

    // Places a w x h box where it leaves the least space beside it (the shorter leftover side,
    // then the longer, then the topmost, leftmost); false when it fits nowhere.
    bool Place(int w, int h, int& x, int& y)
    {
        const SBox* best = nullptr;
        std::tuple<int, int, int, int> bestKey;
        for (const SBox& box : m_Free)
        {
            if (w > box.w || h > box.h)
                continue;
            const int across = box.w - w, down = box.h - h;
            const std::tuple<int, int, int, int> key(std::min(across, down), std::max(across, down), box.y, box.x);
            if (!best || key < bestKey)
            {
                best = &box;
                bestKey = key;
            }
        }
        if (!best)
            return false;
        x = best->x;
        y = best->y;
        Take({x, y, w, h});
        return true;
    }

private:
    void Take(const SBox& used)
    {
        // The boxes the used one overlaps give way to their parts beside it.
        std::vector<SBox> parts;
        size_t kept = 0;
        for (const SBox& box : m_Free)
        {
            if (!box.Overlaps(used))
            {
                m_Free[kept++] = box;
                continue;
            }
            if (used.x > box.x)
                parts.push_back({box.x, box.y, used.x - box.x, box.h});
            if (used.x + used.w < box.x + box.w)
                parts.push_back({used.x + used.w, box.y, box.x + box.w - used.x - used.w, box.h});
            if (used.y > box.y)
                parts.push_back({box.x, box.y, box.w, used.y - box.y});
            if (used.y + used.h < box.y + box.h)
                parts.push_back({box.x, used.y + used.h, box.w, box.y + box.h - used.y - used.h});
        }
        m_Free.resize(kept);
        // Only the maximal ones stay: a part inside a box kept or inside another part goes (of
        // two equal parts, the later). A box kept lies inside no part, for each part lies inside
        // a box that was maximal beside it.
        for (size_t i = 0; i < parts.size(); ++i)
        {
            bool inside = false;
            for (size_t j = 0; j < kept && !inside; ++j)
                inside = m_Free[j].Contains(parts[i]);
            for (size_t j = 0; j < parts.size() && !inside; ++j)
                inside = j != i && parts[j].Contains(parts[i]) && (!parts[i].Contains(parts[j]) || j < i);
            if (!inside)
                m_Free.push_back(parts[i]);
        }
    }

    std::vector<SBox> m_Free;
};

// One sheet of side `side` filled from `items` (indices into the items, largest first): where
// each placed one lies and the indices of those left over.
struct SFill
{
    std::vector<std::pair<int, SBox>> m_Placed;
    std::vector<int> m_Left;
};

SFill Fill(const std::vector<SItem>& items, const std::vector<int>& order, int side)
{
    SFill fill;
    CFreeSpace space(side);
    for (int index : order)
    {
        const SItem& item = items[size_t(index)];
        int x = 0, y = 0;
        if (space.Place(item.w, item.h, x, y))
            fill.m_Placed.push_back({index, {x, y, item.w, item.h}});
        else
            fill.m_Left.push_back(index);
    }
    return fill;
}

// The side of the next sheet for the items left (largest first): of the sheets from the smallest
// that holds the largest item up to the largest, the one whose frames fill the most of its area
// and of SHEET_COST beside it; of two alike, the larger.
int NextSide(const std::vector<SItem>& items, const std::vector<int>& left)
{
    int largest = 0;
    for (int index : left)
        largest = std::max({largest, items[size_t(index)].w, items[size_t(index)].h});
    int best = 0;
    double bestShare = -1;
    for (int side = SideFor(largest); side <= MAX_SHEET_SIDE; side *= 2)
    {
        const SFill fill = Fill(items, left, side);
        int64_t area = 0;
        for (const auto& placed : fill.m_Placed)
            area += int64_t(placed.second.w) * placed.second.h;
        const double share = double(area) / double(int64_t(side) * side + SHEET_COST);
        if (share >= bestShare)
        {
            best = side;
            bestShare = share;
        }
        if (fill.m_Left.empty())
            break;
    }
    return best;
}

} // namespace

SSheetLayout LayOutSheets(const std::vector<SSheetPicture>& pictures)
{
    SSheetLayout layout;
    layout.m_Places.resize(pictures.size());
    std::map<int, std::vector<SItem>> groups;
    for (size_t p = 0; p < pictures.size(); ++p)
    {
        const SSheetPicture& picture = pictures[p];
        const int w = picture.m_nWidth + 2 * SHEET_RING, h = picture.m_nHeight + 2 * SHEET_RING;
        if (picture.m_nWidth <= 0 || picture.m_nHeight <= 0 || picture.m_nFrames <= 0)
            throw CException("a picture of %d x %d with %d frames has nothing to lay out", picture.m_nWidth,
                             picture.m_nHeight, picture.m_nFrames);
        if (w > MAX_SHEET_SIDE || h > MAX_SHEET_SIDE)
            throw CException("a frame of %d x %d is larger than a sheet (%d x %d with its ring of %d)", picture.m_nWidth,
                             picture.m_nHeight, MAX_SHEET_SIDE, MAX_SHEET_SIDE, SHEET_RING);
        layout.m_Places[p].resize(size_t(picture.m_nFrames));
        for (int f = 0; f < picture.m_nFrames; ++f)
            groups[picture.m_nGroup].push_back({w, h, int(p), f});
    }
    for (const auto& group : groups)
    {
        const std::vector<SItem>& items = group.second;
        // Largest first: by the longer side, then the area, then as listed.
        std::vector<int> order(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const SItem& x = items[size_t(a)];
            const SItem& y = items[size_t(b)];
            return std::make_tuple(std::max(x.w, x.h), x.w * x.h) > std::make_tuple(std::max(y.w, y.h), y.w * y.h);
        });
        std::vector<int> left = order;
        while (!left.empty())
        {
            const int side = NextSide(items, left);
            const SFill fill = Fill(items, left, side);
            const int sheet = int(layout.m_Sides.size());
            layout.m_Sides.push_back(side);
            for (const auto& [index, box] : fill.m_Placed)
            {
                const SItem& item = items[size_t(index)];
                layout.m_Places[size_t(item.picture)][size_t(item.frame)] = {sheet, box.x + SHEET_RING,
                                                                               box.y + SHEET_RING};
            }
            left = fill.m_Left;
        }
    }
    return layout;
}

std::vector<SPicture> PaintSheets(const SSheetLayout& layout, const std::vector<SSheetPicture>& pictures,
                                  const std::vector<const SPicture*>& drawings, const std::vector<int>& columns)
{
    std::vector<SPicture> sheets(layout.m_Sides.size());
    for (size_t s = 0; s < sheets.size(); ++s)
    {
        sheets[s].m_nWidth = sheets[s].m_nHeight = layout.m_Sides[s];
        sheets[s].m_Pixels.assign(size_t(layout.m_Sides[s]) * size_t(layout.m_Sides[s]) * 4, 0);
    }
    for (size_t p = 0; p < pictures.size(); ++p)
    {
        const SSheetPicture& picture = pictures[p];
        const SPicture& drawing = *drawings[p];
        for (int f = 0; f < picture.m_nFrames; ++f)
        {
            const SSheetPlace& place = layout.m_Places[p][size_t(f)];
            SPicture& sheet = sheets[size_t(place.m_nSheet)];
            const int left = (f % columns[p]) * picture.m_nWidth;
            const int top = (f / columns[p]) * picture.m_nHeight;
            // The frame and its ring: each ring pixel repeats the frame's nearest edge pixel.
            for (int y = -SHEET_RING; y < picture.m_nHeight + SHEET_RING; ++y)
            {
                const int from = top + std::clamp(y, 0, picture.m_nHeight - 1);
                for (int x = -SHEET_RING; x < picture.m_nWidth + SHEET_RING; ++x)
                {
                    const int fromX = left + std::clamp(x, 0, picture.m_nWidth - 1);
                    const uint8_t* source = &drawing.m_Pixels[(size_t(from) * size_t(drawing.m_nWidth) + size_t(fromX)) * 4];
                    uint8_t* target = &sheet.m_Pixels[(size_t(place.m_nTop + y) * size_t(sheet.m_nWidth) +
                                                       size_t(place.m_nLeft + x)) *
                                                      4];
                    std::copy(source, source + 4, target);
                }
            }
        }
    }
    return sheets;
}

} // namespace DataGen
