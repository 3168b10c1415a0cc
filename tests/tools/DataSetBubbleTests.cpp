// The shipped tip bubble as the player sees it: the hint dialog of the shipped layout's size with
// the nine "tip_*" pieces of the generated "spr/game.spr", placed at a point in each quarter of
// the 800 x 600 screen and drawn by the software driver over a plain backdrop. Each bubble is
// edged on all four sides, and its tail stands out of the body on the point's side and reaches
// into the hinted cell.
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Static.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/SprFileManager.h"
#include "game/screens/LevelDlgs.h"
#include "tests/support/DataFolder.h"
#include "tests/support/SoftwareFrame.h"
#include "tests/tools/DataSetFixture.h"

#include <cmath>
#include <sstream>

namespace
{

using DataSetFiles::DataSet;
using Engine::ref_ptr;
using Engine::Geometry::CRect;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// The plain backdrop behind the bubble, and how far a pixel may lie from a colour to count as it.
constexpr uint32_t BACKDROP = 0x203050;
constexpr int NEAR = 48;
// The bubble's face and rim as data/game/spr/game.txt paints them.
constexpr uint32_t FACE = 0xFFF0C0;
constexpr uint32_t RIM = 0x806040;
// A cell of the shipped levels' fields, the hint placed at its centre.
constexpr int CELL_WIDTH = 40;
constexpr int CELL_HEIGHT = 30;

// The shipped bubble's rectangle and its two children's, from the generator's manifest: left,
// top, width, height.
struct SBubbleLayout
{
    int dialog[4] = {};
    int text[4] = {};
    int button[4] = {};
};

SBubbleLayout ReadLayout(const std::string& manifest)
{
    SBubbleLayout layout;
    std::istringstream lines(manifest);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword, name;
        words >> keyword >> name;
        int* rect = nullptr;
        if (keyword == "bubble" && name == "hint_dlg")
        {
            std::string file, type;
            words >> file >> type;
            rect = layout.dialog;
        }
        else if (keyword == "bubble_control" && name == "hint_dlg")
        {
            int id = 0;
            words >> id;
            rect = id == CGameHintDlg::TEXT_ID ? layout.text : id == CGameHintDlg::BUTTON_ID ? layout.button : nullptr;
        }
        if (rect)
            words >> rect[0] >> rect[1] >> rect[2] >> rect[3];
    }
    return layout;
}

// The software driver on a window of SDL's dummy video driver, 800 x 600, with a controls manager,
// the file manager reading the generated set's folder.
class CBubbleScreen
{
public:
    explicit CBubbleScreen(const std::string& folder)
        : m_Files({folder}), m_Screen("Bubble", SCREEN_WIDTH, SCREEN_HEIGHT), m_Graphics(m_Screen.Graphics()),
          m_Manager(&m_Graphics)
    {
        m_Manager.Create(&m_Graphics);
        if (m_Screen.IsStarted())
            m_pSprites = m_Graphics.GetSprFileManager()->LoadSprFile("spr/game.spr", false);
    }
    ~CBubbleScreen() { m_pSprites.Reset(); }

    bool IsReady() const { return m_Screen.IsStarted() && m_pSprites; }

    // The bubble of the layout, placed at the point; its rectangle on the screen.
    ref_ptr<CGameHintDlg> Bubble(const SBubbleLayout& layout, int x, int y)
    {
        using Engine::Controls::STYLE_VISIBLE;
        ref_ptr<CGameHintDlg> bubble = new CGameHintDlg();
        bubble->Create(&m_Manager, m_Manager.GetDesktop().Get(), layout.dialog[0], layout.dialog[1], layout.dialog[2],
                       layout.dialog[3], "", STYLE_VISIBLE, 0);
        // Children without text or picture: only the frame shows.
        for (const int* child : {layout.text, layout.button})
        {
            ref_ptr<Engine::Controls::CStatic> control = new Engine::Controls::CStatic();
            control->Create(&m_Manager, bubble.Get(), child[0] - layout.dialog[0], child[1] - layout.dialog[1],
                            child[2], child[3], "", STYLE_VISIBLE,
                            child == layout.text ? CGameHintDlg::TEXT_ID : CGameHintDlg::BUTTON_ID);
        }
        bubble->OnInitDialog();
        bubble->SetTipSprites(m_pSprites.Get());
        bubble->PlaceAt(x, y);
        return bubble;
    }

