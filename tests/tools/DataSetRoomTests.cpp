// The room behind the door as a player meets it: the game runs on the packed shipped set in a copy
// of this program (software driver, 800 x 600, SDL's dummy video and audio, a clock moved on frame
// by frame), a player stands at a level with a room, and once the level plays she passes its door.
// In the room the copy closes the room's tip with its button and then plays the wall by sight
// (RoomSight.h): it reads off the screen where each piece belongs, clicks the piece and then the
// cell it belongs in, and waits until the exchange has run, until the wall is whole; then it
// presses the room-done dialog's button. In a run that lets the time run out the copy only waits
// for the time-out words. Through the mouse of the window's messages, as a player's clicks come.
// The copy keeps the screens the checks look at (the opening, a first tile chosen, an exchange, a
// tile placed, the room-done dialog, the time-out) as raw pixels with what the game held in them;
// the test draws the shipped pictures with the generator and compares. With
// MORAVEL_ROOM_PICTURES naming a folder, the kept screens are written there as PNG files too.
#include "tests/tools/RoomSight.h"

#include "engine/app/SystemTimer.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PuzzleMessageDlg.h"
#include "platform/windows/Windowing.h"
#include "tests/support/RunTool.h"
#include "tests/support/SoftwareFrame.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/DrawnPictures.h"
#include "tests/tools/SampleRunGame.h"
#include "tools/DataGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace RoomRunTest
{
namespace
{

const char* const RUN_VARIABLE = "MORAVEL_ROOM_RUN_FOLDER";
const char* const PICTURES_VARIABLE = "MORAVEL_ROOM_PICTURES";
const char* const TEST_NAME = "DataSetRoom.TheRoomIsSeenWholeAndItsWallPlayedBySight";

// The run ends after this many frames whatever happens.
constexpr int MAX_FRAMES = 6000;
// The game's clock moves on by this many milliseconds each frame, four times as fast in the game:
// a tenth of a second of play a frame.
constexpr DWORD FRAME_MILLISECONDS = 25;
constexpr int TIMER_MULTIPLIER = 4;
constexpr int SCREEN_WIDTH = SampleRun::RUN_SCREEN_WIDTH;
constexpr int SCREEN_HEIGHT = SampleRun::RUN_SCREEN_HEIGHT;
constexpr int BUTTON_OK = 1001;
constexpr int ROOM_TIP = 10;
// Frames a picture stands before it is kept.
constexpr int SETTLE_FRAMES = 3;
// A click not answered within these frames has missed; exchanges a player would try at most.
constexpr int CLICK_FRAMES = 30;
constexpr int MAX_EXCHANGES = 40;
// Where the mouse rests between clicks.
constexpr int REST_X = 40, REST_Y = 60;
// The time-out run: the room's clock set to this many seconds once the room runs, so that the
// words come soon (the clock itself is the field's tests' business).
constexpr double TIMEOUT_CLOCK = 3.0;

std::string g_Folder;

bool IsLive(const Engine::ref_ptr<CTimeObject>& time)
{
    return time && time->GetRefCount() > 0;
}

float CurveValue(const Engine::ref_ptr<CTimeObject>& curve)
{
    const auto* easy = dynamic_cast<const CEasyCurve*>(curve.Get());
    return easy ? easy->GetValue() : -1.0f;
}

Engine::Controls::CBaseControl* LiveControl(const Engine::ref_ptr<Engine::CReferenced>& reference)
{
    auto* control = dynamic_cast<Engine::Controls::CBaseControl*>(reference.Get());
    return Engine::Controls::CBaseControl::IsAlive(control) ? control : nullptr;
}

// -------------------------------------------------------------------------------------------------
// The copy: the game with a player who walks into the room and plays its wall by sight.

class CRoomRun : public SampleRun::CRunGame
{
public:
    CRoomRun() : CRunGame("Moravel Room Run", g_Folder, FRAME_MILLISECONDS, MAX_FRAMES)
    {
        std::ifstream scenario(g_Folder + "/scenario.txt");
        scenario >> m_nPack >> m_nLevel >> m_Mode;
    }

protected:
    void OnFrame() override
    {
        // The mouse's messages due this frame; nothing else happens while a click is under way.
        while (!m_Mouse.empty() && m_Mouse.front().frame <= m_nFrames)
        {
            const SMouseMessage message = m_Mouse.front();
            m_Mouse.erase(m_Mouse.begin());
            PostMessageA(GetWindow().GetHandle(), message.message, message.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                         MAKELPARAM(message.x, message.y));
        }
        if (!m_Mouse.empty())
            return;
        if (m_Stage == "menu")
        {
            if (StartPlayer(m_nPack, m_nLevel))
                m_Stage = "level";
            return;
        }
        auto* game = dynamic_cast<CPartGame*>(GetCurrentPart().Get());
        if (!game || !game->m_pGameState)
            return;
        CGameState& state = *game->m_pGameState;
        if (m_Stage == "level")
            EnterRoom(*game, state);
        else if (m_Stage == "tip")
            CloseRoomTip(state);
        else if (m_Stage == "room")
            PlayRoom(state);
        else if (m_Stage == "timeout")
            WatchTimeout(state);
        else if (m_Stage == "done")
            CloseRoomDone(state);
        else if (m_Stage == "closing" && !state.exitSignal)
        {
            m_Report << "closed\n";
            Finish();
        }
    }

    // The screen where the run stuck, to be looked at.
    void OnStopped() override
    {
        m_Report << "stage " << m_Stage << "\n";
        KeepScreen("stopped");
    }

private:
    // The field's tips, answered as they come (the room's own tip waits for its button).
    static void AnswerFieldTips(CGameState& state)
    {
        for (int id = 0; id < CGameState::HINT_SLOTS; ++id)
            if (auto* bubble = dynamic_cast<CGameHintDlg*>(state.hintSlots[id].dialog.Get());
                id != ROOM_TIP && bubble && Engine::Controls::CBaseControl::IsAlive(bubble))
                bubble->m_nCommand = BUTTON_OK;
    }

    // Once the level plays she passes the door at the end of her way.
    void EnterRoom(CPartGame& game, CGameState& state)
    {
        AnswerFieldTips(state);
        if (!game.m_bReadyDone || state.walkers.empty())
            return;
        state.walkers.front().m_bExitReached = true;
        state.exitSignal = true;
        m_Report << "room " << state.roomTilesObject->GetPosition().x << " " << state.roomTilesObject->GetPosition().y
                 << " " << state.roomTileWidth << " " << state.roomTileHeight << " " << state.roomColumns << " "
                 << state.roomRows << "\n";
        int width = 0, height = 0;
        state.roomPreviewPicture->SetFrame(0);
        state.roomPreviewPicture->GetFrameSize(width, height);
        m_Report << "preview " << state.roomPreviewObject->GetPosition().x << " "
                 << state.roomPreviewObject->GetPosition().y << " " << width << " " << height << "\n";
        m_Report << "bar " << state.roomTimeIndicator->GetPosition().x << " "
                 << state.roomTimeIndicator->GetPosition().y << "\n";
        m_Layout.m_nLeft = state.roomTilesObject->GetPosition().x;
        m_Layout.m_nTop = state.roomTilesObject->GetPosition().y;
        m_Layout.m_nTileWidth = state.roomTileWidth;
        m_Layout.m_nTileHeight = state.roomTileHeight;
        m_Layout.m_nColumns = state.roomColumns;
        m_Layout.m_nRows = state.roomRows;
        m_Layout.m_nPreviewLeft = state.roomPreviewObject->GetPosition().x;
        m_Layout.m_nPreviewTop = state.roomPreviewObject->GetPosition().y;
        m_Layout.m_nPreviewWidth = width;
        m_Layout.m_nPreviewHeight = height;
        m_Stage = "tip";
    }

    // The room's tip, once it has stood faded in, kept and closed with its button.
    void CloseRoomTip(CGameState& state)
    {
        AnswerFieldTips(state);
        auto* bubble = dynamic_cast<CGameHintDlg*>(state.hintSlots[ROOM_TIP].dialog.Get());
        if (!bubble || !Engine::Controls::CBaseControl::IsAlive(bubble))
        {
            // Closed: the room runs.
            if (m_nTipFrame > 0 && ++m_nWait > SETTLE_FRAMES)
            {
                Keep(state, "open");
                m_nWait = 0;
                if (m_Mode == "timeout")
                {
                    state.roomTimeLeft = TIMEOUT_CLOCK;
                    m_Before = Pixels();
                    m_Stage = "timeout";
                }
                else
                    m_Stage = "room";
            }
            return;
        }
        if (!bubble->m_bFadedIn)
            return;
        if (m_nTipFrame == 0)
            m_nTipFrame = m_nFrames;
        if (m_nFrames - m_nTipFrame == SETTLE_FRAMES)
        {
            Keep(state, "tip");
            Engine::Controls::CBaseControl* ok = bubble->FindChildByID(BUTTON_OK).Get();
            if (ok)
            {
                const Engine::Geometry::CRect rect = ok->GetScreenRect();
                Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            }
        }
    }

    // By sight: a piece out of place is clicked, then the cell it belongs in; once the exchange
    // has run the screen is read again.
    void PlayRoom(CGameState& state)
    {
        if (LiveControl(state.roomRef2))
        {
            m_Stage = "done";
            m_nWait = 0;
            m_Report << "solved " << state.roomTimeLeft << " exchanges " << m_nExchanges << "\n";
            return;
        }
        // The pictures of the moves, once each.
        const bool swapping = IsLive(state.roomSwapAnim);
        const bool placing = IsLive(state.roomRef3);
        if (swapping && !m_bKeptExchange)
        {
            const float v = CurveValue(state.roomSwapAnim);
            if (v > 0.3f && v < 0.7f)
            {
                Keep(state, "exchange");
                m_Report << "value exchange " << v << "\n";
                m_bKeptExchange = true;
            }
        }
        if (placing && !m_bKeptPlaced && !state.flyingScores.empty())
        {
            const float v = CurveValue(state.roomRef3);
            if (v >= 0.0f && v < 0.6f)
            {
                Keep(state, "placed");
                m_Report << "value placed " << v << "\n";
                m_bKeptPlaced = true;
            }
        }
        if (m_nPending > 0)
        {
            // Waiting for the game to answer the last click.
            const bool answered =
                m_nPending == 1 ? state.roomPickA.x >= 0 : (!swapping && !placing && state.roomPickA.x < 0);
            if (!answered)
            {
                if (m_nFrames - m_nClickFrame > CLICK_FRAMES && m_nPending == 1)
                {
                    m_Report << "missed " << m_nClickX << " " << m_nClickY << "\n";
                    m_nPending = 0;
                }
                return;
            }
            if (m_nPending == 1)
            {
                if (!m_bKeptFirst && ++m_nWait > SETTLE_FRAMES)
                {
                    Keep(state, "first");
                    m_bKeptFirst = true;
                    m_nWait = 0;
                }
                if (!m_bKeptFirst)
                    return;
                Click(m_nTargetX, m_nTargetY);
                m_nPending = 2;
                ++m_nExchanges;
                return;
            }
            m_nPending = 0;
            m_nWait = 0;
        }
        if (++m_nWait <= 1 || m_nExchanges >= MAX_EXCHANGES)
            return;
        // The screen as it stands: the first piece out of place, and the cell it belongs in.
        const RoomSight::SReading reading = RoomSight::Read(Pixels(), m_Layout);

        for (size_t cell = 0; cell < reading.m_Homes.size(); ++cell)
        {
            const int home = reading.m_Homes[cell];
            if (home == int(cell) || home < 0)
                continue;
            const int columns = m_Layout.m_nColumns;
            Click(CellCentreX(int(cell) % columns), CellCentreY(int(cell) / columns));
            m_nTargetX = CellCentreX(home % columns);
            m_nTargetY = CellCentreY(home / columns);
            m_nPending = 1;
            m_Report << "move " << cell << " " << home << "\n";
            return;
        }
    }

    // The time-out words: the frame in which they cover most of the room is kept.
    void WatchTimeout(CGameState& state)
    {
        if (LiveControl(state.roomRef1))
        {
            const std::vector<uint32_t> pixels = Pixels();
            int changed = 0;
            for (size_t i = 0; i < pixels.size() && i < m_Before.size(); ++i)
                changed += Tests::ChannelDistance(pixels[i], m_Before[i]) > 40;
            if (changed > m_nMostChanged)
            {
                m_nMostChanged = changed;
                Keep(state, "timeout");
            }
            m_bTimeoutSeen = true;
            return;
        }
        if (m_bTimeoutSeen)
        {
            m_Report << "timed-out\n";
            m_Stage = "closing";
        }
    }

    // The room-done dialog, once it has stood a moment, kept and answered with its button.
    void CloseRoomDone(CGameState& state)
    {
        Engine::Controls::CBaseControl* done = LiveControl(state.roomRef2);
        if (!done)
        {
            m_Stage = "closing";
            return;
        }
        if (++m_nWait == SETTLE_FRAMES * 3)
        {
            Keep(state, "done");
            const Engine::Geometry::CRect dialog = done->GetScreenRect();
            m_Report << "dialog " << dialog.left << " " << dialog.top << " " << dialog.right << " " << dialog.bottom
                     << "\n";
            const Engine::Geometry::CPoint picture =
                state.gamePlace->GetLayer("room_done_dlg").GetObject("wallpaper").GetPosition();
            m_Report << "wallpaper " << picture.x << " " << picture.y << "\n";
            if (Engine::Controls::CBaseControl* ok = done->FindChildByID(BUTTON_OK).Get())
            {
                const Engine::Geometry::CRect rect = ok->GetScreenRect();
                m_Report << "button " << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom
                         << "\n";
                Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            }
        }
    }

    int CellCentreX(int column) const
    {
        return m_Layout.m_nLeft + column * m_Layout.m_nTileWidth + m_Layout.m_nTileWidth / 2;
    }
    int CellCentreY(int row) const
    {
        return m_Layout.m_nTop + row * m_Layout.m_nTileHeight + m_Layout.m_nTileHeight / 2;
    }

    // The mouse moved there, its left button pressed a frame later and let go two frames after
    // that, each in a frame of its own as a player's hand does it.
    void Click(int x, int y)
    {
        m_Mouse.push_back({m_nFrames + 1, WM_MOUSEMOVE, x, y});
        m_Mouse.push_back({m_nFrames + 2, WM_LBUTTONDOWN, x, y});
        m_Mouse.push_back({m_nFrames + 4, WM_LBUTTONUP, x, y});
        // Then the hand rests aside, off the wall and the preview.
        m_Mouse.push_back({m_nFrames + 5, WM_MOUSEMOVE, REST_X, REST_Y});
        m_nClickX = x;
        m_nClickY = y;
        m_nClickFrame = m_nFrames;
        m_nWait = 0;
    }

    // The screen as last drawn.
    void KeepScreen(const std::string& name)
    {
        const std::vector<uint32_t> pixels = Pixels();
        std::ofstream(g_Folder + "/" + name + ".rgb", std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
        if (getenv(PICTURES_VARIABLE))
            Tests::WritePNGFile(g_Folder + "/" + name + ".png", pixels, SCREEN_WIDTH);
    }

    // The screen as last drawn, with the tiles' places and the choices the game held for it.
    void Keep(CGameState& state, const std::string& name)
    {
        KeepScreen(name);
        m_Report << "keep " << name << " " << m_nFrames << " homes";
        for (int r = 0; r < state.roomRows; ++r)
            for (int c = 0; c < state.roomColumns; ++c)
            {
                const CGameState::CCell home = state.GetRoomTile(c, r);
                m_Report << " " << home.x + home.y * state.roomColumns;
            }
        m_Report << " picks " << state.roomPickA.x << " " << state.roomPickA.y << " " << state.roomPickB.x << " "
                 << state.roomPickB.y << " time " << state.roomTimeLeft << "\n";
    }

    int m_nPack = 0, m_nLevel = 0;
    std::string m_Mode;
    std::string m_Stage = "menu";
    RoomSight::SLayout m_Layout;
    int m_nTipFrame = 0;
    int m_nWait = 0;
    struct SMouseMessage
    {
        int frame;
        UINT message;
        int x, y;
    };
    std::vector<SMouseMessage> m_Mouse;
    int m_nClickX = 0, m_nClickY = 0, m_nClickFrame = 0;
    int m_nTargetX = 0, m_nTargetY = 0;
    int m_nPending = 0;
    int m_nExchanges = 0;
    bool m_bKeptFirst = false, m_bKeptExchange = false, m_bKeptPlaced = false;
    std::vector<uint32_t> m_Before;
    int m_nMostChanged = 0;
    bool m_bTimeoutSeen = false;
};

Engine::CStdApplication* MakeRoomRun()
{
    return new CRoomRun();
}

// -------------------------------------------------------------------------------------------------
// What a run reported, its kept screens and the shipped pictures they are checked against.

struct SKept
{
    int m_nFrame = 0;
    std::vector<int> m_Homes;
    int m_PickA[2] = {-1, -1}, m_PickB[2] = {-1, -1};
    double m_dTime = 0;
    float m_fValue = -1;
    std::vector<uint32_t> m_Pixels;
};

struct SRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Meets(const SRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Inside(const SRect& other) const
    {
        return left >= other.left && top >= other.top && right <= other.right && bottom <= other.bottom;
    }
};

struct SRunReport
{
    RoomSight::SLayout m_Layout;
    int m_BarX = 0, m_BarY = 0;
    std::map<std::string, SKept> m_Kept;
    bool m_bSolved = false, m_bTimedOut = false, m_bClosed = false;
    double m_dTimeLeft = 0;
    int m_nExchanges = 0;
    SRect m_Dialog, m_Button;
    int m_WallpaperX = 0, m_WallpaperY = 0;
    std::string m_Text;
};

SRunReport ReadRun(const std::string& root)
{
    SRunReport run;
    run.m_Text = Tests::CTestFolder::Read(root + "/report.txt");
    std::istringstream lines(run.m_Text);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        RoomSight::SLayout& layout = run.m_Layout;
        if (keyword == "room")
            words >> layout.m_nLeft >> layout.m_nTop >> layout.m_nTileWidth >> layout.m_nTileHeight >>
                layout.m_nColumns >> layout.m_nRows;
        else if (keyword == "preview")
            words >> layout.m_nPreviewLeft >> layout.m_nPreviewTop >> layout.m_nPreviewWidth >> layout.m_nPreviewHeight;
        else if (keyword == "bar")
            words >> run.m_BarX >> run.m_BarY;
        else if (keyword == "keep")
        {
            std::string name, word;
            SKept kept;
            words >> name >> kept.m_nFrame >> word;
            for (int n = 0; n < layout.m_nColumns * layout.m_nRows; ++n)
            {
                int home = -1;
                words >> home;
                kept.m_Homes.push_back(home);
            }
            words >> word >> kept.m_PickA[0] >> kept.m_PickA[1] >> kept.m_PickB[0] >> kept.m_PickB[1] >> word >>
                kept.m_dTime;
            const std::string pixels = Tests::CTestFolder::Read(root + "/" + name + ".rgb");
            kept.m_Pixels.resize(pixels.size() / 4);
            std::memcpy(kept.m_Pixels.data(), pixels.data(), kept.m_Pixels.size() * 4);
            run.m_Kept[name] = kept;
        }
        else if (keyword == "value")
        {
            std::string name;
            float value = -1;
            words >> name >> value;
            run.m_Kept[name].m_fValue = value;
        }
        else if (keyword == "solved")
        {
            std::string word;
            run.m_bSolved = true;
            words >> run.m_dTimeLeft >> word >> run.m_nExchanges;
        }
        else if (keyword == "timed-out")
            run.m_bTimedOut = true;
        else if (keyword == "closed")
            run.m_bClosed = true;
        else if (keyword == "dialog")
            words >> run.m_Dialog.left >> run.m_Dialog.top >> run.m_Dialog.right >> run.m_Dialog.bottom;
        else if (keyword == "button")
            words >> run.m_Button.left >> run.m_Button.top >> run.m_Button.right >> run.m_Button.bottom;
        else if (keyword == "wallpaper")
            words >> run.m_WallpaperX >> run.m_WallpaperY;
    }
    return run;
}

// A picture of 0xRRGGBB pixels, made of the shipped pictures as the room lays them.
struct SImage
{
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<uint32_t> m_Pixels;
    uint32_t At(int x, int y) const { return m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)]; }
};

