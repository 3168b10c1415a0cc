// 1-1's opening as a new player meets it: the game runs on the packed shipped set in a copy of this
// program (software driver, 800 x 600, SDL's dummy video and audio), a new player's play screen
// starts on 1-1, and each bubble that opens before the first move is noted once it has faded in
// and then closed by its button, until the way's bubble (the second hint dialog: the way where no
// ground lies) has been noted. Of that bubble the copy draws, as the game draws them and each alone
// over a plain backdrop, the bubble and the walker: the bubble must leave her picture in view, and
// the end of its tail (the bubble's point nearest the point it was placed at) must lie in the cell
// the game chose for it, a way cell without ground, away from every corner that cell shares with a
// ground cell. The game runs in English and in German (whose text makes a larger bubble), side by
// side, on fixed ticks. With MORAVEL_OPENING_TIP_PICTURES naming a folder, the frames of the noted
// bubbles are kept there ("<language>-tip<id>.png").
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "game/field/GameState.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "platform/windows/Windowing.h"
#include "tests/support/SoftwareFrame.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/SampleRunGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace OpeningTipTest
{
namespace
{

const char* const RUN_VARIABLE = "MORAVEL_OPENING_TIP_RUN_FOLDER";
const char* const PICTURES_VARIABLE = "MORAVEL_OPENING_TIP_PICTURES";
const char* const TEST_NAME =
    "DataSetOpeningTip.TheWayBubbleOf1_1LeavesTheWalkerInViewAndPointsAtAWayCellWithoutGround";

// The run ends after this many frames whatever happens.
constexpr int MAX_FRAMES = 3000;
// The game's clock moves on by this many milliseconds each frame, four times as fast in the game
// (the settings' timer multiplier): three ticks of play a frame.
constexpr DWORD FRAME_MILLISECONDS = 25;
constexpr int TIMER_MULTIPLIER = 4;
// Frames a bubble stands faded in before it is noted: the frame read is one drawn after its fade.
constexpr int SETTLE_FRAMES = 3;
// The hint dialog of the way without ground.
constexpr int WAY_HINT = 2;
constexpr int BUTTON_OK = 1001;
constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// The plain backdrop the bubble and the walker are drawn alone over, and how far a pixel may lie
// from it to count as backdrop.
constexpr uint32_t BACKDROP = 0x203050;
constexpr int BACKDROP_NEAR = 24;

std::string g_Folder;

// A box of pixels: left and top inside, right and bottom just outside; empty when right <= left.
struct SBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Meets(const SBox& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
};

// -------------------------------------------------------------------------------------------------
// The copy: the game with a player who starts 1-1 from the main menu and answers its bubbles.

class COpeningRun : public SampleRun::CRunGame
{
public:
    COpeningRun() : CRunGame("Moravel Opening Run", g_Folder, FRAME_MILLISECONDS, MAX_FRAMES) {}

protected:
    void OnFrame() override
    {
        if (!m_bStarted)
            m_bStarted = StartPlayer(1, 1);
        else if (auto* game = dynamic_cast<CPartGame*>(GetCurrentPart().Get()); game && game->m_pGameState)
            WatchBubbles(*game->m_pGameState);
        if (m_bDone)
            Finish();
    }

private:
    // The open bubble, once it has stood faded in for a few frames, is noted and answered.
    void WatchBubbles(CGameState& state)
    {
        for (int id = 0; id < CGameState::HINT_SLOTS; ++id)
        {
            auto* bubble = dynamic_cast<CGameHintDlg*>(state.hintSlots[id].dialog.Get());
            if (!bubble || !Engine::Controls::CBaseControl::IsAlive(bubble) || !bubble->m_bFadedIn ||
                bubble->m_nCommand == BUTTON_OK)
                continue;
            if (bubble != m_pBubble.Get())
            {
                m_pBubble = bubble;
                m_nBubbleFrame = m_nFrames;
            }
            if (m_nFrames - m_nBubbleFrame < SETTLE_FRAMES)
                return;
            m_Report << "tip " << id << " frame " << m_nFrames << "\n";
            KeepFrame("tip" + std::to_string(id) + ".png");
            if (id == WAY_HINT)
            {
                NoteWayBubble(state, *bubble);
                m_bDone = true;
            }
            bubble->m_nCommand = BUTTON_OK;
            return;
        }
    }

    // The field, its ground, the cell the game chose for the bubble and where it stood it, and
    // the bubble and the walker each drawn alone.
    void NoteWayBubble(CGameState& state, CGameHintDlg& bubble)
    {
        m_Report << "field " << state.scrollOffset.x << " " << state.scrollOffset.y << " " << state.cellWidth << " "
                 << state.cellHeight << " " << state.fieldWidth << " " << state.fieldHeight << "\n";
        for (int y = 0; y < state.fieldHeight; ++y)
            for (int x = 0; x < state.fieldWidth; ++x)
                if (Engine::ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CGameState::CCell(x, y));
                    ground && ground->m_nClearCount > 0)
                    m_Report << "ground " << x << " " << y << "\n";
        CGameState::CCell cell;
        state.FindNearestVisibleCell(cell, &CGameState::IsClearedWayCell, 0);
        const Engine::Geometry::CPoint point = state.hintSlots[WAY_HINT].anchor;
        m_Report << "cell " << cell.x << " " << cell.y << "\npoint " << point.x << " " << point.y << "\n";

        const std::vector<uint32_t> alone = DrawAlone([&](Engine::Graphics::CGraphics&) {
            GetGameControlsManager()->DrawControl(&bubble, nullptr);
        });
        SBox box;
        int tailX = -1, tailY = -1;
        double nearest = 1e9;
        ForEachDrawn(alone, [&](int x, int y) {
            const double distance = std::hypot(x + 0.5 - point.x, y + 0.5 - point.y);
            if (distance < nearest)
            {
                nearest = distance;
                tailX = x;
                tailY = y;
            }
            Grow(box, x, y);
        });
        m_Report << "bubble " << Describe(box) << "\ntail " << tailX << " " << tailY << "\n";

        SBox walker;
        if (!state.walkers.empty())
        {
            CWalker& heroine = state.walkers.front();
            const std::vector<uint32_t> drawn = DrawAlone([&](Engine::Graphics::CGraphics& graphics) {
                Engine::Graphics::CSpriteBatch batch(&graphics);
                heroine.Draw(batch);
                batch.FlushIfBatching();
            });
            ForEachDrawn(drawn, [&](int x, int y) { Grow(walker, x, y); });
        }
        m_Report << "walker " << Describe(walker) << "\n";
    }

    static void Grow(SBox& box, int x, int y)
    {
        if (box.IsEmpty())
            box = SBox{x, y, x + 1, y + 1};
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
    }
    static std::string Describe(const SBox& box)
    {
        return std::to_string(box.left) + " " + std::to_string(box.top) + " " + std::to_string(box.right) + " " +
               std::to_string(box.bottom);
    }
    // Calls `drawn` for every pixel of the picture that is not the backdrop.
    static void ForEachDrawn(const std::vector<uint32_t>& pixels, const std::function<void(int, int)>& drawn)
    {
        for (int y = 0; y < SCREEN_HEIGHT && pixels.size() == size_t(SCREEN_WIDTH * SCREEN_HEIGHT); ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (Tests::ChannelDistance(pixels[size_t(y * SCREEN_WIDTH + x)], BACKDROP) > BACKDROP_NEAR)
                    drawn(x, y);
    }

    // A scene of its own, between the game's frames: the backdrop and what `draw` queues, drawn at
    // once (outside the dirty rectangles' recording, which the next frame starts afresh).
    std::vector<uint32_t> DrawAlone(const std::function<void(Engine::Graphics::CGraphics&)>& draw)
    {
        Engine::Graphics::CGraphics_SFTW* graphics = Software();
        if (!graphics)
            return {};
        const bool recording = graphics->GetDirtyRects() != nullptr;
        graphics->DisableDirtyRects();
        std::vector<uint32_t> pixels = DrawScene(graphics, draw);
        if (recording)
            graphics->EnableDirtyRects();
        return pixels;
    }
    std::vector<uint32_t> DrawScene(Engine::Graphics::CGraphics_SFTW* graphics,
                                    const std::function<void(Engine::Graphics::CGraphics&)>& draw)
    {
        std::vector<uint32_t> pixels = Tests::DrawOverBackdrop(*graphics, BACKDROP, [&] { draw(*graphics); });
        if (pixels.size() != size_t(SCREEN_WIDTH) * SCREEN_HEIGHT)
            return {};
        return pixels;
    }

    // The screen as last drawn, as a PNG file in the run's folder.
    void KeepFrame(const std::string& name)
    {
        const std::vector<uint32_t> pixels = Pixels();
        if (!pixels.empty())
            Tests::WritePNGFile(g_Folder + "/" + name, pixels, SCREEN_WIDTH);
    }

    bool m_bStarted = false;
    bool m_bDone = false;
    Engine::ref_ptr<Engine::Controls::CBaseControl> m_pBubble;
    int m_nBubbleFrame = 0;
};

Engine::CStdApplication* MakeOpeningRun()
{
    return new COpeningRun();
}

// -------------------------------------------------------------------------------------------------
// What the copy reported.

struct SOpening
{
    std::vector<int> m_Tips;
    bool m_bWayBubble = false;
    float m_fLeft = 0, m_fTop = 0, m_fCellWidth = 0, m_fCellHeight = 0;
    std::set<std::pair<int, int>> m_Ground;
    std::pair<int, int> m_Cell{-1, -1};
    std::pair<int, int> m_Tail{-1, -1};
    SBox m_Bubble;
    SBox m_Walker;
};

SOpening ReadReport(const std::string& report)
{
    SOpening opening;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        int a = 0, b = 0;
        if (keyword == "tip" && words >> a)
            opening.m_Tips.push_back(a);
        else if (keyword == "field")
        {
            words >> opening.m_fLeft >> opening.m_fTop >> opening.m_fCellWidth >> opening.m_fCellHeight;
            opening.m_bWayBubble = true;
        }
        else if (keyword == "ground" && words >> a >> b)
            opening.m_Ground.insert({a, b});
        else if (keyword == "cell")
            words >> opening.m_Cell.first >> opening.m_Cell.second;
        else if (keyword == "tail")
            words >> opening.m_Tail.first >> opening.m_Tail.second;
        else if (keyword == "bubble")
            words >> opening.m_Bubble.left >> opening.m_Bubble.top >> opening.m_Bubble.right >> opening.m_Bubble.bottom;
        else if (keyword == "walker")
            words >> opening.m_Walker.left >> opening.m_Walker.top >> opening.m_Walker.right >> opening.m_Walker.bottom;
    }
    return opening;
}

} // namespace

