// The splash screen: which pictures it shows, their fades at worked times, when it asks for the
// main menu, and what it draws.
#include "ScreenTestSupport.h"

#include "game/screens/PartSplash.h"

#include <cmath>

namespace
{

using BoardTest::SSpriteSpec;

// Each test gets a new application and a newly loaded splash screen, since the fixture writes the
// sprite library into the mounted test folder before Init reads it.
class Splash : public ScreenTest::CDataFolderFixture
{
protected:
    // "spr/splash.spr" with the named pictures (each 80 x 60 and one frame) and another sprite.
    Engine::ref_ptr<CPartSplash> Make(const std::vector<const char*>& pictures)
    {
        // The extra "other" sprite is always written, so the library exists even with no pictures
        // and the first ordering case expects it never to be listed as a picture.
        std::vector<SSpriteSpec> specs = {{"other", 1, 10, 10}};
        for (const char* name : pictures)
            specs.push_back({name, 1, 80, 60});
        m_Folder.Write("spr/splash.spr", BoardTest::FiguresLibrary(specs));
        Engine::ref_ptr<CPartSplash> splash = new CPartSplash();
        // Init loads "spr/splash.spr" through the application's sprite manager, so the file must
        // be written first; the last test shows Init throwing when it is absent.
        splash->Init(&m_App);
        return splash;
    }

    ScreenTest::CScreensApplication m_App;
};

// Copies the picture names into standard strings so EXPECT_EQ can compare them with a plain vector
// and print any difference.
std::vector<std::string> Names(const CPartSplash& splash)
{
    std::vector<std::string> names;
    for (const Engine::CString& name : splash.GetPictureNames())
        names.push_back(name.GetString());
    return names;
}

TEST_F(Splash, ThePicturesAreThoseTheFileHoldsInTheirOrderAndEachTakesFourSeconds)
{
    struct SCase
    {
        std::vector<const char*> inFile;
        std::vector<std::string> shown;
        double finish; // seconds after the first tick after which the exit code is 1
    };
    // The third case lists its pictures as splash1, splashb, splash0 and expects them shown as
    // splashb, splash0, splash1. At four seconds each, three pictures finish at 12.0.
    const SCase cases[] = {
        {{}, {}, 0.0},
        {{"splash0"}, {"splash0"}, 4.0},
        {{"splash1", "splashb", "splash0"}, {"splashb", "splash0", "splash1"}, 12.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.shown.size());
        Engine::ref_ptr<CPartSplash> splash = Make(c.inFile);
        EXPECT_EQ(Names(*splash), c.shown);
        EXPECT_TRUE(splash->m_bShowCursor);
        const double start = 100.0;
        // The first Update starts the timeline and hides the cursor; with no pictures it sets exit
        // code 1 at once.
        splash->Update(start, 0.02);
        EXPECT_FALSE(splash->m_bShowCursor);
        if (c.shown.empty())
        {
            EXPECT_EQ(splash->m_nExitCode, 1);
            continue;
        }
        EXPECT_EQ(splash->m_nExitCode, 0);
        // For one picture, an update at 104.0 still gives code 0 and one at 104.01 gives 1: the
        // end time itself still belongs to the last picture.
        splash->Update(start + c.finish, 0.02);
        EXPECT_EQ(splash->m_nExitCode, 0) << "at its end the last picture still counts";
        splash->Update(start + c.finish + 0.01, 0.01);
        EXPECT_EQ(splash->m_nExitCode, 1);
    }
}

TEST_F(Splash, EachPictureFadesInHoldsAndFadesOut)
{
    Engine::ref_ptr<CPartSplash> splash = Make({"splashb", "splash0", "splash1"});
    const double start = 10.0;
    splash->Update(start, 0.02);
    EXPECT_EQ(splash->GetOpacity(), 0.0f);
    struct SCase
    {
        double at;
        float opacity;
        int picture;
    };
    // Within each four-second slot the opacity rises over the first second (0.5 at 0.5 s), holds
    // at 1.0 until 3.0 s and falls over the last second (0.5 at 3.5 s). The second slot starts at
    // 4.0, so 4.5 is half faded in; the third starts at 8.0, so 11.5 is half faded out and 12.0
    // reaches 0.
    const SCase cases[] = {
        {0.5, 0.5f, 0}, {1.0, 1.0f, 0}, {2.0, 1.0f, 0}, {3.0, 1.0f, 0}, {3.5, 0.5f, 0},
        {4.5, 0.5f, 1}, {6.0, 1.0f, 1}, {11.5, 0.5f, 2}, {12.0, 0.0f, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.at);
        splash->Update(start + c.at, 0.02);
        EXPECT_NEAR(splash->GetOpacity(), c.opacity, 1e-5);
        EXPECT_EQ(splash->GetShownPicture(), c.picture);
    }
}

TEST_F(Splash, DrawsTheShownPictureOverTheWholeScreenAtItsOpacity)
{
    Engine::ref_ptr<CPartSplash> splash = Make({"splash0", "splash1"});
    // Together the two updates put the clock at 4.5 s, half way through the second picture's
    // fade-in.
    splash->Update(0.0, 0.02);
    splash->Update(4.5, 0.02);
    BoardTest::CBoardGraphics& graphics = m_App.Graphics();
    graphics.draws.clear();
    splash->Draw();
    ASSERT_EQ(graphics.draws.size(), 1u);
    const auto& vertices = graphics.draws[0].vertices;
    ASSERT_EQ(vertices.size(), 4u);
    // The tolerance of 0.51 allows up to half a pixel of offset from the 800 x 600 edges.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& v : vertices)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
        // Opacity sits in the colour's top byte: 0.5 × 255 = 127.5, which the draw turns into 127.
        EXPECT_EQ(v.color >> 24, 127u) << "half faded in";
    }
    EXPECT_NEAR(minX, 0.0f, 0.51f);
    EXPECT_NEAR(maxX, 800.0f, 0.51f);
    EXPECT_NEAR(minY, 0.0f, 0.51f);
    EXPECT_NEAR(maxY, 600.0f, 0.51f);
    EXPECT_EQ(graphics.GetClearColor().a, 1.0f);
    EXPECT_EQ(graphics.GetClearColor().r, 0.0f);
}

// With no file written, the sprite load fails and the engine exception escapes Init.
TEST_F(Splash, AMissingFileThrowsTheSpriteManagersMessage)
{
    Engine::ref_ptr<CPartSplash> splash = new CPartSplash();
    EXPECT_THROW(splash->Init(&m_App), Engine::CException);
}

} // namespace