uint32_t Pack(double r, double g, double b)
{
    auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

uint32_t Mix(uint32_t from, uint32_t to, double t)
{
    auto channel = [&](int shift) {
        return double((from >> shift) & 0xFF) * (1 - t) + double((to >> shift) & 0xFF) * t;
    };
    return Pack(channel(16), channel(8), channel(0));
}

// A region of a frame of a drawn sprite (the generator's scratch picture), over black.
SImage Region(const DrawnPictures::SDrawn& drawn, int frame, int spriteWidth, int spriteHeight, int x, int y, int width,
              int height)
{
    SImage image;
    image.m_nWidth = width;
    image.m_nHeight = height;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.m_Pixels.push_back(
                DrawnPictures::Over(0, drawn.At(frame, spriteWidth, spriteHeight, x + column, y + row)));
    return image;
}

// The image with the frame of a sprite laid over it.
SImage Overlaid(SImage image, const DrawnPictures::SDrawn& drawn, int frame, int spriteWidth, int spriteHeight)
{
    for (int y = 0; y < image.m_nHeight && y < spriteHeight; ++y)
        for (int x = 0; x < image.m_nWidth && x < spriteWidth; ++x)
        {
            uint32_t& pixel = image.m_Pixels[size_t(y) * size_t(image.m_nWidth) + size_t(x)];
            pixel = DrawnPictures::Over(pixel, drawn.At(frame, spriteWidth, spriteHeight, x, y));
        }
    return image;
}

// The mean difference of the channels of the screen at (left, top) and the image, leaving out
// `inset` pixels along each side of the image.
double Difference(const std::vector<uint32_t>& screen, int left, int top, const SImage& image, int inset = 0)
{
    double sum = 0;
    int count = 0;
    for (int y = inset; y < image.m_nHeight - inset; ++y)
        for (int x = inset; x < image.m_nWidth - inset; ++x)
        {
            const int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT || screen.empty())
                return 255.0;
            const uint32_t a = screen[size_t(sy) * SCREEN_WIDTH + size_t(sx)], b = image.At(x, y);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            count += 3;
        }
    return count ? sum / count : 255.0;
}

