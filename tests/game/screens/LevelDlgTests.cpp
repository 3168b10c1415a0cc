// The level dialogs on a fake clock and layouts of the place-file builder: the ready word's
// positions, the win pictures' hold by locale and their negative holds, the lose pictures' end,
// both without a layer, the statistics' counting, bonus, ticks and texts, the hint bubble's
// pieces under both mirrors and the room-done picture.
#include "GameWindowSupport.h"

#include "engine/sprites/Sprite.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "game/screens/PuzzleStatic.h"
#include "tests/support/ThrownMessage.h"

#include <array>
#include <cmath>

namespace
{

using namespace GameWindowTest;
using Engine::Controls::STYLE_VISIBLE;

// "GAME_READY" of three letters of 10 x 20 pixels; "RU" has the same word.
const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                           "<string id=\"GAME_READY\">ABC</string></strings><fonts>"
                           "<font id=\"letters\" ascent=\"16\" sprite=\"glyphs\">"
                           "<char symbol=\"A\"/><char symbol=\"B\"/><char symbol=\"C\"/></font></fonts></locale>"
                           "<locale lang=\"RU\"><strings><string id=\"GAME_READY\">ABC</string></strings>"
                           "</locale></locales>";

// Every layout in this file starts with this header. It names the sprite file that SetUp writes
// and the four sprites that layout objects may show. It also declares the value types (class, id,
// visible, child) that the objects' "value" lines use. The hint pieces are not listed here; the
// hint test finds them in the sprite file by name.
const char* const SPRITES_HEADER = "file spr/level.spr\nsprite glyphs\nsprite picture\nsprite back\nsprite wall\n"
                                   "declare class string\ndeclare id int\ndeclare visible bool\n"
                                   "declare child bool\n";

// Time of a dialog's first update in each test. Later updates pass START plus an offset, and every
// time in the cases and comments below is that offset.
constexpr double START = 20.0;

class LevelDialogs : public CDialogWindowFixture
{
protected:
    // The sprite file is written first and the locale second, so the font made last can take its
    // sprite "glyphs" and its definition "letters" from both. Each entry gives a sprite's name,
    // frame count, width and height. The glyphs are the 10 x 20 letters and the pictures are 40 x
    // 20. The tip pieces give the hint bubble its left and right widths of 3 and 5 and its top and
    // bottom heights of 4 and 7.
    void SetUp() override
    {
        CDialogWindowFixture::SetUp();
        m_Folder.Write("spr/level.spr", BoardTest::FiguresLibrary({{"glyphs", 3, 10, 20},
                                                                    {"picture", 1, 40, 20},
                                                                    {"back", 1, 200, 100},
                                                                    {"wall", 3, 30, 16},
                                                                    {"tip_left", 1, 3, 1},
                                                                    {"tip_right", 1, 5, 1},
                                                                    {"tip_left_top", 1, 3, 4},
                                                                    {"tip_top", 1, 1, 4},
                                                                    {"tip_right_top", 1, 5, 4},
                                                                    {"tip_left_bottom", 1, 3, 7},
                                                                    {"tip_bottom", 1, 1, 7},
                                                                    {"tip_right_bottom", 1, 5, 7},
                                                                    {"tip_center", 1, 1, 1}}));
        UseLocale(m_App, LOCALE);
        m_pSprites = m_App.GetGraphics()->GetSprFileManager()->LoadSprFile("spr/level.spr", false);
        m_pFont = m_App.GetGraphics()->CreateFont(m_pSprites.Get(), Locale().FindFont("letters"));
    }
    void TearDown() override
    {
        // The dialogs on the desktop are destroyed here, before the font and sprites they were
        // given are released.
        CDialogWindowFixture::TearDown();
        m_pFont.Reset();
        m_pSprites.Reset();
    }

    // Built directly rather than from a layer, over the whole 800 x 600 desktop. This puts the
    // screen centre at (400, 300), the point the expectations below scale about.
    template <class DIALOG>
    ref_ptr<DIALOG> MakeFullScreen()
    {
        ref_ptr<DIALOG> dialog = new DIALOG();
        dialog->Create(&m_App.Controls(), m_App.Controls().GetDesktop().Get(), 0, 0, 800, 600, "", STYLE_VISIBLE, 0);
        dialog->SetFont(m_pFont.Get(), false);
        return dialog;
    }
    // A layer "pictures" of `count` sprite objects 40 x 20, object i centred at (100 + 50 i, 100).
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> Pictures(int count)
    {
        std::string layout = std::string(SPRITES_HEADER) + "layer pictures\n";
        // Picture 1 sits at x = 150, the place the late-pictures test moves it toward.
        for (int i = 0; i < count; ++i)
            layout += GraphicsTest::Text("object sprite p%d at=%d,100 size=40,20 sprite=picture\n", i, 100 + 50 * i);
        // Each count gets its own file name, so the 2-picture and 12-picture layouts never share a
        // path.
        return LoadPlace(GraphicsTest::Text("place/pictures%d.place", count), layout);
    }

