// The story-book screen over a layout of the place-file builder: the pager's buttons by page, the
// page turns and the map, the commands with their fade to black, and the pager left disabled by
// the drawing during every fade.

#include "game/screens/PartHistory.h"

#include "engine/controls/Desktop.h"
#include "engine/scene/Scene.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameConfigFile.h"
#include "tests/game/screens/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace DialogTest;
using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_VISIBLE;

// The application without a window: the profiles and the packs the screen reads.
class CBookApplication : public CGameApplication
{
public:
    CBookApplication(const std::vector<std::vector<int>>& packs, Engine::Graphics::CGraphics* graphics)
    {
        // The fixture's driver, lent for the screen's drawing.
        CApplication::m_pGraphics.reset(graphics);
        CGameApplicationBase::m_pProfiles = &m_Profiles;
        m_pProfile = new CPlayerProfile();
        m_Profiles.AddProfile(m_pProfile);
        m_Profiles.SetCurrentProfile(m_pProfile);
        for (const std::vector<int>& pages : packs)
        {
            m_LevelPacks.emplace_back();
            m_LevelPacks.back().m_Pages = pages;
            m_LevelPacks.back().m_Levels.resize(3);
        }
    }
    ~CBookApplication() override { (void)CApplication::m_pGraphics.release(); }
    Engine::SGraphicsObjectManagers GetGraphicsObjectManagers() override { return {}; }
    Engine::Sound::ISoundManagerService* GetSoundManager() override { return nullptr; }

    CGamePlayerProfiles m_Profiles;
    CPlayerProfile* m_pProfile;
};

// The screen over the fixture's layout and pager instead of its own loads.
class CTestHistory : public CPartHistory
{
public:
    void Attach(CGameApplication* application, CPlaceFile* file, CHistoryPagerDlg* pager, int pack)
    {
        m_pApplication = application;
        m_pPlaceFile = file;
        SetPager(pager);
        m_nShownPack = pack;
        m_nPageCount = static_cast<int>(application->GetLevelPack(pack).m_Pages.size());
    }
};

class StoryBook : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        std::string layout = "layer pager_dlg\nobject point root at=0,0 size=800,600 pivot=0,0\n"
                             "value class CHistoryPagerDlg\nvalue visible true\n";
        for (int id = 1000; id <= 1004; ++id)
            layout += Text("object point b%d at=%d,500 size=40,20 pivot=0,0\nvalue class CPuzzleButton\n"
                           "value id %d\nvalue visible true\n",
                           id, (id - 1000) * 50, id);
        layout += "layer book\nobject sprite book_fade_end at=1,1 size=40,30 pivot=0,0 sprite=back\n"
                  "layer frames\nobject sprite frames at=100,100 size=4,4 pivot=0,0 sprite=four\n"
                  "layer map\nobject sprite map at=0,0 size=40,30 pivot=0,0 sprite=back\n"
                  "layer levels\nobject sprite level0 at=10,10 size=4,4 pivot=0,0 sprite=four\n"
                  // The stops lie on the map's bitmap, the path on another: the map's layers take
                  // turns on two textures.
                  "layer points\nobject sprite point1 at=20,20 size=4,4 pivot=0,0 sprite=spot\n"
                  "layer points2\nobject sprite point2 at=30,30 size=4,4 pivot=0,0 sprite=spot\n"
                  // The book's opening: one second at the default rate of 5.
                  "scene book 0 5\n";
        Load(layout);
    }
    void TearDown() override
    {
        m_pScreen = nullptr;
        m_pApp.reset();
        DialogFixture::TearDown();
    }

    // A chapter per pack, the profile at `pack`; the screen's first tick at time 0.
    void Open(const std::vector<std::vector<int>>& packs, int pack)
    {
        m_pApp.reset(new CBookApplication(packs, &m_Graphics));
        m_pApp->m_pProfile->SetPackIndex(pack);
        m_pApp->m_pProfile->SetLevelIndex(0);
        ref_ptr<CPuzzleDlg> pager;
        OpenPuzzleDialog(pager, m_Builder, *m_pFile, "pager_dlg", false, false);
        m_pScreen = new CTestHistory();
        m_pScreen->Attach(m_pApp.get(), m_pFile.Get(), dynamic_cast<CHistoryPagerDlg*>(pager.Get()), pack);
        ASSERT_TRUE(m_pScreen->m_pPager);
        Tick();
    }
    void Tick(double step = 0.1)
    {
        m_pScreen->Update(m_dTime, step);
        m_dTime += step;
    }
    void TickFor(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += 0.1)
            Tick();
    }
    void Press(int id)
    {
        m_pScreen->m_pPager->m_nCommand = id;
        Tick();
    }
    // The shown buttons, in id order.
    std::string Buttons()
    {
        std::string out;
        for (int id = 1000; id <= 1004; ++id)
            if (m_pScreen->m_pPager->FindChildByID(id)->HasStyle(STYLE_VISIBLE))
                out += Text("%d ", id);
        return out;
    }
    void SetBookOpacity(float alpha) { Object("book_fade_end", "book").GetObject()->m_Color.a = alpha; }
    // The quads of one frame of the screen.
    size_t DrawnQuads()
    {
        Drawn();
        m_pScreen->Draw();
        return Drawn().size();
    }
    bool PagerEnabled() { return !m_pScreen->m_pPager->HasStyle(STYLE_DISABLED); }

    std::unique_ptr<CBookApplication> m_pApp;
    ref_ptr<CTestHistory> m_pScreen;
    double m_dTime = 0.0;
};

