#pragma once
// A shipped level's field as the player meets it: the files of the sample data set the generator
// wrote (its folder, and the language's folder before it, as the game mounts them) read by the
// software driver drawing into memory at 800 x 600; the record built over the set's layouts,
// sprite files, effect files, fonts and settings as the play screen builds it for a player on the
// level's pack, the level's map built and its border laid as the play screen starts a level, and a
// frame drawn as the play screen draws the pack's scenery behind the field and the field. The field
// moves on by ticks of the game update's own passes (the walker, the view, the stones, the bonuses
// and tools, the falls) on a clock of the screen's; the player's part is played by the fixture: the
// ground on her way cleared as matches clear it, a tool sent to each gap she waits at. A frame may
// be kept as a PNG file. Header-only.

#include "engine/controls/LocaleManager.h"
#include "engine/mapfile/MapFileManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sprites/SprFileManager.h"
#include "game/field/GameState.h"
#include "game/screens/GameDataFiles.h"
#include "tests/engine/sound/FXCallRecorder.h"
#include "tests/support/DataFolder.h"
#include "tests/support/SoftwareFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ShippedField
{

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
// Behind the scenery: a colour no picture of the set has, so that a pixel left undrawn shows.
constexpr uint32_t BACKDROP = 0xFF00FF;

// A rectangle of screen pixels, the right and bottom excluded.
struct SBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

class CFieldScreen
{
public:
    using CCell = CGameState::CCell;

    // The level `level` (from 1) of pack `pack` (from 1) of the set in `folder`, in `language`.
    CFieldScreen(const std::string& folder, const std::string& language, int pack, int level)
        : m_Files({folder + "." + language, folder}), m_Screen("Field", SCREEN_WIDTH, SCREEN_HEIGHT),
          m_Graphics(m_Screen.Graphics()), m_Particles(&m_Graphics)
    {
        if (!m_Screen.IsStarted())
            return;
        m_Particles.Init();
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale(language.c_str());
        LoadGameSettings(m_Application.m_Settings);
        LoadLevelPacks(m_Application.m_LevelPacks);
        CPlayerProfile* player = static_cast<CPlayerProfile*>(m_Profiles.CreateProfile());
        player->SetPackIndex(pack - 1);
        player->SetLevelIndex(level - 1);
        m_Profiles.AddProfile(player);
        m_Profiles.SetCurrentProfile(player);
        m_Application.m_pProfiles = &m_Profiles;
        m_Application.m_pGraphics = &m_Graphics;
        m_Application.m_pParticleSystem = &m_Particles;
        m_Application.m_pLocaleManager = &m_Locale;
        m_Part.m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Sounds);
        const auto sprites = m_Graphics.GetSprFileManager();
        const auto places = m_Graphics.GetPlaceFileManager();
        const std::string packNumber = std::to_string(pack);
        m_pFigures = sprites->LoadSprFile("spr/figures.spr", false);
        m_pGame = sprites->LoadSprFile("spr/game.spr", false);
        m_pLevelSprites = sprites->LoadSprFile(("spr/level" + packNumber + ".spr").c_str(), false);
        m_pGamePlace = places->LoadPlaceFile("place/game.place", false);
        m_Part.m_pLevelPlace = places->LoadPlaceFile(("place/level" + packNumber + ".place").c_str(), false);
        m_pState = std::make_unique<CGameState>(&m_Part, &m_Application, m_pGamePlace.Get(), m_Part.m_pLevelPlace.Get(),
                                                m_pFigures.Get(), m_pGame.Get(), m_pLevelSprites.Get(), pack - 1,
                                                &m_Application.m_Settings);
        CLevelPackDesc& levels = m_Application.GetLevelPack(pack - 1);
        m_pMap = m_Graphics.GetMapFileManager()->GetMapFile(
            ("map/levels/level" + packNumber + "-" + std::to_string(level) + ".map").c_str());
        m_pState->BuildLevel(&levels, &levels.m_Levels.at(size_t(level - 1)), m_pMap, 0.0f, 0.0f);
        m_pState->BuildCorners();
        m_pRoot = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    }
    ~CFieldScreen()
    {
        m_pState.reset();
        m_pRoot.Reset();
        m_pMap.Reset();
        m_Part.m_pLevelPlace.Reset();
        m_Part.m_pSoundPart.Reset();
        m_pGamePlace.Reset();
        m_pLevelSprites.Reset();
        m_pGame.Reset();
        m_pFigures.Reset();
    }
    CFieldScreen(const CFieldScreen&) = delete;
    CFieldScreen& operator=(const CFieldScreen&) = delete;

    bool IsReady() const { return m_pState != nullptr; }
    CGameState& State() { return *m_pState; }
    CWalker& Walker() { return m_pState->walkers.at(0); }
    Engine::Graphics::CGraphics_SFTW& Graphics() { return m_Graphics; }

    // What a frame shows: the scenery's background alone; the field over it; the heads-up
    // display's bar over both (the bar's panels, the bonuses' board and the top bar, and the
    // record's display: the collected bonuses with their counts, the relic gauge, the tool slots).
    enum EShown
    {
        SCENERY,
        FIELD,
        BAR,
    };

    // The frame as the play screen draws what it shows: the screen's pixels (0xRRGGBB, row by row).
    std::vector<uint32_t> Draw(EShown shown = FIELD)
    {
        std::vector<uint32_t> pixels = Tests::DrawOverBackdrop(m_Graphics, BACKDROP, [&] {
            m_Graphics.EnableAlphaBlend();
            m_Part.m_pLevelPlace->GetLayer("background").Draw(0.0f, 0.0f, 1.0f);
            if (shown == SCENERY)
                return;
            m_pState->DrawField(&m_Graphics);
            if (shown != BAR)
                return;
            Engine::Graphics::PlaceFile::CPlaceLayer& top = m_pGamePlace->GetLayer("top_menu");
            top.GetObject("bonus_bg").Draw(0.0f, 0.0f, true, 1.0f);
            top.GetObject("top_menu_bg").Draw(0.0f, 0.0f, true, 1.0f);
            m_Graphics.SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
            m_pState->DrawHud();
        });
        EXPECT_EQ(pixels.size(), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
        pixels.resize(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, BACKDROP);
        return pixels;
    }

    // The cell's rectangle on the screen.
    SBox CellBox(const CCell& cell) const
    {
        const CGameState& state = *m_pState;
        const Engine::ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
        const int left = int(ground->m_fPosX + state.scrollOffset.x), top = int(ground->m_fPosY + state.scrollOffset.y);
        return {left, top, left + int(state.cellWidth), top + int(state.cellHeight)};
    }

    // The part of the screen the heads-up display's bars leave the field: below the top bar's
    // panel and above the bottom bar's.
    SBox FieldView() const
    {
        const Engine::Geometry::CRect top =
            m_pGamePlace->GetLayer("top_menu").GetObject("top_menu_bg").AsSpriteObject().GetRect();
        const Engine::Geometry::CRect bottom =
            m_pGamePlace->GetLayer("bottom_menu").GetObject("bottom_menu").AsSpriteObject().GetRect();
        return {0, top.bottom, SCREEN_WIDTH, bottom.top};
    }

    // One tick of the game update's passes that move the field without the player, in its order:
    // the walkers, the relic pieces, the view, the stones, the bonuses and tools, the chosen tool
    // at work, the falling columns.
    void Tick(double dt)
    {
        m_fTime += dt;
        m_pRoot->Update(m_fTime, dt);
        CGameState& state = *m_pState;
        for (CWalker& walker : state.walkers)
            walker.Update(m_pRoot, m_fTime, dt);
        state.UpdateFlyingRelics(m_pRoot, m_fTime);
        state.ScrollTowardsWalker(m_pRoot, dt);
        state.UpdateStones(m_pRoot, m_fTime);
        state.UpdateCollectedBonuses(m_pRoot, m_fTime, dt);
        state.UpdateCollectedTools(m_pRoot, m_fTime, dt);
        if (IsLive(state.selectedTool))
            state.UpdateToolAtWork(m_pRoot, m_fTime);
        state.UpdateFallingColumns(m_pRoot.Get());
    }
    // Ticks until the condition holds, at most `limit` seconds of the clock: whether it holds.
    template <class CONDITION>
    bool TickUntil(CONDITION condition, double limit)
    {
        for (const double start = m_fTime; m_fTime - start < limit;)
        {
            Tick(TICK);
            if (condition())
                return true;
        }
        return condition();
    }

    // The tool of the kind sent from its slot to the cell, as the game sends the one the player
    // has made to the gap or the water she waits at: chosen, aimed at the cell and applied.
    bool SendTool(int kind, const CCell& cell)
    {
        CGameState& state = *m_pState;
        const int slot = kind - TOOL_MACHETE;
        Engine::Geometry::CRect rect;
        state.GetBonusButtonRect(rect, slot, true);
        const float x = float(rect.left), y = float(rect.top);
        Engine::ref_ptr<CCollectedTool> tool = new CCollectedTool(
            m_pFigures->GetSprite(("bonus" + std::to_string(slot + 1) + "_v").c_str()), &state, kind, 0, x, y, x, y);
        tool->m_bVisible = false;
        tool->m_bPointerHidden = false;
        tool->m_bArrived = true;
        state.AddCollectedTool(tool);
        state.ChooseTool(tool, m_fTime);
        if (!state.TestToolTarget(*tool, cell, m_fTime, true))
            return false;
        tool->m_bInHand = true;
        tool->m_bApplied = true;
        tool->m_nUseCellX = cell.x;
        tool->m_nUseCellY = cell.y;
        return true;
    }

    // Ticks until she has stepped onto step `step` of her way, at most `limit` seconds of the
    // clock: the ground on her way up to it cleared as the player's matches clear it, and the gap
    // she waits at filled by its tool (the bridge, or the stairs on stairs cells); whether she got
    // there.
    bool WalkTo(int step, double limit)
    {
        CGameState& state = *m_pState;
        CWalker& walker = Walker();
        for (int i = 0; i <= step && i < int(walker.m_Steps.size()); ++i)
        {
            const CCell cell(walker.m_Steps[size_t(i)].m_nX, walker.m_Steps[size_t(i)].m_nY);
            state.GetStaticItem(cell)->m_nClearCount = 0;
            state.ForgetGroundCell(cell);
        }
        return TickUntil(
            [&] {
                if (walker.m_bBlockedByWay && !IsLive(state.selectedTool))
                {
                    const CWalkerStep& next = walker.m_Steps.at(size_t(walker.m_nCurrentStep + 1));
                    const CCell cell(next.m_nX, next.m_nY);
                    SendTool(state.GetWayCell(cell.y, cell.x, 0).m_bStairs ? TOOL_STAIRS : TOOL_BRIDGE, cell);
                }
                return walker.m_nCurrentStep >= step;
            },
            limit);
    }

    // Ticks for `seconds` of the clock.
    void Run(double seconds)
    {
        for (const double end = m_fTime + seconds; m_fTime < end;)
            Tick(TICK);
    }

    // Every live item of the field matched at once and the columns refilled: each cell that takes
    // figures gets a new one by a fall.
    bool MatchAllAndFall()
    {
        CGameState& state = *m_pState;
        std::vector<CCell> matched;
        for (int y = 0; y < state.fieldHeight; ++y)
            for (int x = 0; x < state.fieldWidth; ++x)
            {
                const CCell cell(x, y);
                const Engine::ref_ptr<CFieldItem> item = state.GetItem(cell);
                if (IsLive(item) && CFieldItem::IsFigureKind(item->m_nKind))
                {
                    item->m_bMatched = true;
                    state.ForgetItemCell(cell);
                    matched.push_back(cell);
                }
            }
        state.BuildFallingColumns();
        for (const CCell& cell : matched)
            state.SetItem(cell.x, cell.y, nullptr);
        return TickUntil([&] { return state.fallingColumns.empty(); }, FALL_LIMIT);
    }

    // Keeps the pixels as "<folder>/<name>.png" when `folder` is not empty.
    static void Keep(const std::string& folder, const std::string& name, const std::vector<uint32_t>& pixels)
    {
        if (!folder.empty())
        {
            EXPECT_TRUE(Tests::WritePNGFile(folder + "/" + name + ".png", pixels, SCREEN_WIDTH)) << name;
        }
    }

    static constexpr double TICK = 1.0 / 30.0;
    // Seconds of the clock a fall of the field's columns lands in, with room to spare.
    static constexpr double FALL_LIMIT = 20.0;

private:
    // The file manager reads the set's folders for as long as the screen stands.
    Tests::CMountedFolders m_Files;
    Tests::CSoftwareWindow m_Screen;
    Engine::Graphics::CGraphics_SFTW& m_Graphics;
    Engine::Particles::CZeltParticleSystem m_Particles;
    Engine::CLocaleManager m_Locale;
    SoundTest::CFXCallRecorder m_Sounds;
    // The store of the one player, whose progress is on the level.
    class CProfiles : public Engine::CStdGamePlayerProfiles
    {
    public:
        Engine::CStdGamePlayerProfile* CreateProfile() override { return new CPlayerProfile(); }
    } m_Profiles;
    CGameApplicationBase m_Application;
    CPartGameBase m_Part;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pFigures, m_pGame, m_pLevelSprites;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pGamePlace;
    Engine::ref_ptr<Engine::Graphics::MapFile::CMapFile> m_pMap;
    std::unique_ptr<CGameState> m_pState;
    Engine::ref_ptr<CTimeObject> m_pRoot;
    double m_fTime = 0.0;
};

} // namespace ShippedField