    // Both live for the whole test; dialogs made by MakeFullScreen draw their letters with
    // m_pFont.
    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
    ref_ptr<Engine::Graphics::CFont> m_pFont;
};

// Centres are compared because scaling moves a quad's edges, while its centre follows the position
// under test.
float CentreX(const SDrawnQuad& quad)
{
    return (quad.left + quad.right) / 2;
}
float CentreY(const SDrawnQuad& quad)
{
    return (quad.top + quad.bottom) / 2;
}

TEST_F(LevelDialogs, TheReadyWordSlidesInWaitsAndDropsAway)
{
    ref_ptr<CGameReadyDlg> ready = MakeFullScreen<CGameReadyDlg>();
    // The word is the fixed one, whatever the identifier says.
    ready->m_sTextId = "NO_SUCH_WORD";
    // The case times below count from this first update.
    ready->Update(START, 0.05);
    // The letters sit at 0.85 of (slide + their place in the line) about the centre; the slide
    // (soft both ends) is half way at 0.35 s, the drop (soft start) a quarter of the way at 1.15 s
    // and below the screen at 1.3 s.
    const struct
    {
        // at is the offset from START; slide and drop are the horizontal and vertical offsets
        // before the 0.85 scale; done is whether the animation reports itself finished.
        double at;
        float slide;
        float drop;
        bool done;
    } cases[] = {{0.35, -250.0f, 0.0f, false}, {1.0, 0.0f, 0.0f, false}, {1.15, 0.0f, 100.0f, false},
                 {1.3, 0.0f, 400.0f, false}, {1.35, 0.0f, 400.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.at);
        ready->Update(START + c.at, 0.05);
        EXPECT_EQ(ready->IsAnimationDone(), c.done);
        const std::vector<SDrawnQuad> quads = Draw(*ready);
        // A drop of 400 puts the centre at 0.85 x 400 + 300 = 640, below the 600-pixel screen, so
        // nothing is drawn. Even so, done only turns true at 1.35 s.
        if (c.drop == 400.0f)
        {
            EXPECT_TRUE(quads.empty()) << "the word has left the screen";
            continue;
        }
        // One quad for each letter of the fixed three-letter word.
        ASSERT_EQ(quads.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            // The 30-pixel line is centred, so letter i's own centre is -10 + 10 i. At 0.35 s,
            // letter 0 sits at 0.85 x (-250 - 10) + 400 = 179.
            EXPECT_NEAR(CentreX(quads[size_t(i)]), 0.85f * (c.slide - 15.0f + 10.0f * i + 5.0f) + 400.0f, 0.01f) << i;
            EXPECT_NEAR(CentreY(quads[size_t(i)]), 0.85f * c.drop + 300.0f, 0.01f) << i;
            // Each 10-pixel glyph is scaled by 0.85.
            EXPECT_NEAR(quads[size_t(i)].right - quads[size_t(i)].left, 8.5f, 0.01f);
            EXPECT_EQ(quads[size_t(i)].color, 0xFFFFFFFFu);
        }
    }
}

TEST_F(LevelDialogs, TheWinPicturesHoldASecondLongerInTheRussianLocale)
{
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file = Pictures(2);
    const struct
    {
        // at25 is the first picture's scale at 2.5 s, and vanish is the offset at which each
        // picture's last curve starts. The Russian locale doubles the scale reached and starts
        // vanishing a second later.
        const char* locale;
        float at25;
        double vanish;
    } cases[] = {{"EN", 0.425f, 2.0}, {"RU", 0.85f, 3.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.locale);
        Locale().SetActiveLocale(c.locale);
        ref_ptr<CGameWinDlg> win = MakeFullScreen<CGameWinDlg>();
        win->SetLayer(&file->GetLayer("pictures"));
        win->Update(START, 0.05);
        // One letter list for each picture object in the layer.
        ASSERT_EQ(win->m_LetterLists.size(), 2u);
        // Five curves per picture; the fifth of each (indices 4 and 9) is the one that starts at
        // the vanish time.
        ASSERT_EQ(win->m_Curves.size(), 10u);
        EXPECT_NEAR(win->m_Curves[4]->GetStart(), START + c.vanish, 1e-9);
        EXPECT_NEAR(win->m_Curves[9]->GetStart(), START + c.vanish, 1e-9);
        win->Update(START + 2.5, 0.05);
        // The opacity is min(0.9 e, 4 - e): 1 at 2.5 s; the first picture's scale by its lists.
        const std::vector<SDrawnQuad> quads = Draw(*win);
        ASSERT_EQ(quads.size(), 2u);
        // In English the scale is 0.425, so the picture is 17 pixels wide. Its centre lies at 400
        // + 0.425 x (100 - 400) = 272.5, part way from the screen centre to its place.
        EXPECT_NEAR(quads[0].right - quads[0].left, 40.0f * c.at25, 0.01f);
        EXPECT_NEAR(CentreX(quads[0]), 400.0f + c.at25 * (100.0f - 400.0f), 0.01f);
        EXPECT_NEAR(CentreY(quads[0]), 300.0f + c.at25 * (100.0f - 300.0f), 0.01f);
        EXPECT_EQ(quads[0].color >> 24, 0xFFu);
        // The dialog is done one second after vanishing starts: at 3.0 s in English and 4.0 s in
        // Russian.
        win->Update(START + c.vanish + 1.0 - 0.01, 0.05);
        EXPECT_FALSE(win->IsAnimationDone());
        win->Update(START + c.vanish + 1.0 + 0.01, 0.05);
        EXPECT_TRUE(win->IsAnimationDone());
        // Destroyed before the next case builds its own dialog.
        win->Destroy();
    }
    // Puts back the active locale that SetUp chose.
    Locale().SetActiveLocale("EN");
}

TEST_F(LevelDialogs, LateWinPicturesGetANegativeHoldAndStillVanishOnTime)
{
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file = Pictures(12);
    ref_ptr<CGameWinDlg> win = MakeFullScreen<CGameWinDlg>();
    win->SetLayer(&file->GetLayer("pictures"));
    win->Update(START, 0.05);
    // Five curves for each of the 12 pictures.
    ASSERT_EQ(win->m_Curves.size(), 60u);
    // Picture 11 settles until 2.05 s; its hold would end at 2.0 s.
    EXPECT_NEAR(win->m_Curves[11 * 5 + 3]->GetDuration(), -0.05, 1e-9);
    // The vanish curve still starts at 2.0 s, whatever the hold's length.
    EXPECT_NEAR(win->m_Curves[11 * 5 + 4]->GetStart(), START + 2.0, 1e-9);
    EXPECT_NEAR(win->m_Curves[10 * 5 + 3]->GetDuration(), 0.0, 1e-9);
    // The pictures fly in from the circle: picture 1 starts from (400 + 300 sin 1, 300 + 300 cos 1).
    win->Update(START + 0.5, 0.05);
    const std::vector<SDrawnQuad> quads = Draw(*win);
    ASSERT_EQ(quads.size(), 12u);
    // Linear progress of picture 1 at 0.5 s, after its 0.05 s wait. It weights the fly from the
    // circle and the opacity, which comes to 0.45 x 255, about 115.
    const float a = 0.45f;
    // Picture 1 waits 0.05 s: its grow (0 to 1.4, soft both ends) is at 0.45 of its second.
    const float s = 1.4f * 2.0f * 0.45f * 0.45f;
    // The centre is the scaled offset to the place plus the blend from the circle to the screen
    // centre. In x this gives -141.75 + 0.55 x 652.44 + 180 ≈ 397.1.
    EXPECT_NEAR(CentreX(quads[1]), s * (150.0f - 400.0f) + (1 - a) * (400.0f + 300.0f * std::sin(1.0f)) + a * 400.0f,
                0.02f);
    EXPECT_NEAR(CentreY(quads[1]), s * (100.0f - 300.0f) + (1 - a) * (300.0f + 300.0f * std::cos(1.0f)) + a * 300.0f,
                0.02f);
    EXPECT_NEAR(static_cast<float>(quads[1].color >> 24), a * 255.0f, 1.0f);
}

TEST_F(LevelDialogs, TheLosePicturesGrowInPlaceAndAreDoneAfterThreeAndAHalfSeconds)
{
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file = Pictures(2);
    ref_ptr<CGameLoseDlg> lose = MakeFullScreen<CGameLoseDlg>();
    lose->SetLayer(&file->GetLayer("pictures"));
    lose->Update(START, 0.05);
    // Four curves per picture here, against five for the win dialog.
    ASSERT_EQ(lose->m_Curves.size(), 8u);
    // Half way through the grow (0 to 1.4, soft both ends): 0.7, opaque, about the centre.
    lose->Update(START + 0.5, 0.05);
    const std::vector<SDrawnQuad> quads = Draw(*lose);
    ASSERT_EQ(quads.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        // Picture 1's centre x is 400 + 0.7 x (150 - 400) = 225.
        EXPECT_NEAR(CentreX(quads[size_t(i)]), 400.0f + 0.7f * (100.0f + 50.0f * i - 400.0f), 0.01f);
        EXPECT_NEAR(CentreY(quads[size_t(i)]), 300.0f + 0.7f * (100.0f - 300.0f), 0.01f);
        EXPECT_EQ(quads[size_t(i)].color >> 24, 0xFFu);
    }
    lose->Update(START + 3.49, 0.05);
    EXPECT_FALSE(lose->IsAnimationDone());
    lose->Update(START + 3.51, 0.05);
    EXPECT_TRUE(lose->IsAnimationDone());
}

TEST_F(LevelDialogs, APictureThatIsNoSpriteObjectFailsWhenDrawn)
{
    // A point object rather than a sprite object. The update still makes a letter list for it;
    // only drawing, which asks for a sprite object, throws.
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file = LoadPlace(
        "place/point.place", std::string(SPRITES_HEADER) + "layer pictures\nobject point p0 at=100,100 size=40,20\n");
    ref_ptr<CGameWinDlg> win = MakeFullScreen<CGameWinDlg>();
    win->SetLayer(&file->GetLayer("pictures"));
    win->Update(START, 0.05);
    EXPECT_EQ(win->m_LetterLists.size(), 1u);
    EXPECT_EQ(Tests::ThrownMessage([&] { Draw(*win); }), "Incompatible region type in 'p0', SpriteObject requested");
}

TEST_F(LevelDialogs, WinAndLoseWithoutALayerAreDoneAtOnceAndDrawOnlyTheirChildren)
{
    ref_ptr<CGameWinDlg> win = MakeFullScreen<CGameWinDlg>();
    ref_ptr<CGameLoseDlg> lose = MakeFullScreen<CGameLoseDlg>();
    // Both dialogs go through their shared base class, so the same steps check each of them.
    for (CPuzzleMessageLettersDlg* dialog : {static_cast<CPuzzleMessageLettersDlg*>(win.Get()),
                                             static_cast<CPuzzleMessageLettersDlg*>(lose.Get())})
    {
        // A text child of one letter in the dialog's font.
        ref_ptr<CPuzzleStatic> child = new CPuzzleStatic();
        child->Create(&m_App.Controls(), dialog, 10, 10, 20, 20, "A", STYLE_VISIBLE | Engine::Controls::STYLE_CHILD, 5);
        // SetLayer is never called, so the dialog has no layer. The update then makes no letter
        // lists, and the animation is done at once.
        ASSERT_EQ(dialog->m_pLayer, nullptr);
        dialog->Update(START, 0.05);
        EXPECT_TRUE(dialog->m_LetterLists.empty());
        EXPECT_TRUE(dialog->IsAnimationDone());
        dialog->Update(START + 0.5, 0.05);
        const std::vector<SDrawnQuad> quads = Draw(*dialog);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].right - quads[0].left, 10.0f, 0.01f) << "the child's letter at its size";
    }
}