    // The backdrop and the bubble drawn as a frame of the game draws them: the screen's pixels.
    std::vector<uint32_t> Draw(CGameHintDlg& bubble)
    {
        std::vector<uint32_t> pixels =
            Tests::DrawOverBackdrop(m_Graphics, BACKDROP, [&] { m_Manager.DrawControl(&bubble, nullptr); });
        EXPECT_EQ(pixels.size(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
        pixels.resize(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, BACKDROP);
        return pixels;
    }

private:
    // The file manager reads the folder for as long as the screen stands.
    Tests::CMountedFolders m_Files;
    Tests::CSoftwareWindow m_Screen;
    Engine::Graphics::CGraphics_SFTW& m_Graphics;
    Engine::Controls::CControlsManager m_Manager;
    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
};

// Walks from a point outside the bubble inwards until the bubble's first pixel: its position
// along the walk, or -1 when the walk meets none. The rim must lie within the first pixels met
// and the face behind it.
struct SEdge
{
    int at = -1;
    bool rimmed = false;
};

SEdge WalkIn(const std::vector<uint32_t>& pixels, int x, int y, int dx, int dy, int steps)
{
    SEdge edge;
    for (int k = 0; k < steps; ++k, x += dx, y += dy)
    {
        if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT)
            continue;
        if (Tests::ChannelDistance(pixels[size_t(y) * SCREEN_WIDTH + size_t(x)], BACKDROP) <= NEAR / 2)
            continue;
        edge.at = k;
        bool rim = false;
        for (int j = 0; j < 3; ++j)
            rim = rim || Tests::ChannelDistance(pixels[size_t(y + j * dy) * SCREEN_WIDTH + size_t(x + j * dx)], RIM) <= NEAR;
        edge.rimmed = rim && Tests::ChannelDistance(pixels[size_t(y + 6 * dy) * SCREEN_WIDTH + size_t(x + 6 * dx)], FACE) <= NEAR;
        return edge;
    }
    return edge;
}

TEST_F(DataSet, TheShippedTipBubbleIsEdgedAllRoundAndItsTailReachesIntoTheHintedCell)
{
    const SBubbleLayout layout = ReadLayout(DataSetFiles::ReadFile(Folder() + "-manifest.txt"));
    ASSERT_GT(layout.dialog[2], 0);
    ASSERT_GT(layout.text[2], 0);
    ASSERT_GT(layout.button[2], 0);
    CBubbleScreen screen(Folder());
    ASSERT_TRUE(screen.IsReady());
    // A point in each quarter of the screen.
    const struct
    {
        const char* quarter;
        int x, y;
    } points[] = {
        {"lower left", 220, 430}, {"lower right", 580, 430}, {"upper left", 220, 170}, {"upper right", 580, 170}};
    for (const auto& point : points)
    {
        SCOPED_TRACE(point.quarter);
        ref_ptr<CGameHintDlg> bubble = screen.Bubble(layout, point.x, point.y);
        const CRect rect = bubble->GetWindowRect();
        const std::vector<uint32_t> pixels = screen.Draw(*bubble);
        bubble->Destroy();
        const int middleX = (rect.left + rect.right) / 2, middleY = (rect.top + rect.bottom) / 2;
        ASSERT_LE(Tests::ChannelDistance(pixels[size_t(middleY) * SCREEN_WIDTH + size_t(middleX)], FACE), NEAR);

        // The rim on each side, where the middle lines meet it.
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        const SEdge top = WalkIn(pixels, middleX, rect.top - 2, 0, 1, height / 2);
        const SEdge bottom = WalkIn(pixels, middleX, rect.bottom + 1, 0, -1, height / 2);
        const SEdge left = WalkIn(pixels, rect.left - 2, middleY, 1, 0, width / 2);
        const SEdge right = WalkIn(pixels, rect.right + 1, middleY, -1, 0, width / 2);
        EXPECT_TRUE(top.rimmed) << "top at " << top.at;
        EXPECT_TRUE(bottom.rimmed) << "bottom at " << bottom.at;
        EXPECT_TRUE(left.rimmed) << "left at " << left.at;
        EXPECT_TRUE(right.rimmed) << "right at " << right.at;
        ASSERT_TRUE(top.at >= 0 && bottom.at >= 0 && left.at >= 0 && right.at >= 0);
        const int bodyTop = rect.top - 2 + top.at, bodyBottom = rect.bottom + 1 - bottom.at;
        const int bodyLeft = rect.left - 2 + left.at, bodyRight = rect.right + 1 - right.at;

        // The tail: what the bubble draws beyond its body's rim lies towards the point only, and
        // reaches into the hinted cell.
        const bool below = point.y >= SCREEN_HEIGHT / 2, leftOf = point.x <= SCREEN_WIDTH / 2;
        int tail = 0, astray = 0, tipX = -1, tipY = -1;
        double nearest = 1e9;
        for (int y = rect.top - 1; y <= rect.bottom; ++y)
            for (int x = rect.left - 1; x <= rect.right; ++x)
            {
                if (Tests::ChannelDistance(pixels[size_t(y) * SCREEN_WIDTH + size_t(x)], BACKDROP) <= NEAR / 2)
                    continue;
                if (x >= bodyLeft && x <= bodyRight && y >= bodyTop && y <= bodyBottom)
                    continue;
                ++tail;
                const bool towards = (below ? y > bodyBottom : y < bodyTop) && (leftOf ? x < middleX : x > middleX);
                astray += towards ? 0 : 1;
                const double distance = std::hypot(x + 0.5 - point.x, y + 0.5 - point.y);
                if (distance < nearest)
                {
                    nearest = distance;
                    tipX = x;
                    tipY = y;
                }
            }
        EXPECT_GE(tail, 20) << "no tail";
        EXPECT_EQ(astray, 0) << "pixels beyond the body away from the point";
        EXPECT_TRUE(std::abs(tipX - point.x) < CELL_WIDTH / 2 && std::abs(tipY - point.y) < CELL_HEIGHT / 2)
            << "the tail ends at " << tipX << "," << tipY << " for the cell at " << point.x << "," << point.y;
    }
}

} // namespace
