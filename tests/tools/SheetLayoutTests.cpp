// The sheets of the generator's sprite libraries: frames laid out on square sheets whose side is a
// power of two, apart from each other and from the other groups' sheets, on sheets they fill well;
// each frame's pixels copied as drawn with a ring of its own edge pixels.
#include "tools/SheetLayout.h"

#include "engine/core/Exception.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace
{

using DataGen::SSheetLayout;
using DataGen::SSheetPicture;
using DataGen::SSheetPlace;

int64_t Area(const SSheetLayout& layout)
{
    return std::accumulate(layout.m_Sides.begin(), layout.m_Sides.end(), int64_t(0),
                           [](int64_t sum, int side) { return sum + int64_t(side) * side; });
}

// Every frame with its ring inside its sheet and clear of every other frame's ring; each sheet a
// power of two; sheets shared only within a group.
void ExpectSound(const std::vector<SSheetPicture>& pictures, const SSheetLayout& layout)
{
    const int ring = DataGen::SHEET_RING;
    for (int side : layout.m_Sides)
    {
        EXPECT_EQ(side & (side - 1), 0) << side;
        EXPECT_LE(side, DataGen::MAX_SHEET_SIDE);
    }
    ASSERT_EQ(layout.m_Places.size(), pictures.size());
    struct SBox
    {
        int sheet, left, top, right, bottom;
    };
    std::vector<SBox> boxes;
    std::vector<int> groupOfSheet(layout.m_Sides.size(), -1);
    for (size_t p = 0; p < pictures.size(); ++p)
    {
        ASSERT_EQ(layout.m_Places[p].size(), size_t(pictures[p].m_nFrames)) << p;
        for (const SSheetPlace& place : layout.m_Places[p])
        {
            ASSERT_GE(place.m_nSheet, 0);
            ASSERT_LT(size_t(place.m_nSheet), layout.m_Sides.size());
            const int side = layout.m_Sides[size_t(place.m_nSheet)];
            const SBox box{place.m_nSheet, place.m_nLeft - ring, place.m_nTop - ring,
                           place.m_nLeft + pictures[p].m_nWidth + ring, place.m_nTop + pictures[p].m_nHeight + ring};
            EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= side && box.bottom <= side)
                << "picture " << p << " at " << place.m_nLeft << ", " << place.m_nTop << " on a sheet of " << side;
            for (const SBox& other : boxes)
                EXPECT_FALSE(other.sheet == box.sheet && other.left < box.right && box.left < other.right &&
                             other.top < box.bottom && box.top < other.bottom)
                    << "picture " << p << " overlaps a frame at " << other.left << ", " << other.top;
            boxes.push_back(box);
            int& group = groupOfSheet[size_t(place.m_nSheet)];
            EXPECT_TRUE(group < 0 || group == pictures[p].m_nGroup) << "sheet " << place.m_nSheet << " mixes groups";
            group = pictures[p].m_nGroup;
        }
    }
}

TEST(SheetLayout, FramesLieApartOnSquarePowerOfTwoSheetsTheyFillWell)
{
    const struct
    {
        const char* m_pWhat;
        std::vector<SSheetPicture> m_Pictures;
        std::vector<int> m_Sides;
    } cases[] = {
        // Eight 64 x 64 frames (a strip of 512 x 64, which Direct3D 8 made 512 x 512): nine fit
        // a 256 x 256 sheet with their rings.
        {"a strip of frames", {{64, 64, 8, 0}}, {256}},
        // Nine story pages of 680 x 420 fill one 2048 x 2048 sheet (16 MB) better than the five
        // 1024 x 1024 sheets (20 MB) two a sheet would take.
        {"large frames", {{680, 420, 9, 0}}, {2048}},
        // A picture of the screen's size takes a 1024 x 1024 sheet; small pictures go beside it
        // rather than on a sheet of their own.
        {"a screen with small pictures", {{800, 600, 1, 0}, {100, 100, 8, 0}, {24, 24, 3, 0}}, {1024}},
        // The pictures that keep their pixels never share a sheet with the others.
        {"two groups", {{100, 100, 4, 0}, {100, 100, 4, 1}}, {256, 256}},
        // A frame of exactly a sheet's side takes the next, for its ring.
        {"a frame of a power of two", {{256, 256, 1, 0}}, {512}},
        // More frames than the largest sheet holds (four of these) go on to further sheets.
        {"more than one large sheet", {{1000, 1000, 9, 0}}, {2048, 2048, 1024}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pWhat);
        const SSheetLayout layout = DataGen::LayOutSheets(c.m_Pictures);
        ExpectSound(c.m_Pictures, layout);
        std::vector<int> sides = layout.m_Sides;
        std::sort(sides.rbegin(), sides.rend());
        EXPECT_EQ(sides, c.m_Sides);
    }
}