// -------------------------------------------------------------------------------------------------
// Statistics

class Statistics : public LevelDialogs
{
protected:
    void SetUp() override
    {
        LevelDialogs::SetUp();
        // The fixture's sound manager plays the dialog's ticks. SetSoundBank needs a part named
        // "common", which it loads as the common part; the ticks use the sample "scores" in the
        // part "game".
        m_App.SetSound(m_pManager);
        m_App.SetSoundBank("<sounds><parts><part name='common'/><part name='game'>"
                           "<sample id='scores' file='scores'/></part></parts></sounds>");
        // The dialog reaches the tick sample through this game's sound part, which Make sets on
        // each dialog.
        m_pGame = new CPartGame();
        m_pGame->m_pSoundPart = m_App.GetSoundBank()->GetPart("game");
        m_pGame->m_pSoundPart->LoadSamples();
        // Layer "stat" holds the full dialog: a 200 x 100 background, the five statics 1001 to
        // 1005 and the done button 1010. Layer "short" holds only statics 1001 and 1002.
        m_pFile = LoadPlace("place/stat.place", std::string(SPRITES_HEADER) +
                                                    "layer stat\nobject sprite root at=100,100 size=200,100 "
                                                    "pivot=0,0 sprite=back\nvalue class CGameStatDlg\n"
                                                    "value visible true\n" +
                                                    Static(1001) + Static(1002) + Static(1003) + Static(1004) +
                                                    Static(1005) +
                                                    "object point done at=110,180 size=30,10 pivot=0,0\n"
                                                    "value class CPuzzleButton\nvalue id 1010\nvalue child true\n"
                                                    "layer short\nobject point root at=0,0 size=50,50 pivot=0,0\n"
                                                    "value class CGameStatDlg\nvalue visible true\n" +
                                                    Static(1001) + Static(1002));
    }
    void TearDown() override
    {
        // The dialogs are destroyed first, so none outlives the place file or the game it points
        // at.
        CDialogWindowFixture::TearDown();
        m_pFile.Reset();
        m_pGame->m_pSoundPart.Reset();
        m_pGame.Reset();
        LevelDialogs::TearDown();
    }
    // Static 1001 sits at x = 110, and each next id is 25 pixels further right, so 1003 is at 160.
    static std::string Static(int id)
    {
        return GraphicsTest::Text("object point s%d at=%d,110 size=20,10 pivot=0,0\nvalue class CPuzzleStatic\n"
                                  "value id %d\nvalue child true\nvalue visible true\n",
                                  id, 110 + 25 * (id - 1001), id);
    }
    // The dialog with its values, made visible or not.
    ref_ptr<CGameStatDlg> Make(int destroyed, double secondsLeft, bool visible = true)
    {
        ref_ptr<CGameStatDlg> dialog = BuildDialog<CGameStatDlg>(*m_pFile, "stat");
        dialog->m_pGame = m_pGame.Get();
        dialog->m_nDestroyed = destroyed;
        dialog->m_fSecondsLeft = secondsLeft;
        dialog->m_nSecondsLeft = static_cast<int>(secondsLeft);
        dialog->m_nScore = 1000;
        dialog->m_nStartScore = 900;
        dialog->m_nSecondsUsed = 125;
        // Hidden by clearing STYLE_VISIBLE; the dialog is still updated as usual.
        if (!visible)
            dialog->ModifyStyle(STYLE_VISIBLE, 0);
        return dialog;
    }
    // The plays of "scores" with their pitches.
    std::vector<float> Pitches()
    {
        std::vector<float> pitches;
        // The driver may know the sample with or without the "ogg/" prefix, so both names are
        // tried. If neither is found, there have been no plays.
        Tests::CScriptedSample* sample = m_Driver.Find("ogg/scores");
        if (!sample)
            sample = m_Driver.Find("scores");
        if (!sample)
            return pitches;
        // Each play of a voice is counted with that voice's current frequency, so repeated plays
        // on one voice all report its latest pitch.
        for (int i = 0; i < sample->GetVoiceCount(); ++i)
            for (int n = 0; n < sample->Voice(i)->m_nPlays; ++n)
                pitches.push_back(sample->Voice(i)->GetPlayParams().m_fFrequency);
        return pitches;
    }
    int Plays() { return static_cast<int>(Pitches().size()); }