TEST_F(StoryBook, ButtonsFollowThePageAndThePack)
{
    struct SCase
    {
        int pack;
        int presses;
        const char* buttons;
    };
    // Three packs of three pages; the last pack has no map and ends on "finish".
    const SCase cases[] = {
        {0, 0, "1001 1002 "},      {0, 1, "1000 1001 "},      {0, 2, "1000 1001 "},
        {0, 3, "1000 1003 "},      {2, 0, "1001 1002 "},      {2, 1, "1000 1001 "},
        {2, 2, "1000 1004 "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Text("pack %d after %d pages", c.pack, c.presses));
        Open({{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, c.pack);
        TickFor(1.2);
        for (int i = 0; i < c.presses; ++i)
            Press(1001);
        Tick();
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(m_pScreen->m_nPageIndex, c.presses);
        m_pScreen->m_pPager->Destroy();
    }
}

TEST_F(StoryBook, PlayOnTheMapLeavesWithCodeTwoAfterTheFadeToBlack)
{
    Open({{0, 1, 2}, {3, 4, 5}}, 0);
    EXPECT_FALSE(PagerEnabled()) << "disabled while the book fades in";
    TickFor(1.2);
    EXPECT_TRUE(PagerEnabled());
    for (int i = 0; i < 3; ++i)
        Press(1001);
    ASSERT_TRUE(m_pScreen->m_pMapClock);
    TickFor(1.5);
    // The paths draw 20 frames a second from one second after the last page.
    EXPECT_NEAR(m_pScreen->m_nMapFrame, 10, 2);
    Press(1003);
    EXPECT_EQ(m_pScreen->m_nPendingCommand, CPartHistory::COMMAND_PLAY);
    EXPECT_FALSE(PagerEnabled());
    EXPECT_EQ(m_pScreen->m_nExitCode, 0);
    TickFor(0.6);
    EXPECT_GT(m_pScreen->m_fDim, 0.0f);
    EXPECT_EQ(m_pScreen->m_nExitCode, 0);
    TickFor(0.6);
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartHistory::COMMAND_PLAY);
}

TEST_F(StoryBook, BackOnTheFirstPageGoesToTheMenuAndTheLastPacksFinishResetsTheProgress)
{
    Open({{0}, {1, 2}}, 0);
    TickFor(1.2);
    Press(1002);
    TickFor(1.2);
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartHistory::COMMAND_MENU);

    m_pScreen->m_pPager->Destroy();
    Open({{0}, {1, 2}}, 1);
    m_pApp->m_pProfile->SetLives(1);
    TickFor(1.2);
    Press(1001);
    Tick();
    EXPECT_EQ(Buttons(), "1000 1004 ");
    Press(1004);
    EXPECT_TRUE(m_pScreen->m_bFinished);
    EXPECT_EQ(m_pApp->m_pProfile->GetPackIndex(), 0);
    EXPECT_EQ(m_pApp->m_pProfile->GetLives(), CPlayerProfile::START_LIVES);
    EXPECT_EQ(m_pApp->m_pProfile->GetCompletion(), 1);
    // Finished, the buttons stay those of the last pack although the profile is back at pack 0.
    Tick();
    EXPECT_EQ(Buttons(), "1000 1004 ");
    TickFor(1.2);
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartHistory::COMMAND_MENU);
}

TEST_F(StoryBook, TheBookOpensFromItsStartOnlyAtTheGamesFirstLevel)
{
    struct SCase
    {
        int pack;
        int level;
        double offset;
    };
    // The scene's time is the screen's clock, plus one pass of the opening once the game has begun.
    const SCase cases[] = {{0, 0, 0.0}, {0, 2, 1.0}, {1, 0, 1.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Text("pack %d, level %d", c.pack, c.level));
        m_dTime = 0.0;
        Open({{0}, {1}}, c.pack);
        m_pApp->m_pProfile->SetLevelIndex(c.level);
        TickFor(0.5);
        const double elapsed = m_pScreen->m_pClock->GetCurrentTime() - m_pScreen->m_pClock->GetStart();
        EXPECT_NEAR(m_pFile->GetScene()->m_PlaybackTime.m_fTime, elapsed + c.offset, 1e-9);
        m_pScreen->m_pPager->Destroy();
    }
}

