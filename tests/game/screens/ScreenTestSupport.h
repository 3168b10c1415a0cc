#pragma once
// The game application over the recording driver of the render-queue tests, without a window or
// a start: its sprite, place and effect files come from a test folder mounted in data-folder mode,
// and the tests set the members the first-frame set-up would have set.

#include "engine/core/FileManager.h"
#include "game/screens/GameApplication.h"
#include "tests/game/field/BoardFixture.h"
#include "tests/support/ThrownMessage.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace ScreenTest
{

// The registration pass the place-file builder needs, once per process.
inline void RegisterPlaceTypes()
{
    static bool registered = false;
    if (!registered)
    {
        PlaceBuild::RegisterTypes();
        registered = true;
    }
}

class CScreensApplication : public CGameApplication
{
public:
    CScreensApplication()
    {
        m_pBoardGraphics = new BoardTest::CBoardGraphics();
        CApplication::m_pGraphics.reset(m_pBoardGraphics);
        m_pBoardGraphics->SetUpQueue();
        CGameApplicationBase::m_pGraphics = m_pBoardGraphics;
    }
    ~CScreensApplication() override
    {
        m_pCurrentPart.Reset();
        m_pCommonSprites.Reset();
        m_pSprFiles.Reset();
        m_pPlaceFiles.Reset();
        m_pLoadingPlace.Reset();
        m_pLoadingPlaceFiles.Reset();
    }

    Engine::SGraphicsObjectManagers GetGraphicsObjectManagers() override { return {}; }
    Engine::Sound::ISoundManagerService* GetSoundManager() override { return nullptr; }

    BoardTest::CBoardGraphics& Graphics() { return *m_pBoardGraphics; }
    void SetCurrentPart(CGamePart* part) { m_pCurrentPart = part; }
    void SetLoadingPlace(const char* path)
    {
        m_pLoadingPlaceFiles = new Engine::Graphics::PlaceFile::CPlaceFileLocalManager(m_pBoardGraphics);
        m_pLoadingPlace = m_pLoadingPlaceFiles->LoadPlaceFile(path);
    }
    void SetLoadingBar(bool on) { m_bLoadingBar = on; }
    void SetPreloadAll(bool on) { m_bPreloadAll = on; }
    void SetLoadingFont(Engine::Graphics::CFont* font) { m_pLoadingFont = font; }
    // The game's cursor over the sprites of the library at `path`, with the sprite-file and
    // place-file managers of the first-frame set-up.
    void SetCommonSprites(const char* path)
    {
        m_pSprFiles = new Engine::Graphics::SprFile::CSprFileLocalManager(m_pBoardGraphics);
        m_pPlaceFiles = new Engine::Graphics::PlaceFile::CPlaceFileLocalManager(m_pBoardGraphics);
        m_pCommonSprites = m_pSprFiles->GetSprFileNow(path);
        m_bCustomCursor = true;
    }

private:
    BoardTest::CBoardGraphics* m_pBoardGraphics;
};

// A test folder mounted as the data folder.
class CDataFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Folder.GetPath().c_str());
    }
    void TearDown() override { Engine::CFileManager::GetInstance().Clear(); }

    Tests::CTestFolder m_Folder;
};

} // namespace ScreenTest