    ref_ptr<CPartGame> m_pGame;
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pFile;
};

TEST_F(Statistics, TheCountReachesTheDestroyedItemsInHalfASecondAndTheBonusFollowsFromOneSecond)
{
    ref_ptr<CGameStatDlg> stat = Make(7, 20.0);
    // Linear curves: the count to 7.5 over 0.5 s, the bonus over 0.2 s from 1.0 s, shown as
    // 20 x v^1.9.
    const struct
    {
        // At 0.5 s the count's 7.5 shows as the 7 items destroyed. At 1.1 s the bonus is half way:
        // 20 x 0.5^1.9 ≈ 5.4, shown as 5.
        double at;
        int count;
        int bonus;
    } cases[] = {{0.0, 0, 0},   {0.25, 4, 0},  {0.5, 7, 0},  {0.6, 7, 0},
                 {1.0, 7, 0},   {1.1, 7, 5},   {1.2, 7, 20}, {2.0, 7, 20}};
    // The final total is 10 per destroyed item (70), plus the score of 1000, plus a bonus equal to
    // the 20 seconds left.
    const int final = 10 * 7 + 1000 + 20;
    int previous = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.at);
        stat->Update(START + c.at, 0.01);
        EXPECT_EQ(stat->GetShownCount(), c.count);
        EXPECT_EQ(stat->GetShownBonus(), c.bonus);
        EXPECT_EQ(stat->GetShownTotal(), 10 * c.count + c.bonus + 1000);
        EXPECT_LE(stat->GetShownTotal(), final);
        EXPECT_GE(stat->GetShownTotal(), previous);
        previous = stat->GetShownTotal();
    }
    EXPECT_EQ(previous, final);
    EXPECT_NEAR(stat->GetBonusProgress(), 1.0, 1e-9);
}