// The shipped pictures of the room of a level, as the generator drew them.
struct SRoomPictures
{
    DrawnPictures::SDrawn m_Wall, m_Preview, m_TileFrame, m_TimeBar, m_Button;
    int m_nWallSize = 0, m_nPreviewSize = 0, m_nTileSize = 0, m_nBarWidth = 0, m_nBarHeight = 0;
    int m_nButtonWidth = 0, m_nButtonHeight = 0;

    SRoomPictures(const std::string& work, int pack, int level)
    {
        const std::string library = "level" + std::to_string(pack);
        m_Wall = DrawnPictures::Drawn(work + "/" + library + "_room_tiles" + std::to_string(level) + ".png");
        m_Preview = DrawnPictures::Drawn(work + "/" + library + "_room_tiles_preview" + std::to_string(level) + ".png");
        m_TileFrame = DrawnPictures::Drawn(work + "/game_room_tile.png");
        m_TimeBar = DrawnPictures::Drawn(work + "/game_room_time.png");
        m_Button = DrawnPictures::Drawn(work + "/common_button.png");
        const auto levels = DrawnPictures::Statements(
            Tests::CTestFolder::Read(std::string(MORAVEL_SOURCE_DIR) + "/data/game/spr/" + library + ".txt"));
        const auto game = DrawnPictures::Statements(
            Tests::CTestFolder::Read(std::string(MORAVEL_SOURCE_DIR) + "/data/game/spr/game.txt"));
        m_nWallSize = levels.at("room_tiles" + std::to_string(level)).m_nWidth;
        m_nPreviewSize = levels.at("room_tiles_preview" + std::to_string(level)).m_nWidth;
        m_nTileSize = game.at("room_tile").m_nWidth;
        m_nBarWidth = game.at("room_time").m_nWidth;
        m_nBarHeight = game.at("room_time").m_nHeight;
        const auto common = DrawnPictures::Statements(
            Tests::CTestFolder::Read(std::string(MORAVEL_SOURCE_DIR) + "/data/game/spr/common.txt"));
        m_nButtonWidth = common.at("button").m_nWidth;
        m_nButtonHeight = common.at("button").m_nHeight;
    }
    // The piece of the home cell as the room cuts it from the picture's second frame, with the
    // frame laid over a tile out of place (none for a tile at home: -1).
    SImage Piece(int home, int columns, int tileFrame) const
    {
        const int t = m_nTileSize;
        const int frame = tileFrame < 0 ? 0 : 1;
        SImage piece =
            Region(m_Wall, frame, m_nWallSize, m_nWallSize, (home % columns) * t, (home / columns) * t, t, t);
        return tileFrame < 0 ? piece : Overlaid(piece, m_TileFrame, tileFrame, t, t);
    }
    SImage Preview(int frame) const
    {
        return Region(m_Preview, frame, m_nPreviewSize, m_nPreviewSize, 0, 0, m_nPreviewSize, m_nPreviewSize);
    }
};