// The way's bubble tells that no ground lies on this part of her way: it stands clear of her, and
// its tail ends in the way cell it is about, not at a corner where that cell meets ground.
TEST(DataSetOpeningTip, TheWayBubbleOf1_1LeavesTheWalkerInViewAndPointsAtAWayCellWithoutGround)
{
    if (const char* run = getenv(RUN_VARIABLE))
    {
        g_Folder = run;
        SampleRun::RunGame(run, &MakeOpeningRun);
    }
    Tests::CTestFolder folder;
    const std::string shipped = folder.Path() + "/shipped-set";
    SampleRun::WriteGame(shipped, false, TIMER_MULTIPLIER);
    const std::vector<std::string> languages = {"EN", "DE"};
    std::vector<pid_t> copies;
    for (const std::string& language : languages)
        copies.push_back(SampleRun::StartRun(shipped, folder.Path() + "/" + language, language, TIMER_MULTIPLIER,
                                             TEST_NAME, RUN_VARIABLE));
    for (size_t k = 0; k < languages.size(); ++k)
    {
        SCOPED_TRACE(languages[k]);
        const std::string root = folder.Path() + "/" + languages[k];
        const int status = Tests::WaitForProgram(copies[k]);
        const std::string report = Tests::CTestFolder::Read(root + "/report.txt");
        const std::string log = SampleRun::ReadLog(root);
        EXPECT_EQ(status, 0) << report << log;
        EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
        SampleRun::KeepPictures(root, PICTURES_VARIABLE, languages[k] + "-");

        const SOpening opening = ReadReport(report);
        // The three bubbles of the opening: the statue's, the move's, the way's.
        EXPECT_EQ(opening.m_Tips, (std::vector<int>{CGameState::STATUE_TIP, 1, WAY_HINT})) << report;
        ASSERT_TRUE(opening.m_bWayBubble) << report;
        ASSERT_GT(opening.m_fCellWidth, 0.0f) << report;
        ASSERT_GT(opening.m_fCellHeight, 0.0f) << report;
        // The cell the bubble is about: a way cell without ground.
        ASSERT_GE(opening.m_Cell.first, 0) << report;
        EXPECT_FALSE(opening.m_Ground.count(opening.m_Cell)) << report;

        // Her whole picture on the screen, none of it under the bubble.
        ASSERT_FALSE(opening.m_Walker.IsEmpty()) << report;
        ASSERT_FALSE(opening.m_Bubble.IsEmpty()) << report;
        EXPECT_TRUE(opening.m_Walker.left >= 0 && opening.m_Walker.top >= 0 && opening.m_Walker.right <= SCREEN_WIDTH &&
                    opening.m_Walker.bottom <= SCREEN_HEIGHT)
            << report;
        EXPECT_FALSE(opening.m_Bubble.Meets(opening.m_Walker)) << "the bubble covers the walker\n" << report;

        // The tail's end in that cell, and the corner of the cell it lies nearest shared with no
        // ground cell.
        const double endX = opening.m_Tail.first + 0.5 - opening.m_fLeft;
        const double endY = opening.m_Tail.second + 0.5 - opening.m_fTop;
        const std::pair<int, int> inCell(int(std::floor(endX / opening.m_fCellWidth)),
                                         int(std::floor(endY / opening.m_fCellHeight)));
        EXPECT_EQ(inCell, opening.m_Cell) << "the tail ends in another cell\n" << report;
        const int cornerX =
            inCell.first + (endX - inCell.first * opening.m_fCellWidth > opening.m_fCellWidth / 2 ? 1 : 0);
        const int cornerY =
            inCell.second + (endY - inCell.second * opening.m_fCellHeight > opening.m_fCellHeight / 2 ? 1 : 0);
        for (int x = cornerX - 1; x <= cornerX; ++x)
            for (int y = cornerY - 1; y <= cornerY; ++y)
                EXPECT_FALSE(opening.m_Ground.count({x, y}))
                    << "the tail ends at the corner of " << inCell.first << "," << inCell.second
                    << " that it shares with the ground at " << x << "," << y << "\n"
                    << report;
    }
}

} // namespace OpeningTipTest
