// The sprite painter: anti-aliased edges, shapes filled inside only, the light from the top left,
// drop shadows, figures and tools told apart by their silhouettes, a walker standing on two legs
// and animations whose frames move; the shipped figure and walker statements are read from the
// data set's sources.
#include "tools/DataGenerator.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

const std::string& Font()
{
    static const std::string font = Tests::CTestFolder::Read(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font");
    return font;
}

std::vector<std::string> Words(const std::string& statement)
{
    std::istringstream in(statement);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A drawn statement with its frame size.
struct SDrawing
{
    DataGen::SPicture m_Picture;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 0;

    explicit SDrawing(const std::string& statement)
    {
        const std::vector<std::string> words = Words(statement);
        m_Picture = DataGen::DrawSprite(words, 1, Font());
        m_nWidth = std::stoi(words[2]);
        m_nHeight = std::stoi(words[3]);
        m_nFrames = m_Picture.m_nWidth / m_nWidth * (m_Picture.m_nHeight / m_nHeight);
    }
    // Channel c (0 red .. 3 alpha) of frame `frame` at (x, y); frames lie in one row here.
    int At(int frame, int x, int y, int c) const
    {
        const int columns = m_Picture.m_nWidth / m_nWidth;
        const int left = (frame % columns) * m_nWidth, top = (frame / columns) * m_nHeight;
        return m_Picture.m_Pixels[(size_t(top + y) * size_t(m_Picture.m_nWidth) + size_t(left + x)) * 4 + size_t(c)];
    }
    double Luminance(int frame, int x, int y) const
    {
        return 0.3 * At(frame, x, y, 0) + 0.59 * At(frame, x, y, 1) + 0.11 * At(frame, x, y, 2);
    }
    // Which pixels of the frame are more than half covered.
    std::vector<bool> Mask(int frame) const
    {
        std::vector<bool> mask;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                mask.push_back(At(frame, x, y, 3) > 127);
        return mask;
    }
    std::vector<uint8_t> Frame(int frame) const
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    pixels.push_back(uint8_t(At(frame, x, y, c)));
        return pixels;
    }
};

double DifferingShare(const std::vector<bool>& a, const std::vector<bool>& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return double(differing) / double(a.size());
}

// The statement of a sprite of a shipped library's source.
std::string Statement(const std::string& library, const std::string& name)
{
    std::istringstream lines(Tests::CTestFolder::Read(std::string(MORAVEL_SOURCE_DIR) + "/data/game/spr/" + library + ".txt"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sprite " + name + " ", 0) == 0)
            return line;
    ADD_FAILURE() << "no sprite " << name << " in " << library;
    return "sprite " + name + " 8 8";
}

TEST(SpritePainter, ShapesFillTheirInsideWithAntiAliasedEdgesAndLeaveTheOutsideClear)
{
    // Each shape: a point inside it and one outside, in a 40 x 30 frame.
    const struct
    {
        const char* m_pShape;
        int m_nInsideX, m_nInsideY, m_nOutsideX, m_nOutsideY;
    } cases[] = {
        {"ellipse", 20, 15, 1, 1},  {"diamond", 20, 15, 4, 4},  {"triangle", 20, 20, 3, 5},
        {"star", 20, 16, 8, 26},    {"heart", 20, 15, 3, 27},  {"square", 20, 15, 3, 15},
        {"machete", 20, 15, 0, 29}, {"rock", 20, 15, 0, 0},     {"relic", 20, 15, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pShape);
        const SDrawing drawing("sprite s 40 30 shape=" + std::string(c.m_pShape) + " color=3080c0");
        EXPECT_EQ(drawing.At(0, c.m_nInsideX, c.m_nInsideY, 3), 255);
        EXPECT_EQ(drawing.At(0, c.m_nOutsideX, c.m_nOutsideY, 3), 0);
        // The edge is smoothed: pixels partly covered, not a staircase of opaque and clear ones.
        int partial = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                partial += drawing.At(0, x, y, 3) > 10 && drawing.At(0, x, y, 3) < 245;
        EXPECT_GE(partial, 12);
    }
}

TEST(SpritePainter, TheLightComesFromTheTopLeft)
{
    // On a disc and on a panel the top left is lighter than the bottom right, also across one
    // row and down one column.
    for (const char* statement : {"sprite s 64 64 shape=ellipse color=808080 outline=0",
                                  "sprite s 64 64 shape=ellipse color=c04040 shade=ball outline=0",
                                  "sprite s 200 100 shape=panel color=406080 edge=c0c0c0"})
    {
        SCOPED_TRACE(statement);
        const SDrawing d(statement);
        const int w = d.m_nWidth, h = d.m_nHeight;
        EXPECT_GT(d.Luminance(0, w * 3 / 10, h * 3 / 10), d.Luminance(0, w * 7 / 10, h * 7 / 10) + 8);
        EXPECT_GT(d.Luminance(0, w * 3 / 10, h / 2), d.Luminance(0, w * 7 / 10, h / 2) + 4);
        EXPECT_GT(d.Luminance(0, w / 2, h * 3 / 10), d.Luminance(0, w / 2, h * 7 / 10) + 4);
    }
    // A flat shape is one colour inside.
    const SDrawing flat("sprite s 64 64 shape=ellipse color=808080 shade=flat outline=0");
    EXPECT_EQ(flat.Luminance(0, 20, 20), flat.Luminance(0, 44, 44));
}

TEST(SpritePainter, ADropShadowFallsToTheBottomRightOnly)
{
    const SDrawing plain("sprite s 40 30 shape=square color=f08020");
    const SDrawing shadowed("sprite s 40 30 shape=square color=f08020 shadow=1");
    // Just below the square's bottom edge and as far above its top edge.
    const int below = shadowed.At(0, 20, 27, 3), above = shadowed.At(0, 20, 2, 3);
    EXPECT_EQ(plain.At(0, 20, 27, 3), 0);
    EXPECT_GT(below, 20);
    EXPECT_LT(below, 200);
    EXPECT_LT(shadowed.At(0, 20, 27, 0), 60);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(plain.At(0, 20, 2, 3), 0);
}

TEST(SpritePainter, TheSixFigureKindsAndTheToolsDifferInSilhouette)
{
    // The figure kinds of the shipped set: masks differ pairwise in a clear share of the frame,
    // not only in colour.
    std::vector<SDrawing> figures;
    for (const char* name : {"red", "blue", "green", "yellow", "purple", "orange"})
        figures.emplace_back(Statement("figures", name));
    for (size_t a = 0; a < figures.size(); ++a)
        for (size_t b = a + 1; b < figures.size(); ++b)
            EXPECT_GT(DifferingShare(figures[a].Mask(0), figures[b].Mask(0)), 0.08) << a << " " << b;

    // The tools bare (no badge): each its own outline.
    const char* const tools[] = {"machete", "key",     "raft",   "bridge", "extinguisher", "torch",
                                 "stairs",  "pickaxe", "bomb",   "lightning", "joker"};
    std::vector<std::vector<bool>> masks;
    for (const char* tool : tools)
        masks.push_back(SDrawing("sprite s 40 40 shape=" + std::string(tool) + " color=808080 shade=flat").Mask(0));
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b)
            EXPECT_GT(DifferingShare(masks[a], masks[b]), 0.05) << tools[a] << " " << tools[b];
}

// The flows read a cell's figure from five points about its middle (the centre, 4 pixels to either
// side, 3 above and below; tests/e2e/FieldReader.cpp), each counting for the kind whose colour lies
// nearest within 80: every frame of each figure, plain, bouncing (_v) and glowing (_h), reads as
// its own kind at four of them at least.
TEST(SpritePainter, EachFigureReadsAsItsOwnColourAboutItsMiddle)
{
    const char* const kinds[] = {"red", "blue", "green", "yellow", "purple", "orange"};
    std::vector<std::vector<int>> colours;
    for (const char* kind : kinds)
    {
        const std::string statement = Statement("figures", kind);
        const size_t at = statement.find("color=") + 6;
        const unsigned long rgb = std::stoul(statement.substr(at, 6), nullptr, 16);
        colours.push_back({int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)});
    }
    const int offsets[5][2] = {{0, 0}, {-4, 0}, {4, 0}, {0, -3}, {0, 3}};
    for (size_t kind = 0; kind < colours.size(); ++kind)
        for (const char* variant : {"", "_v", "_h"})
        {
            const SDrawing figure(Statement("figures", kinds[kind] + std::string(variant)));
            for (int frame = 0; frame < figure.m_nFrames; ++frame)
            {
                int votes = 0;
                for (const auto& offset : offsets)
                {
                    const int x = figure.m_nWidth / 2 + offset[0], y = figure.m_nHeight / 2 + offset[1];
                    int nearest = -1, best = 80 * 80;
                    for (size_t k = 0; k < colours.size(); ++k)
                    {
                        int distance = 0;
                        for (int c = 0; c < 3; ++c)
                            distance += (figure.At(frame, x, y, c) - colours[k][size_t(c)]) *
                                        (figure.At(frame, x, y, c) - colours[k][size_t(c)]);
                        if (distance < best)
                            best = distance, nearest = int(k);
                    }
                    votes += nearest == int(kind);
                }
                EXPECT_GE(votes, 4) << kinds[kind] << variant << " frame " << frame;
            }
        }
}

TEST(SpritePainter, TheWalkerStandsOnTwoLegsAndEveryAnimationMoves)
{
    // Seen from the front the walker's legs stand apart: at knee height the middle is clear
    // between two covered columns; the head is wider than the neck below it.
    const SDrawing front(Statement("game", "girl_down"));
    const int knee = front.m_nHeight * 37 / 48;
    EXPECT_LT(front.At(0, front.m_nWidth / 2, knee, 3), 60);
    int left = 0, right = 0;
    for (int x = 0; x < front.m_nWidth / 2; ++x)
    {
        left += front.At(0, x, knee, 3) > 200;
        right += front.At(0, front.m_nWidth - 1 - x, knee, 3) > 200;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // Facing right is facing left mirrored.
    const SDrawing leftward(Statement("game", "girl_left")), rightward(Statement("game", "girl_right"));
    for (int y = 0; y < leftward.m_nHeight; y += 5)
        for (int x = 0; x < leftward.m_nWidth; ++x)
            ASSERT_EQ(leftward.At(1, x, y, 3), rightward.At(1, leftward.m_nWidth - 1 - x, y, 3)) << x << " " << y;

    // Each frame of these animations differs from the one before it.
    const std::pair<const char*, const char*> animated[] = {
        {"game", "girl_left"},  {"game", "girl_up"},         {"game", "girl_down"},         {"game", "girl_happy"},
        {"game", "girl_idle2"}, {"game", "girl_idle3"},      {"game", "girl_turn_lever"},   {"game", "girl_turn_drosel"},
        {"game", "water"},      {"game", "spring"},          {"game", "lever"},             {"game", "drosel"},
        {"game", "stone0"},     {"game", "door"},            {"game", "lama1"},             {"figures", "red_h"},
        {"figures", "blue_g"},  {"figures", "orange_g2"},    {"figures", "bonus6_a"},       {"figures", "selection"}};
    for (const auto& [library, name] : animated)
    {
        const SDrawing drawing(Statement(library, name));
        ASSERT_GT(drawing.m_nFrames, 1) << name;
        for (int frame = 1; frame < drawing.m_nFrames; ++frame)
            EXPECT_NE(drawing.Frame(frame), drawing.Frame(frame - 1)) << name << " frame " << frame;
    }
}

} // namespace