// The largest difference of a kept screen from the shipped pictures it shows, and what is allowed:
// the driver draws the pictures 1:1 from textures of fewer bits a channel.
constexpr double SAME = 6.0;
// Pieces that a player tells apart differ by at least this much, measured as the sight player
// measures them (RoomSight.h).
constexpr double APART = 8.0;

int CellX(const RoomSight::SLayout& layout, int cell)
{
    return layout.m_nLeft + (cell % layout.m_nColumns) * layout.m_nTileWidth;
}
int CellY(const RoomSight::SLayout& layout, int cell)
{
    return layout.m_nTop + (cell / layout.m_nColumns) * layout.m_nTileHeight;
}

// Every piece out of place is seen whole in its frame, every piece at home as the wall shows it,
// and each differs from its neighbours; the preview and the clock bar are seen.
void CheckOpening(const SRunReport& run, const SRoomPictures& pictures)
{
    SCOPED_TRACE("the room at its opening");
    ASSERT_TRUE(run.m_Kept.count("open"));
    const SKept& open = run.m_Kept.at("open");
    const RoomSight::SLayout& layout = run.m_Layout;
    const int cells = layout.m_nColumns * layout.m_nRows;
    ASSERT_EQ(open.m_Homes.size(), size_t(cells));
    int away = 0;
    for (int cell = 0; cell < cells; ++cell)
    {
        const int home = open.m_Homes[size_t(cell)];
        away += home != cell;
        const SImage piece = pictures.Piece(home, layout.m_nColumns, home == cell ? -1 : 1);
        EXPECT_LT(Difference(open.m_Pixels, CellX(layout, cell), CellY(layout, cell), piece), SAME)
            << "cell " << cell << " does not show the piece of " << home;
    }
    EXPECT_EQ(away, cells) << "the shuffle leaves no tile at home";
    for (int cell = 0; cell < cells; ++cell)
    {
        const int c = cell % layout.m_nColumns, r = cell / layout.m_nColumns;
        auto grid = [&](int k) {
            const double inset = RoomSight::INSET * layout.m_nTileWidth;
            return RoomSight::MeanGrid(open.m_Pixels, SCREEN_WIDTH, CellX(layout, k) + inset, CellY(layout, k) + inset,
                                       CellX(layout, k) + layout.m_nTileWidth - inset,
                                       CellY(layout, k) + layout.m_nTileHeight - inset, RoomSight::SAMPLES);
        };
        for (const int neighbour :
             {c + 1 < layout.m_nColumns ? cell + 1 : -1, r + 1 < layout.m_nRows ? cell + layout.m_nColumns : -1})
        {
            if (neighbour >= 0)
            {
                EXPECT_GT(RoomSight::MeanDifference(grid(cell), grid(neighbour)), APART)
                    << "cells " << cell << " and " << neighbour << " look alike";
            }
        }
    }
    EXPECT_LT(Difference(open.m_Pixels, layout.m_nPreviewLeft, layout.m_nPreviewTop, pictures.Preview(0)), SAME)
        << "the preview is not seen";
    // The clock bar at its length.
    const int width = int(pictures.m_nBarWidth * open.m_dTime / 240.0);
    ASSERT_GT(width, 0);
    EXPECT_LT(Difference(open.m_Pixels, run.m_BarX, run.m_BarY,
                         Region(pictures.m_TimeBar, 0, pictures.m_nBarWidth, pictures.m_nBarHeight, 0, 0, width - 1,
                                pictures.m_nBarHeight)),
              SAME)
        << "the clock bar is not seen";
}

