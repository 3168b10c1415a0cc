#pragma once
// A game-state record over a figures library that the tests write, with the level's figure names
// and settings, and a board built from text rows: each character one cell with its static item,
// and its item unless the cell is empty. The process-wide generator is seeded, so the items'
// scatter values repeat. Draws go through the render queue of the recording driver, where the
// tests read the queued commands.

#include "engine/core/FileManager.h"
#include "engine/core/Random.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/sprites/SprFileManager.h"
#include "game/field/GameState.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/engine/graphics/RenderQueueTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/sound/FXCallRecorder.h"
#include "tests/support/FieldFiles.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BoardTest
{

using Engine::ref_ptr;
using Engine::Graphics::CSprite;
using CCell = CGameState::CCell;

// A store of the game's profiles, for tests that give the field a current profile.
class CFieldProfiles : public Engine::CStdGamePlayerProfiles
{
public:
    Engine::CStdGamePlayerProfile* CreateProfile() override { return new CPlayerProfile(); }
};

constexpr uint32_t BOARD_SEED = 20261213;
constexpr float CELL_WIDTH = 40.0f;
constexpr float CELL_HEIGHT = 30.0f;

// The queue's recording driver with textures of the bitmaps' sizes.
class CBoardGraphics : public QueueTest::CQueueGraphics
{
public:
    ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        return GraphicsTest::CreateFakeTexture(this, description, calls);
    }
    // The blend factors wanted outside recording mode.
    std::pair<int, int> WantedBlend() const { return {m_Wanted.m_nBlendSource, m_Wanted.m_nBlendDest}; }
};

class BoardFixture : public ::testing::Test
{
public:
    void SetUp() override { Open(FigureSprites()); }
    void TearDown() override
    {
        m_pState.reset();
        m_pFigures.Reset();
        Engine::CFileManager::GetInstance().Clear();
    }

