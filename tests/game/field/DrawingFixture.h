#pragma once
// A heads-up display board whose sprites have sizes no other sprite has, so that a drawn quad
// tells its sprite: the statue, a wall, the ways' pieces, the doors and the walker's door leaves,
// the relic gauge, the tool slot buttons (four frames of 30 x 44) with their fill line, a
// pointer picture, the room's wall, tile frame, preview, background and clock bar. The score font
// has a glyph width of its own for each character ("x" 3, "%" 4, digit d 10 + d; all 11 high).
// The game layout adds the relic gauge's objects and the layers "canvas" and "bottom_menu" (a
// 48 x 10 picture at (0, 500)), "bottom_menu2" (52 x 10 at (0, 520)) and "room"; the screen's
// layout has "anim" (56 x 10 at (0, 540)) and "anim2" (60 x 10 at (0, 560)).

#include "HudFixture.h"

#include "engine/graphics/DrawCommand.h"
#include "tests/engine/sprites/FontTestSupport.h"

#include <algorithm>
#include <cmath>

namespace BoardTest
{

// One quad the driver drew: its size, its top-left corner, its colour, whether its picture runs
// right to left, and the rows of the 64-pixel test picture it shows.
struct SQuad
{
    int width = 0;
    int height = 0;
    float left = 0.0f;
    float top = 0.0f;
    uint32_t color = 0;
    bool mirrored = false;
    int firstRow = 0;
    int endRow = 0;

    bool Is(int w, int h) const { return width == w && height == h; }
};

class FieldDrawing : public HudBoard
{
public:
    static constexpr int GLYPH_HEIGHT = 11;

    std::vector<SSpriteSpec> Sprites() const override
    {
        std::vector<SSpriteSpec> specs = HudBoard::Sprites();
        // The tool slot buttons: normal, -, -, active.
        for (SSpriteSpec& spec : specs)
            if (std::string(spec.name).rfind("bonus_b", 0) == 0)
                spec = {spec.name, 4, 30, 44};
        for (const SSpriteSpec& spec :
             std::vector<SSpriteSpec>{{"statue", 1, 60, 45},       {"wall", 1, 37, 27},
                                      {"water", 2, 40, 30},        {"bridge2", 2, 40, 30},
                                      {"stairs", 2, 40, 30},       {"door", 2, 50, 50},
                                      {"door_teleport", 2, 50, 50}, {"door_teleport_dest", 2, 50, 50},
                                      {"fire", 1, 40, 30},         {"dynamite", 1, 40, 30},
                                      {"tool_indicator", 2, 22, 40}, {"bonus_b_line", 1, 44, 4},
                                      {"pointer", 1, 26, 18},      {"leaf", 4, 18, 26},
                                      {"leaf2", 4, 14, 26},        {"room_tiles1", 2, 40, 40},
                                      {"room_tile", 2, 22, 22},    {"room_tiles_preview1", 1, 24, 18},
                                      {"room_back", 1, 46, 34},    {"room_bar", 1, 50, 6},
                                      {"menu_a", 1, 48, 10},       {"menu_b", 1, 52, 10},
                                      {"anim_a", 1, 56, 10},       {"anim_b", 1, 60, 10},
                                      {"canvas_a", 1, 62, 9},      {"relic1-1", 1, 16, 14}})
            specs.push_back(spec);
        return specs;
    }
    void SetUp() override
    {
        HudBoard::SetUp();
        const std::string file = "file spr/figures" + std::to_string(m_nLibraries) + ".spr\n";
        std::string description =
            file + "sprite glass\nsprite tool_indicator\nsprite menu_a\nsprite menu_b\nsprite canvas_a\n"
                   "sprite room_back\nsprite room_bar\n"
                   "layer canvas\nobject sprite canvas at=0,580 sprite=canvas_a size=62,9 pivot=0,0\n"
                   "layer bottom_menu\nobject sprite menu at=0,500 sprite=menu_a size=48,10 pivot=0,0\n"
                   "layer bottom_menu2\nobject sprite menu at=0,520 sprite=menu_b size=52,10 pivot=0,0\n"
                   "layer room\n"
                   "object point tiles at=100,100 size=40,40 pivot=0,0\n"
                   "object point preview at=600,100 size=24,18 pivot=0,0\n"
                   "object sprite room_background sprite=room_back at=300,400 size=46,34 pivot=0,0\n"
                   "object sprite room_time_indicator sprite=room_bar at=600,20 size=50,6 pivot=0,0\n"
                   "layer top_menu\n"
                   "object sprite tool_indicator sprite=tool_indicator at=10,300 size=22,40 pivot=0,0\n"
                   "object point tool_indicator_percent at=10,350 size=22,10 pivot=0,0\n";
        // The bar's buttons as the heads-up display's fixture lays them out.
        for (int k = 0; k < 11; ++k)
            description += "object sprite bonus" + std::to_string(k + 1) + " sprite=glass at=" + std::to_string(100 * k) +
                           ",10 size=30,20 pivot=0,0\n";
        for (int k = 0; k < 8; ++k)
            description += "object sprite bonus" + std::to_string(k + 1) + "_a sprite=glass at=" +
                           std::to_string(100 * k + 50) + ",40 size=30,20 pivot=0,0\n";
        m_pState->gamePlace = Layout("field", description);
        ASSERT_TRUE(m_pState->gamePlace);
        m_Screen.m_pLevelPlace =
            Layout("screen", file + "sprite anim_a\nsprite anim_b\n"
                                    "layer anim\nobject sprite a at=0,540 sprite=anim_a size=56,10 pivot=0,0\n"
                                    "layer anim2\nobject sprite b at=0,560 sprite=anim_b size=60,10 pivot=0,0\n");
        ASSERT_TRUE(m_Screen.m_pLevelPlace);
        m_Application.m_pGraphics = &m_Graphics;
        m_pState->statueSprites[0] = Sprite("statue");

        std::u16string characters = u"x%";
        std::vector<std::pair<int, int>> sizes = {{3, GLYPH_HEIGHT}, {4, GLYPH_HEIGHT}};
        for (int d = 0; d < 10; ++d)
        {
            characters += static_cast<char16_t>(u'0' + d);
            sizes.push_back({10 + d, GLYPH_HEIGHT});
        }
        m_pGlyphs = FontTest::MakeGlyphFile(&m_Graphics, "glyphs", sizes);
        m_pState->scoreFont = m_Graphics.CreateFont(m_pGlyphs.Get(), FontTest::Describe(characters));
        ASSERT_TRUE(m_pState->scoreFont);
    }
    void TearDown() override
    {
        m_Screen.m_pLevelPlace.Reset();
        if (m_pState)
            m_pState->scoreFont.Reset();
        m_pGlyphs.Reset();
        m_Application.m_pGraphics = nullptr;
        HudBoard::TearDown();
    }