// The first chosen tile shows a frame of its own, plainly unlike the frame of the others.
void CheckFirstChoice(const SRunReport& run, const SRoomPictures& pictures)
{
    SCOPED_TRACE("a first tile chosen");
    ASSERT_TRUE(run.m_Kept.count("first"));
    const SKept& first = run.m_Kept.at("first");
    const RoomSight::SLayout& layout = run.m_Layout;
    const int cell = first.m_PickA[0] + first.m_PickA[1] * layout.m_nColumns;
    ASSERT_GE(first.m_PickA[0], 0);
    ASSERT_LT(first.m_PickB[0], 0);
    const int home = first.m_Homes[size_t(cell)];
    EXPECT_LT(Difference(first.m_Pixels, CellX(layout, cell), CellY(layout, cell),
                         pictures.Piece(home, layout.m_nColumns, 0)),
              SAME);
    EXPECT_GT(Difference(first.m_Pixels, CellX(layout, cell), CellY(layout, cell),
                         pictures.Piece(home, layout.m_nColumns, 1)),
              12.0)
        << "the chosen tile's frame looks like the others'";
}

// Half way through an exchange the second chosen tile, drawn over the first, stands between the
// two cells.
void CheckExchange(const SRunReport& run, const SRoomPictures& pictures)
{
    SCOPED_TRACE("an exchange");
    ASSERT_TRUE(run.m_Kept.count("exchange"));
    const SKept& exchange = run.m_Kept.at("exchange");
    const RoomSight::SLayout& layout = run.m_Layout;
    ASSERT_GE(exchange.m_PickB[0], 0);
    ASSERT_GT(exchange.m_fValue, 0.0f);
    const int a = exchange.m_PickA[0] + exchange.m_PickA[1] * layout.m_nColumns;
    const int b = exchange.m_PickB[0] + exchange.m_PickB[1] * layout.m_nColumns;
    const double v = exchange.m_fValue;
    const int x = int(std::lround(CellX(layout, b) + v * (CellX(layout, a) - CellX(layout, b))));
    const int y = int(std::lround(CellY(layout, b) + v * (CellY(layout, a) - CellY(layout, b))));
    double best = 255.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            best = std::min(best, Difference(exchange.m_Pixels, x + dx, y + dy,
                                             pictures.Piece(exchange.m_Homes[size_t(b)], layout.m_nColumns, 1)));
    EXPECT_LT(best, SAME) << "the moving tile is not seen between " << a << " and " << b << " at " << x << "," << y;
}