    // Loads the library of the specs and makes a fresh record over it.
    void Open(const std::vector<SSpriteSpec>& specs)
    {
        m_pState.reset();
        m_pFigures.Reset();
        // A new name for every library: the manager shares a loaded file by its name.
        const std::string path = "spr/figures" + std::to_string(++m_nLibraries) + ".spr";
        m_Folder.Write(path, FiguresLibrary(specs));
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Folder.GetPath().c_str());
        if (!m_Graphics.Queue().IsReady())
            m_Graphics.SetUpQueue();
        m_pFigures = m_Graphics.GetSprFileManager()->LoadSprFile(path.c_str(), false);
        ASSERT_TRUE(m_pFigures);
        m_Level.m_FigureNames = {"red", "blue"};
        m_Settings.InsertFloat("score_fly_time", 2.0f);
        m_Settings.InsertFloat("score_fly_distance", 60.0f);
        m_Screen.m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Sounds);
        m_pState = std::make_unique<CGameState>(&m_Screen, &m_Application, m_pFigures.Get(), m_pFigures.Get(),
                                                m_pFigures.Get(), 0, &m_Settings);
        m_pState->levelDesc = &m_Level;
        m_pState->cellWidth = CELL_WIDTH;
        m_pState->cellHeight = CELL_HEIGHT;
        Engine::CRandom::GetInstance().Seed(BOARD_SEED);
        // The record replaced stopped its looping sounds: the log starts with the new one.
        m_Sounds.Take();
    }

    // The kind of a board character: 'r' red, 'b' blue, 'J' joker, 'B' bonus 2000, 'C' bonus 2001,
    // 'S' kind 1000, 'G' glass cube; '.', '#', '=' and '_' hold no item ('#' is a hole, '=' a
    // wall, '_' a cell without a figures area).
    static int KindOf(char c)
    {
        static const std::map<char, int> kinds = {{'r', 0},    {'b', 1},    {'J', 2008}, {'B', 2000},
                                                  {'C', 2001}, {'S', 1000}, {'G', 3000}};
        auto found = kinds.find(c);
        return found == kinds.end() ? -1 : found->second;
    }

    // Rows of equal length: the field's size, a static item in every cell at its cell position.
    void Board(const std::vector<std::string>& rows)
    {
        CGameState& state = *m_pState;
        state.fieldHeight = static_cast<int>(rows.size());
        state.fieldWidth = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        for (int y = 0; y < state.fieldHeight; ++y)
        {
            for (int x = 0; x < state.fieldWidth; ++x)
            {
                const char c = rows[size_t(y)][size_t(x)];
                ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(&state, m_pFigures.Get(), nullptr, nullptr);
                ground->m_fPosX = x * CELL_WIDTH;
                ground->m_fPosY = y * CELL_HEIGHT;
                ground->m_bHole = c == '#';
                ground->m_bWall = c == '=';
                ground->m_bNoFigures = c == '_';
                state.SetStaticItem(x, y, ground.Get());
                const int kind = KindOf(c);
                if (kind < 0)
                {
                    state.SetItem(x, y, nullptr);
                    continue;
                }
                ref_ptr<CFieldItem> item = new CFieldItem(kind, &state, m_pFigures.Get());
                item->m_fPosX = x * CELL_WIDTH;
                item->m_fPosY = y * CELL_HEIGHT;
                state.SetItem(x, y, item.Get());
            }
        }
    }

    CFieldItem& Item(int x, int y) { return *m_pState->GetItem(CCell(x, y)); }
    // The cell's ground, for reading or changing in place: its cell's ground is forgotten, as the
    // field does where it changes a ground.
    CFieldStaticItem& Ground(int x, int y)
    {
        m_pState->ForgetGroundCell(CCell(x, y));
        return *m_pState->GetStaticItem(CCell(x, y));
    }
    // Whether a falling column holds the cell, and holding it as a column does.
    bool Blocked(int x, int y) const { return m_pState->IsCellBlocked(CCell(x, y)); }
    void Block(int x, int y) { m_pState->SetCellBlocked(CCell(x, y), true); }
    CSprite* Sprite(const char* name) { return m_pFigures->GetSprite(name); }
    // A new profile with the lives, current in `profiles`, which the record's application uses
    // from now on (the test sets m_Application.m_pProfiles back to null before `profiles` goes).
    CPlayerProfile& UseCurrentProfile(CFieldProfiles& profiles, int lives)
    {
        auto* profile = static_cast<CPlayerProfile*>(profiles.CreateProfile());
        profile->SetLives(lives);
        profiles.AddProfile(profile);
        profiles.SetCurrentProfile(profile);
        m_Application.m_pProfiles = &profiles;
        return *profile;
    }

    // The name of the sprite a queued command draws.
    std::string NameOf(const Engine::Graphics::ISpriteSource* source) const
    {
        for (const SSpriteSpec& spec : FigureSprites())
        {
            if (m_pFigures->HasAnimSprite(spec.name) && m_pFigures->GetSprite(spec.name) == source)
                return spec.name;
        }
        return source == nullptr ? "none" : "?";
    }

    // The commands that `draw` queues into a batch (copied before the batch flushes them).
    template <class DRAW>
    std::vector<Engine::Graphics::CDrawCommand> Queued(DRAW draw)
    {
        Engine::Graphics::CRenderQueue& queue = m_Graphics.Queue();
        std::vector<Engine::Graphics::CDrawCommand> commands;
        Engine::Graphics::CSpriteBatch batch(&m_Graphics);
        const int before = queue.GetQueuedCount();
        draw(batch);
        for (int i = before; i < queue.GetQueuedCount(); ++i)
            commands.push_back(*queue.GetCommand(i));
        return commands;
    }

    Tests::CTestFolder m_Folder;
    int m_nLibraries = 0;
    CBoardGraphics m_Graphics;
    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pFigures;
    CLevelDesc m_Level;
    CGameSettings m_Settings;
    // The calls of the screen's sound part "game".
    SoundTest::CFXCallRecorder m_Sounds;
    CPartGameBase m_Screen;
    CGameApplicationBase m_Application;
    std::unique_ptr<CGameState> m_pState;
};

} // namespace BoardTest