TEST_F(Statistics, WithoutSecondsLeftTheBonusJumpsAtOneSecondAndTheTotalNeverPassesItsEnd)
{
    ref_ptr<CGameStatDlg> stat = Make(3, 0.0);
    // The whole seconds now differ from the fractional ones, 30 against 0.0. The bonus shown then
    // jumps from 0 to 30 instead of counting up.
    stat->m_nSecondsLeft = 30;
    // The count runs to 3.5 and is held at 3; the total is held at its end meanwhile.
    stat->Update(START, 0.01);
    for (int tick = 1; tick <= 150; ++tick)
    {
        stat->Update(START + 0.01 * tick, 0.01);
        EXPECT_LE(stat->GetShownTotal(), 10 * 3 + 1000 + 30) << tick;
        EXPECT_LE(stat->GetShownCount(), 3) << tick;
        // Tick 100 is 1.0 s, the last update that shows no bonus; from 1.01 s all 30 show.
        EXPECT_EQ(stat->GetShownBonus(), tick <= 100 ? 0 : 30) << tick;
    }
}

TEST_F(Statistics, TicksFallEveryTenthOfASecondWhileACurveCountsAndRiseInPitch)
{
    // The count runs from 0 to 0.5 s, the bonus from 1.0 s to 1.3 s; updates every 0.03 s. A tick
    // sees the curves as the update before left them (they are advanced after it), so the bonus
    // still counts at 1.32 s from its time at 1.29 s.
    ref_ptr<CGameStatDlg> stat = Make(5, 30.0);
    std::vector<double> ticks;
    // 61 updates, 0.03 s apart, from 0 to 1.8 s. An update that adds a play counts as a tick.
    for (int n = 0; n <= 60; ++n)
    {
        const int before = Plays();
        stat->Update(START + 0.03 * n, 0.03);
        if (Plays() > before)
            ticks.push_back(0.03 * n);
    }
    // Within each counting stretch the ticks are 0.12 s apart. Each falls on the first update at
    // least 0.1 s after the previous tick: 0.24 + 0.1 = 0.34 lands on the 0.36 update.
    const std::vector<double> expected = {0.12, 0.24, 0.36, 0.48, 1.08, 1.2, 1.32};
    ASSERT_EQ(ticks.size(), expected.size()) << testing::PrintToString(ticks);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(ticks[i], expected[i], 1e-9) << i;
    // One counted tick for each of the seven plays.
    EXPECT_EQ(stat->m_nTicks, 7);
    const std::vector<float> pitches = Pitches();
    for (size_t i = 0; i < pitches.size(); ++i)
        EXPECT_NEAR(pitches[i], std::pow(2.0, -15.0 / 96.0), 1e-6) << "ticks below 10 sit at the lowest pitch";
}