// A tile that reached its home flashes yellow over the wall's picture, its score of 15 readable
// over the flash.
void CheckPlaced(const SRunReport& run, const SRoomPictures& pictures)
{
    SCOPED_TRACE("a tile placed");
    ASSERT_TRUE(run.m_Kept.count("placed"));
    const SKept& placed = run.m_Kept.at("placed");
    const RoomSight::SLayout& layout = run.m_Layout;
    int flashes = 0;
    for (const int* pick : {placed.m_PickA, placed.m_PickB})
    {
        const int cell = pick[0] + pick[1] * layout.m_nColumns;
        if (pick[0] < 0 || placed.m_Homes[size_t(cell)] != cell)
            continue;
        ++flashes;
        SImage flash = pictures.Piece(cell, layout.m_nColumns, -1);
        for (uint32_t& pixel : flash.m_Pixels)
            pixel = Mix(pixel, 0xFFFF00, 1.0 - placed.m_fValue);
        // The ring round the flying score that rises from the middle.
        const int ring = layout.m_nTileWidth / 5;
        SImage top = flash;
        top.m_nHeight = ring;
        top.m_Pixels.resize(size_t(top.m_nWidth) * size_t(ring));
        EXPECT_LT(Difference(placed.m_Pixels, CellX(layout, cell), CellY(layout, cell), top), SAME)
            << "cell " << cell << " does not flash";
        // The score of 15 rising over the flash: white figures edged in dark, which read on it.
        int white = 0, edge = 0;
        for (int y = 0; y < layout.m_nTileHeight; ++y)
            for (int x = 0; x < layout.m_nTileWidth; ++x)
            {
                const uint32_t p =
                    placed.m_Pixels[size_t(CellY(layout, cell) + y) * SCREEN_WIDTH + size_t(CellX(layout, cell) + x)];
                if (Tests::ChannelDistance(p, flash.At(x, y)) <= 80)
                    continue;
                const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                white += r > 200 && g > 200 && b > 200;
                edge += (r * 3 + g * 6 + b) / 10 < 70;
            }
        EXPECT_GT(white, 10) << "no score over cell " << cell;
        EXPECT_GT(edge, 10) << "the score over cell " << cell << " is not edged";
    }
    EXPECT_GE(flashes, 1);
}