    // A layout of the place-file builder, written and loaded under a name of this library.
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> Layout(const std::string& name, const std::string& description)
    {
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(description);
        const std::string path = "place/" + name + std::to_string(m_nLibraries) + ".place";
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
        return m_Graphics.GetPlaceFileManager()->LoadPlaceFile(path.c_str());
    }

    // Every quad the driver drew during `draw`, in drawing order.
    template <class DRAW>
    std::vector<SQuad> Quads(DRAW draw)
    {
        std::vector<SQuad> quads;
        for (const auto& call : Drawn(draw))
            quads.insert(quads.end(), call.begin(), call.end());
        return quads;
    }
    // The quads of the size, in drawing order.
    template <class DRAW>
    std::vector<SQuad> QuadsOf(int width, int height, DRAW draw)
    {
        std::vector<SQuad> quads = Quads(draw);
        quads.erase(std::remove_if(quads.begin(), quads.end(), [&](const SQuad& q) { return !q.Is(width, height); }),
                    quads.end());
        return quads;
    }
    // The quads of each draw call of the driver during `draw`.
    template <class DRAW>
    std::vector<std::vector<SQuad>> Drawn(DRAW draw)
    {
        m_Graphics.draws.clear();
        draw();
        std::vector<std::vector<SQuad>> calls;
        for (const QueueTest::SDraw& call : m_Graphics.draws)
        {
            std::vector<SQuad> quads;
            for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4)
            {
                const Engine::Graphics::SQuadVertex* v = &call.vertices[q];
                float left = v[0].x, right = left, top = v[0].y, bottom = top;
                float vTop = v[0].v, vBottom = vTop;
                for (int i = 1; i < 4; ++i)
                {
                    left = std::min(left, v[i].x);
                    right = std::max(right, v[i].x);
                    top = std::min(top, v[i].y);
                    bottom = std::max(bottom, v[i].y);
                    vTop = std::min(vTop, v[i].v);
                    vBottom = std::max(vBottom, v[i].v);
                }
                SQuad quad;
                quad.width = static_cast<int>(right - left + 0.5f);
                quad.height = static_cast<int>(bottom - top + 0.5f);
                quad.left = left;
                quad.top = top;
                quad.color = v[0].color;
                // The corners run top-left, top-right: a mirrored picture starts at its right edge.
                quad.mirrored = v[0].u > v[1].u;
                quad.firstRow = static_cast<int>(std::lround(vTop * 64.0f));
                quad.endRow = static_cast<int>(std::lround(vBottom * 64.0f));
                quads.push_back(quad);
            }
            calls.push_back(quads);
        }
        return calls;
    }
    // How many quads of the size were drawn.
    template <class DRAW>
    int CountDrawn(int width, int height, DRAW draw)
    {
        return static_cast<int>(QuadsOf(width, height, draw).size());
    }
    // The text the score font drew during `draw`, read back from the glyphs' widths.
    template <class DRAW>
    std::string Text(DRAW draw)
    {
        std::string text;
        for (const SQuad& quad : Quads(draw))
        {
            if (quad.height != GLYPH_HEIGHT)
                continue;
            if (quad.width == 3)
                text += 'x';
            else if (quad.width == 4)
                text += '%';
            else if (quad.width >= 10 && quad.width <= 19)
                text += static_cast<char>('0' + quad.width - 10);
        }
        return text;
    }
    // A field of `rows` x `columns` red cells.
    void Plain(int columns, int rows)
    {
        Board(std::vector<std::string>(size_t(rows), std::string(size_t(columns), 'r')));
    }

    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pGlyphs;
};

} // namespace BoardTest