TEST(SheetLayout, ManyMixedPicturesTakeLittleMoreThanTheirFrames)
{
    // A library of figures: forty pictures of different sizes and frame counts.
    std::vector<SSheetPicture> pictures;
    int64_t frames = 0;
    for (int i = 0; i < 40; ++i)
    {
        const SSheetPicture picture{24 + (i * 7) % 50, 20 + (i * 13) % 40, 1 + i % 6, 0};
        pictures.push_back(picture);
        frames += int64_t(picture.m_nWidth + 2) * (picture.m_nHeight + 2) * picture.m_nFrames;
    }
    const SSheetLayout layout = DataGen::LayOutSheets(pictures);
    ExpectSound(pictures, layout);
    EXPECT_LE(double(Area(layout)), 1.3 * double(frames)) << layout.m_Sides.size() << " sheets";
}

TEST(SheetLayout, EachFrameIsCopiedAsDrawnWithARingOfItsOwnEdge)
{
    // Two pictures: three 3 x 2 frames two to a row, and one 2 x 2 frame; each pixel tells its
    // picture, frame and place.
    const std::vector<SSheetPicture> pictures = {{3, 2, 3, 0}, {2, 2, 1, 0}};
    const std::vector<int> columns = {2, 1};
    auto drawn = [](int picture, int frame, int x, int y) {
        return std::array<uint8_t, 4>{uint8_t(picture * 100 + frame), uint8_t(x), uint8_t(y), uint8_t(200 + frame)};
    };
    std::vector<DataGen::SPicture> drawings(2);
    for (size_t p = 0; p < pictures.size(); ++p)
    {
        const SSheetPicture& picture = pictures[p];
        DataGen::SPicture& drawing = drawings[p];
        drawing.m_nWidth = columns[p] * picture.m_nWidth;
        drawing.m_nHeight = (picture.m_nFrames + columns[p] - 1) / columns[p] * picture.m_nHeight;
        drawing.m_Pixels.assign(size_t(drawing.m_nWidth) * size_t(drawing.m_nHeight) * 4, 0);
        for (int f = 0; f < picture.m_nFrames; ++f)
            for (int y = 0; y < picture.m_nHeight; ++y)
                for (int x = 0; x < picture.m_nWidth; ++x)
                {
                    const int left = (f % columns[p]) * picture.m_nWidth, top = (f / columns[p]) * picture.m_nHeight;
                    const auto pixel = drawn(int(p), f, x, y);
                    std::copy(pixel.begin(), pixel.end(),
                              &drawing.m_Pixels[(size_t(top + y) * size_t(drawing.m_nWidth) + size_t(left + x)) * 4]);
                }
    }
    const SSheetLayout layout = DataGen::LayOutSheets(pictures);
    const std::vector<DataGen::SPicture> sheets = DataGen::PaintSheets(layout, pictures, {&drawings[0], &drawings[1]}, columns);
    ASSERT_EQ(sheets.size(), layout.m_Sides.size());
    std::vector<int> covered(sheets.size(), 0);
    for (size_t p = 0; p < pictures.size(); ++p)
        for (int f = 0; f < pictures[p].m_nFrames; ++f)
        {
            const SSheetPlace& place = layout.m_Places[p][size_t(f)];
            const DataGen::SPicture& sheet = sheets[size_t(place.m_nSheet)];
            ASSERT_EQ(sheet.m_nWidth, layout.m_Sides[size_t(place.m_nSheet)]);
            ASSERT_EQ(sheet.m_nHeight, sheet.m_nWidth);
            for (int y = -1; y <= pictures[p].m_nHeight; ++y)
                for (int x = -1; x <= pictures[p].m_nWidth; ++x)
                {
                    const uint8_t* at =
                        &sheet.m_Pixels[(size_t(place.m_nTop + y) * size_t(sheet.m_nWidth) + size_t(place.m_nLeft + x)) * 4];
                    const auto expected = drawn(int(p), f, std::clamp(x, 0, pictures[p].m_nWidth - 1),
                                                std::clamp(y, 0, pictures[p].m_nHeight - 1));
                    EXPECT_EQ(std::vector<uint8_t>(at, at + 4), std::vector<uint8_t>(expected.begin(), expected.end()))
                        << "picture " << p << " frame " << f << " at " << x << ", " << y;
                    ++covered[size_t(place.m_nSheet)];
                }
        }
    // Nothing else drawn: every other pixel is clear.
    for (size_t s = 0; s < sheets.size(); ++s)
    {
        int set = 0;
        for (size_t i = 3; i < sheets[s].m_Pixels.size(); i += 4)
            set += sheets[s].m_Pixels[i] != 0;
        EXPECT_EQ(set, covered[s]) << "sheet " << s;
    }
}

TEST(SheetLayout, AFrameNoSheetHoldsOrAnEmptyPictureIsRefused)
{
    const struct
    {
        SSheetPicture m_Picture;
        const char* m_pMessage;
    } cases[] = {
        {{2047, 10, 1, 0}, "a frame of 2047 x 10 is larger than a sheet (2048 x 2048 with its ring of 1)"},
        {{10, 2100, 1, 0}, "a frame of 10 x 2100 is larger than a sheet (2048 x 2048 with its ring of 1)"},
        {{0, 10, 1, 0}, "a picture of 0 x 10 with 1 frames has nothing to lay out"},
        {{10, 10, 0, 0}, "a picture of 10 x 10 with 0 frames has nothing to lay out"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tests::ThrownMessage([&] { DataGen::LayOutSheets({{8, 8, 2, 0}, c.m_Picture}); }), c.m_pMessage);
}

} // namespace