TEST_F(Statistics, AHiddenDialogTicksNotAndThePitchFollowsTheTickCount)
{
    ref_ptr<CGameStatDlg> hidden = Make(5, 30.0, false);
    for (int n = 0; n <= 60; ++n)
        hidden->Update(START + 0.03 * n, 0.03);
    EXPECT_EQ(Plays(), 0);
    EXPECT_EQ(hidden->m_nTicks, 0);

    // An eighth of a semitone per tick from the 25th, between 15 and 20 eighths.
    const struct
    {
        // eighths = ticks - 25, kept between -15 and 20: 11 ticks give -14, and 45 or more give
        // 20.
        int ticks;
        int eighths;
    } cases[] = {{0, -15}, {10, -15}, {11, -14}, {24, -1}, {25, 0}, {26, 1}, {45, 20}, {80, 20}};
    for (const auto& c : cases)
        EXPECT_NEAR(CGameStatDlg::GetTickPitch(c.ticks), std::pow(2.0, c.eighths / 96.0), 1e-12) << c.ticks;
}

TEST_F(Statistics, TheTextsShowTheValuesTheStaticsAreWhiteAndOnlyTheDoneCommandIsTaken)
{
    ref_ptr<CGameStatDlg> stat = Make(7, 20.0);
    // The statics' text colour is already white after building, before any update.
    for (int id = 1001; id <= 1005; ++id)
        EXPECT_EQ(dynamic_cast<CPuzzleStatic&>(*stat->GetChildByID(id)).m_dwTextColor, 0xFFFFFFFFu) << id;
    stat->Update(START, 0.01);
    // At 0.25 s the count shows 4 and the bonus 0.
    stat->Update(START + 0.25, 0.01);
    // The texts are read only after a draw.
    Draw(*stat);
    const struct
    {
        // 1001 is the count and 1002 the time used as minutes:seconds. 1003 is the bonus, and 1004
        // the total, 10 x 4 + 0 + 1000 = 1040. 1005 is 140, that total less the start score: 1040
        // - 900.
        int id;
        const char* text;
    } texts[] = {{1001, "4"}, {1002, "2:05"}, {1003, "0"}, {1004, "1040"}, {1005, "140"}};
    for (const auto& t : texts)
        EXPECT_STREQ(stat->GetChildByID(t.id)->GetText().GetString(), t.text) << t.id;
    // 59 seconds show as "0:59": the minutes are not padded, and the seconds take two digits.
    stat->m_nSecondsUsed = 59;
    Draw(*stat);
    EXPECT_STREQ(stat->GetChildByID(1002)->GetText().GetString(), "0:59");

    // Only the done button's command is taken. Static 1001's command is refused and leaves m_bDone
    // at 0.
    EXPECT_FALSE(stat->OnCommand(1001, 0));
    EXPECT_EQ(stat->m_bDone, 0);
    EXPECT_TRUE(stat->OnCommand(1010, 0));
    EXPECT_EQ(stat->m_bDone, 1);
}