// The room-done dialog: the preview in its frame, over the button, whose word is written; the
// dialog lies inside the screen.
void CheckDone(const SRunReport& run, const SRoomPictures& pictures)
{
    SCOPED_TRACE("the room-done dialog");
    ASSERT_TRUE(run.m_Kept.count("done"));
    const SKept& done = run.m_Kept.at("done");
    EXPECT_TRUE((SRect{run.m_Dialog}).Inside(SRect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}));
    const SRect picture{run.m_WallpaperX, run.m_WallpaperY, run.m_WallpaperX + pictures.m_nPreviewSize,
                        run.m_WallpaperY + pictures.m_nPreviewSize};
    EXPECT_TRUE(picture.Inside(run.m_Dialog));
    EXPECT_TRUE(run.m_Button.Inside(run.m_Dialog));
    EXPECT_FALSE(picture.Meets(run.m_Button)) << "the picture covers the button";
    EXPECT_LT(Difference(done.m_Pixels, picture.left, picture.top, pictures.Preview(1)), SAME)
        << "the dialog does not show the preview";
    // The button's word: letters on the button's face (its picture at rest, the mouse aside).
    const int width = run.m_Button.right - run.m_Button.left, height = run.m_Button.bottom - run.m_Button.top;
    ASSERT_EQ(width, pictures.m_nButtonWidth);
    ASSERT_EQ(height, pictures.m_nButtonHeight);
    const SImage face = Region(pictures.m_Button, 0, width, height, 0, 0, width, height);
    int letters = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            letters += Tests::ChannelDistance(
                           done.m_Pixels[size_t(run.m_Button.top + y) * SCREEN_WIDTH + size_t(run.m_Button.left + x)],
                           face.At(x, y)) > 60;
    EXPECT_GT(letters, 20) << "the button has no word";
}

