// The load after the splash: the level packs, the memory test that decides the full preload
// (through the available physical memory and the video-memory stand-in), and the loading font
// and bar alive only inside it.
#include "ScreenTestSupport.h"

#include "engine/controls/LocaleManager.h"
#include "platform/directx/DirectDraw.h"

namespace
{

const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\"><fonts>"
                           "<font id=\"main_menu_font\" ascent=\"9\" sprite=\"digits\"><char symbol=\"1\"/></font>"
                           "</fonts></locale></locales>";

class Preload : public ScreenTest::CDataFolderFixture
{
protected:
    void SetUp() override
    {
        CDataFolderFixture::SetUp();
        m_Folder.Write("spr/common.spr", BoardTest::FiguresLibrary({{"cursor", 1, 16, 24}, {"digits", 1, 8, 12}}));
        m_Folder.Write("xml/levels.xml", "<levels><level corners=\"1\" tool_hint_period=\"2\" anim_fx=\"a\">"
                                         "<history><page>3</page></history></level></levels>");
        m_Folder.Write("Locale.xml", LOCALE);
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale("EN");
    }
    void TearDown() override
    {
        Platform::ClearVideoMemory();
        CDataFolderFixture::TearDown();
    }

    Engine::CLocaleManager m_Locale;
};

TEST_F(Preload, OnlyAMachineAbove256MiBWithEnoughVideoMemoryPreloadsEverything)
{
    struct SCase
    {
        int64_t physical;     // -1: not measured
        int64_t videoTotal;   // -1: the query fails (0xFFFFFFFF)
        bool preload;
    };
    const SCase cases[] = {
        {-1, 128 << 20, false},
        {268435456, 128 << 20, false},
        {268435457, 128 << 20, true},
        {268435457, 66060288, true},
        {268435457, 66060287, false},
        {268435457, -1, true},
        {1LL << 34, 0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.physical << " " << c.videoTotal);
        ScreenTest::CScreensApplication app;
        app.CGameApplicationBase::m_pLocaleManager = &m_Locale;
        app.SetCommonSprites("spr/common.spr");
        app.SetAvailablePhysicalMemory(c.physical);
        if (c.videoTotal < 0)
            Platform::ClearVideoMemory();
        else
            Platform::SetVideoMemory(static_cast<DWORD>(c.videoTotal), 1 << 20);
        app.LoadGameResources();
        EXPECT_EQ(app.IsPreloadAll(), c.preload);
        // The packs were read; the bar and its font are gone again.
        ASSERT_EQ(app.m_LevelPacks.size(), 1u);
        EXPECT_EQ(app.m_LevelPacks[0].m_Pages, std::vector<int>{3});
        EXPECT_FALSE(app.IsLoadingBar());
        EXPECT_EQ(app.GetLoadingFont().Get(), nullptr);
        // The same profile index names the pack; one outside the list names none.
        EXPECT_EQ(&app.GetLevelPack(0), &app.m_LevelPacks[0]);
        EXPECT_EQ(Tests::ThrownMessage([&] { app.GetLevelPack(1); }),
                  "CGameApplication : FAILED : Level pack index 1 out of range (pack count = 1)");
        EXPECT_EQ(Tests::ThrownMessage([&] { app.GetLevelPack(-1); }),
                  "CGameApplication : FAILED : Level pack index -1 out of range (pack count = 1)");
    }
}

} // namespace