TEST_F(Statistics, ALayerWithoutATextControlFailsWhenDrawn)
{
    // Layer "short" has statics 1001 and 1002 only. Building and updating succeed; drawing throws
    // at the first missing id, 1003.
    ref_ptr<CGameStatDlg> stat = BuildDialog<CGameStatDlg>(*m_pFile, "short");
    ASSERT_TRUE(stat);
    stat->Update(START, 0.01);
    EXPECT_EQ(Tests::ThrownMessage([&] { Draw(*stat); }),
              "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '1003'");
}

// -------------------------------------------------------------------------------------------------
// Hint bubble and room done

TEST_F(LevelDialogs, TheHintBubbleLaysItsNinePiecesOutUnderEitherMirror)
{
    // The bubble's root is 60 x 40 at (100, 50), and its text static ends at y = 60 + 12 = 72.
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file = LoadPlace(
        "place/hint.place", std::string(SPRITES_HEADER) +
                                "layer hint\nobject point root at=100,50 size=60,40 pivot=0,0\nvalue class "
                                "CGameHintDlg\nvalue visible true\nobject point text at=110,60 size=30,12 pivot=0,0\n"
                                "value class CPuzzleStatic\nvalue id 1001\nvalue child true\n");
    ref_ptr<CGameHintDlg> hint = BuildDialog<CGameHintDlg>(*file, "hint");
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->m_rcOriginal, Engine::Geometry::CRect(100, 50, 160, 90));
    // The bubble's bottom less the text's bottom: 90 - 72 = 18.
    EXPECT_EQ(hint->m_nTextBottom, 90 - 72);
    const char* names[] = {"tip_left",        "tip_right",  "tip_left_top",     "tip_top",   "tip_right_top",
                           "tip_left_bottom", "tip_bottom", "tip_right_bottom", "tip_center"};
    // Slot i takes the sprite named names[i].
    for (int piece = 0; piece < CGameHintDlg::TIP_PIECE_COUNT; ++piece)
        hint->m_pTipSprites[piece] = m_pSprites->FindAnimSprite(names[piece]).CreateSprite();
    // The bubble is 60 x 40 at (100, 50); the pieces in their drawing order: the top row, the
    // bottom row, the left and right edges and the centre, as (left, top, width, height).
    typedef std::vector<std::array<float, 4>> Rects;
    const struct
    {
        // Unmirrored, the left pieces are 3 wide, the right 5, the top 4 high and the bottom 7.
        // That leaves a centre 60 - 3 - 5 = 52 wide and 40 - 4 - 7 = 29 high. Mirroring in x puts
        // the 3-wide pieces at 57 and the 5-wide ones at 0. Mirroring in y puts the top row at 36
        // and the bottom row at 0.
        bool mirrorX;
        bool mirrorY;
        Rects rects;
    } cases[] = {
        {false, false, {{0, 0, 3, 4},  {3, 0, 52, 4},  {55, 0, 5, 4},  {0, 33, 3, 7},  {3, 33, 52, 7},
                        {55, 33, 5, 7}, {0, 4, 3, 29}, {55, 4, 5, 29}, {3, 4, 52, 29}}},
        {true, false, {{57, 0, 3, 4},  {5, 0, 52, 4},  {0, 0, 5, 4},   {57, 33, 3, 7}, {5, 33, 52, 7},
                       {0, 33, 5, 7},  {57, 4, 3, 29}, {0, 4, 5, 29},  {5, 4, 52, 29}}},
        {false, true, {{0, 36, 3, 4},  {3, 36, 52, 4}, {55, 36, 5, 4}, {0, 0, 3, 7},   {3, 0, 52, 7},
                       {55, 0, 5, 7},  {0, 7, 3, 29},  {55, 7, 5, 29}, {3, 7, 52, 29}}},
        {true, true, {{57, 36, 3, 4}, {5, 36, 52, 4}, {0, 36, 5, 4},  {57, 0, 3, 7},  {5, 0, 52, 7},
                      {0, 0, 5, 7},   {57, 7, 3, 29}, {0, 7, 5, 29},  {5, 7, 52, 29}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mirrorX << c.mirrorY);
        hint->m_bMirrorX = c.mirrorX;
        hint->m_bMirrorY = c.mirrorY;
        m_App.Graphics().draws.clear();
        m_App.Controls().DrawControl(hint.Get(), nullptr);
        const std::vector<SDrawnQuad> quads = DrawnQuads(m_App.Graphics());
        // At least the nine pieces are drawn; any quads after them are not checked.
        ASSERT_GE(quads.size(), c.rects.size());
        for (size_t i = 0; i < c.rects.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(quads[i].left, 100 + c.rects[i][0], 0.01f);
            EXPECT_NEAR(quads[i].top, 50 + c.rects[i][1], 0.01f);
            EXPECT_NEAR(quads[i].right - quads[i].left, c.rects[i][2], 0.01f);
            EXPECT_NEAR(quads[i].bottom - quads[i].top, c.rects[i][3], 0.01f);
        }
        // The mirror flags turn the pictures: the top-left corner's texture runs right to left.
        const auto& vertices = m_App.Graphics().draws[0].vertices;
        // Vertex 0 against vertex 1 compares along x, and vertex 0 against vertex 3 along y.
        EXPECT_EQ(vertices[0].u > vertices[1].u, c.mirrorX);
        EXPECT_EQ(vertices[0].v > vertices[3].v, c.mirrorY);
    }
}