TEST_F(StoryBook, ThePageShownStaysInsideTheChapter)
{
    struct SCase
    {
        double position;
        int page;
        double fraction;
    };
    const SCase cases[] = {{-0.5, 0, 0.0}, {0.0, 0, 0.0}, {1.25, 1, 0.25}, {3.0, 3, 0.0}, {4.5, 3, 0.0}};
    Open({{0, 1, 2}}, 0);
    for (const SCase& c : cases)
    {
        m_pScreen->m_dPagePosition = c.position;
        int page = -1;
        double fraction = -1.0;
        m_pScreen->GetShownPage(page, fraction);
        EXPECT_EQ(page, c.page) << c.position;
        EXPECT_DOUBLE_EQ(fraction, c.fraction) << c.position;
    }
}

TEST_F(StoryBook, PagesTurnAtThreeTimesTheRemainingDistanceASecond)
{
    Open({{0, 1, 2}, {3}}, 0);
    TickFor(1.2);
    m_pScreen->m_dPagePosition = 0.0;
    m_pScreen->m_pPager->m_nCommand = 1001;
    m_pScreen->Update(m_dTime, 0.1);
    EXPECT_NEAR(m_pScreen->m_dPagePosition, 0.3, 1e-9);
    m_pScreen->Update(m_dTime + 0.1, 0.1);
    EXPECT_NEAR(m_pScreen->m_dPagePosition, 0.3 + 0.7 * 0.3, 1e-9);
}

TEST_F(StoryBook, TheDrawingShowsThePagerOnlyOnceTheBookIsVisibleAndNeverEnablesIt)
{
    Open({{0, 1}, {2}}, 0);
    SetBookOpacity(0.0f);
    DrawnQuads();
    EXPECT_FALSE(m_pScreen->m_pPager->HasStyle(STYLE_VISIBLE));
    SetBookOpacity(1.0f);
    DrawnQuads();
    EXPECT_TRUE(m_pScreen->m_pPager->HasStyle(STYLE_VISIBLE));
    // During the fade from black and after a command, during the fade to black, frames keep the
    // pager disabled: Back cannot be pressed while the screen goes to the level.
    EXPECT_FALSE(PagerEnabled());
    TickFor(1.2);
    EXPECT_TRUE(PagerEnabled());
    Press(1001);
    Press(1001);
    Press(1003);
    for (int frame = 0; frame < 12; ++frame)
    {
        DrawnQuads();
        EXPECT_FALSE(PagerEnabled()) << frame;
        Tick();
    }
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartHistory::COMMAND_PLAY);
}

TEST_F(StoryBook, TheMapAfterTheLastPageAndAChapterWithoutPagesDrawWithoutReadingPastTheList)
{
    struct SCase
    {
        std::vector<int> pages;
        double position;
    };
    // Past the last page, turning to the map, at the map, and a chapter without pages.
    const SCase cases[] = {{{0, 1}, 1.5}, {{0, 1}, 2.0}, {{}, 0.0}, {{}, 0.5}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Text("%d pages at %.1f", static_cast<int>(c.pages.size()), c.position));
        Open({{3}, c.pages}, 1);
        SetBookOpacity(1.0f);
        m_pScreen->m_dPagePosition = c.position;
        EXPECT_GT(DrawnQuads(), 0u);
        m_pScreen->m_pPager->Destroy();
    }
    // A page draws one quad more than the empty chapter at rest.
    Open({{3}, {}}, 1);
    SetBookOpacity(1.0f);
    const size_t empty = DrawnQuads();
    m_pScreen->m_pPager->Destroy();
    Open({{3}, {0}}, 1);
    SetBookOpacity(1.0f);
    EXPECT_EQ(DrawnQuads(), empty + 1);
}

// The map, the path of the pack before over it and the stops over both, in that order: the driver
// sorts what one batch queues by texture and state, and the map's layers lie on two textures, the
// map opaque at the end of the turn and blended during it.
TEST_F(StoryBook, TheMapsLayersAreDrawnMapThenPathsThenStopsWhateverTheirTextures)
{
    // The path's last frame shows its pixel column 3.
    const std::string map = "(0,0 40x30)", path = "(13,10 1x4)", stop = "(20,20 4x4)", current = "(30,30 4x4)";
    for (double position : {1.5, 1.9999999999999989})
    {
        SCOPED_TRACE(Text("page position %.16g", position));
        Open({{0, 1}, {2, 3}}, 1);
        SetBookOpacity(1.0f);
        m_pScreen->m_dPagePosition = position;
        m_pScreen->m_nMapFrame = 100;
        Drawn();
        m_pScreen->Draw();
        std::vector<std::string> layers;
        for (const std::string& quad : Drawn())
            for (const std::string& rect : {map, path, stop, current})
                if (quad.compare(0, rect.size(), rect) == 0)
                    layers.push_back(rect);
        // The current stop blinks: it may or may not be drawn in this frame.
        if (!layers.empty() && layers.back() == current)
            layers.pop_back();
        EXPECT_EQ(layers, (std::vector<std::string>{map, path, stop}));
        m_pScreen->m_pPager->Destroy();
    }
}

} // namespace