// The time-out words stand inside the screen over the room, light letters edged in dark.
void CheckTimeout(const SRunReport& run)
{
    SCOPED_TRACE("the time-out");
    ASSERT_TRUE(run.m_Kept.count("timeout"));
    ASSERT_TRUE(run.m_Kept.count("open"));
    const std::vector<uint32_t>& words = run.m_Kept.at("timeout").m_Pixels;
    const std::vector<uint32_t>& before = run.m_Kept.at("open").m_Pixels;
    SRect changed{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
    int light = 0, dark = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
        {
            const uint32_t p = words[size_t(y) * SCREEN_WIDTH + size_t(x)];
            if (Tests::ChannelDistance(p, before[size_t(y) * SCREEN_WIDTH + size_t(x)]) <= 60)
                continue;
            const int luminance = int(((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
            light += luminance > 200;
            dark += luminance < 60;
            changed = {std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                       std::max(changed.bottom, y + 1)};
        }
    EXPECT_GT(light, 1000) << "no light letters";
    EXPECT_GT(dark, 1000) << "the letters are not edged";
    EXPECT_TRUE(changed.Inside(SRect{1, 1, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1})) << "the words leave the screen";
}

} // namespace

TEST(DataSetRoom, TheRoomIsSeenWholeAndItsWallPlayedBySight)
{
    if (const char* run = getenv(RUN_VARIABLE))
    {
        g_Folder = run;
        SampleRun::RunGame(run, &MakeRoomRun);
    }
    namespace fs = std::filesystem;
    Tests::CTestFolder folder;
    const std::string shipped = folder.Path() + "/shipped-set";
    SampleRun::WriteGame(shipped, false, TIMER_MULTIPLIER);
    // Every shipped room played by sight, and a time-out in each language.
    struct SRun
    {
        int pack, level;
        const char* mode;
        const char* language;
        std::string Name() const
        {
            return std::to_string(pack) + "-" + std::to_string(level) + "-" + mode + "-" + language;
        }
    };
    const std::vector<SRun> runs = {
        {2, 2, "play", "EN"},    {3, 2, "play", "DE"},    {3, 6, "play", "EN"},
        {2, 2, "timeout", "DE"}, {3, 6, "timeout", "EN"},
    };
    std::vector<pid_t> copies;
    for (const SRun& run : runs)
    {
        const std::string root = folder.Path() + "/" + run.Name();
        fs::create_directories(root);
        std::ofstream(root + "/scenario.txt") << run.pack << " " << run.level << " " << run.mode << "\n";
        copies.push_back(SampleRun::StartRun(shipped, root, run.language, TIMER_MULTIPLIER, TEST_NAME, RUN_VARIABLE));
    }
    for (size_t k = 0; k < runs.size(); ++k)
    {
        const SRun& run = runs[k];
        const std::string root = folder.Path() + "/" + run.Name();
        SCOPED_TRACE(run.Name());
        const int status = Tests::WaitForProgram(copies[k]);
        const std::string log = SampleRun::ReadLog(root);
        const SRunReport report = ReadRun(root);
        EXPECT_EQ(status, 0) << report.m_Text << log;
        EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
        SampleRun::KeepPictures(root, PICTURES_VARIABLE, run.Name() + "-");
        const SRoomPictures pictures(shipped + "/work", run.pack, run.level);
        CheckOpening(report, pictures);
        if (std::string(run.mode) == "timeout")
        {
            CheckTimeout(report);
            EXPECT_TRUE(report.m_bTimedOut) << report.m_Text;
        }
        else
        {
            CheckFirstChoice(report, pictures);
            CheckExchange(report, pictures);
            CheckPlaced(report, pictures);
            // Solved by sight within the clock, each exchange putting at least one tile home.
            const int cells = report.m_Layout.m_nColumns * report.m_Layout.m_nRows;
            EXPECT_TRUE(report.m_bSolved) << report.m_Text;
            EXPECT_GT(report.m_dTimeLeft, 0.0) << report.m_Text;
            EXPECT_LT(report.m_nExchanges, cells) << report.m_Text;
            CheckDone(report, pictures);
        }
        EXPECT_TRUE(report.m_bClosed) << "the room did not close\n" << report.m_Text;
    }
}

} // namespace RoomRunTest