TEST_F(LevelDialogs, TheRoomDoneMenuShowsTheWallpapersSecondFrameAtItsPlace)
{
    // The wallpaper static's place is given in fractions: 150.4 and 80.6.
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file = LoadPlace(
        "place/room.place", std::string(SPRITES_HEADER) +
                                "layer room\nobject point root at=100,50 size=300,200 pivot=0,0\n"
                                "value class CRoomDoneMenuDlg\nvalue visible true\n"
                                "object point wallpaper at=150.4,80.6 size=30,16 pivot=0,0\n"
                                "value class CPuzzleStatic\nvalue child true\n");
    ref_ptr<CRoomDoneMenuDlg> room = BuildDialog<CRoomDoneMenuDlg>(*file, "room");
    ASSERT_TRUE(room);
    ref_ptr<Engine::Graphics::CSprite> wall = m_pSprites->FindAnimSprite("wall").CreateSprite();
    // The dialog gets a plain pointer, and wall keeps the sprite alive for the rest of the test.
    room->m_pWallpaper = wall.Get();
    const std::vector<SDrawnQuad> quads = Draw(*room);
    ASSERT_EQ(quads.size(), 1u);
    // The quad's corner is the place rounded to whole pixels: 150.4 becomes 150 and 80.6 becomes
    // 81.
    EXPECT_NEAR(quads[0].left, 150.0f, 0.01f);
    EXPECT_NEAR(quads[0].top, 81.0f, 0.01f);
    // Drawing leaves the wall sprite on frame 1, the second of its three.
    EXPECT_EQ(wall->GetFrame(), 1);
}

} // namespace
