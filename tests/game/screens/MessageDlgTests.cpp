// The message dialogs on a fake clock: the letter word's size by its length, where its letters are
// drawn, when it is done, an empty word and a missing one; the picture message's scale and
// opacity one tick late, and its picture at them.
#include "GameWindowSupport.h"

#include "game/screens/PuzzleMessageDlg.h"
#include "tests/support/ThrownMessage.h"

#include <cmath>

namespace
{

using namespace GameWindowTest;
using Engine::Controls::STYLE_VISIBLE;

// Twelve letters of 10 x 20 pixels, advancing 10; "A" has bitmap offsets (4, 6).
const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                           "<string id=\"EIGHT\">ABCDEFGH</string><string id=\"NINE\">ABCDEFGHI</string>"
                           "<string id=\"TWELVE\">ABCDEFGHIJKL</string><string id=\"ONE\">A</string>"
                           "<string id=\"EMPTY\"></string></strings><fonts>"
                           "<font id=\"letters\" ascent=\"16\" sprite=\"glyphs\">"
                           "<char symbol=\"A\" bitmap_offset_x=\"4\" bitmap_offset_y=\"6\"/><char symbol=\"B\"/>"
                           "<char symbol=\"C\"/><char symbol=\"D\"/><char symbol=\"E\"/><char symbol=\"F\"/>"
                           "<char symbol=\"G\"/><char symbol=\"H\"/><char symbol=\"I\"/><char symbol=\"J\"/>"
                           "<char symbol=\"K\"/><char symbol=\"L\"/></font></fonts></locale></locales>";

constexpr double START = 10.0;

class Messages : public CDialogWindowFixture
{
protected:
    void SetUp() override
    {
        CDialogWindowFixture::SetUp();
        m_Folder.Write("spr/msg.spr", BoardTest::FiguresLibrary({{"glyphs", 12, 10, 20}, {"picture", 1, 40, 20}}));
        UseLocale(m_App, LOCALE);
        m_pSprites = m_App.GetGraphics()->GetSprFileManager()->LoadSprFile("spr/msg.spr", false);
        m_pFont = m_App.GetGraphics()->CreateFont(m_pSprites.Get(), Locale().FindFont("letters"));
    }
    void TearDown() override
    {
        CDialogWindowFixture::TearDown();
        m_pFont.Reset();
        m_pSprites.Reset();
    }

    // A full-screen letter message of the word under the desktop, in the font.
    template <class DIALOG = CPuzzleMessageLettersDlg>
    ref_ptr<DIALOG> MakeLetters(const char* id)
    {
        ref_ptr<DIALOG> dialog = new DIALOG();
        dialog->m_sTextId = id;
        dialog->Create(&m_App.Controls(), m_App.Controls().GetDesktop().Get(), 0, 0, 800, 600, "", STYLE_VISIBLE, 0);
        dialog->SetFont(m_pFont.Get(), false);
        return dialog;
    }
    ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
    ref_ptr<Engine::Graphics::CFont> m_pFont;
};

TEST_F(Messages, LettersAreDrawnAtTheirWordsSizeInTheCentredLine)
{
    // At 1.9 s every letter of up to twelve holds at 0.85, and the word is opaque in its line.
    const struct
    {
        const char* id;
        int letters;
        float wordScale;
    } words[] = {{"EIGHT", 8, 1.0f}, {"NINE", 9, 0.9f}, {"TWELVE", 12, 0.6f}};
    for (const auto& word : words)
    {
        SCOPED_TRACE(word.id);
        ref_ptr<CPuzzleMessageLettersDlg> message = MakeLetters(word.id);
        message->Update(START, 0.02);
        message->Update(START + 1.9, 0.02);
        const std::vector<SDrawnQuad> quads = Draw(*message);
        ASSERT_EQ(quads.size(), static_cast<size_t>(word.letters));
        const float s = 0.85f * word.wordScale;
        const float lineStart = -5.0f * word.letters;
        for (int i = 0; i < word.letters; ++i)
        {
            SCOPED_TRACE(i);
            const SDrawnQuad& quad = quads[size_t(i)];
            EXPECT_NEAR(quad.right - quad.left, 10.0f * s, 0.01f);
            EXPECT_NEAR(quad.bottom - quad.top, 20.0f * s, 0.01f);
            // The letter's place in the line, its bitmap offsets at half, scaled about the centre.
            const float offsetX = i == 0 ? 2.0f : 0.0f;
            const float offsetY = i == 0 ? 3.0f : 0.0f;
            const float xl = 400.0f + lineStart + 10.0f * i + 5.0f;
            EXPECT_NEAR((quad.left + quad.right) / 2, 400.0f + s * (xl - 400.0f + offsetX), 0.01f);
            EXPECT_NEAR((quad.top + quad.bottom) / 2, 300.0f + s * offsetY, 0.01f);
            EXPECT_EQ(quad.color >> 24, 0xFFu);
        }
        message->Destroy();
    }
}

TEST_F(Messages, LettersComeFromTheCircleWhileTheWordFadesIn)
{
    ref_ptr<CPuzzleMessageLettersDlg> message = MakeLetters("ONE");
    message->Update(START, 0.02);
    // At 0.5 s: a = 0.45; the grow curve (0 to 1.4 over 1 s, soft both ends) is at 0.7.
    message->Update(START + 0.5, 0.02);
    const std::vector<SDrawnQuad> quads = Draw(*message);
    ASSERT_EQ(quads.size(), 1u);
    const float a = 0.45f;
    const float s = 0.7f;
    // Letter 0's point on the circle is (400, 600); the one letter's place in the line is the
    // centre, shifted by half its bitmap offset.
    EXPECT_NEAR((quads[0].left + quads[0].right) / 2, (1 - a) * 400.0f + a * 400.0f + s * 2.0f, 0.02f);
    EXPECT_NEAR((quads[0].top + quads[0].bottom) / 2, (1 - a) * 600.0f + a * 300.0f + s * 3.0f, 0.02f);
    EXPECT_NEAR(static_cast<float>(quads[0].color >> 24), a * 255.0f, 1.0f);
    message->Destroy();
}

TEST_F(Messages, AWordIsDoneWhenItsLastLetterHasVanished)
{
    const struct
    {
        const char* id;
        int letters;
    } words[] = {{"ONE", 1}, {"EIGHT", 8}, {"TWELVE", 12}};
    for (const auto& word : words)
    {
        SCOPED_TRACE(word.id);
        ref_ptr<CPuzzleMessageLettersDlg> message = MakeLetters(word.id);
        message->Update(START, 0.02);
        ASSERT_EQ(message->m_LetterLists.size(), static_cast<size_t>(word.letters));
        ASSERT_EQ(message->m_Curves.size(), static_cast<size_t>(5 * word.letters));
        const double end = 2.6 + 0.03 * (word.letters - 1);
        message->Update(START + end - 0.005, 0.02);
        EXPECT_FALSE(message->IsAnimationDone());
        message->Update(START + end + 0.005, 0.02);
        EXPECT_TRUE(message->IsAnimationDone());
        message->Destroy();
    }
}

TEST_F(Messages, AnEmptyWordIsDoneAtOnceAndAMissingOneThrowsAtTheFirstTick)
{
    ref_ptr<CPuzzleMessageLettersDlg> empty = MakeLetters("EMPTY");
    empty->Update(START, 0.02);
    EXPECT_TRUE(empty->m_LetterLists.empty());
    EXPECT_TRUE(empty->IsAnimationDone());
    EXPECT_TRUE(Draw(*empty).empty());

    ref_ptr<CPuzzleMessageLettersDlg> missing = MakeLetters("NO_SUCH_WORD");
    const std::string expected = Tests::ThrownMessage([&] { Locale().FindStringW("NO_SUCH_WORD"); });
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Tests::ThrownMessage([&] { missing->Update(START, 0.02); }), expected);
    empty->Destroy();
    missing->Destroy();
}

TEST_F(Messages, ThePictureGrowsStaysAndShrinksAwayReadOneTickLate)
{
    WritePlace("place/msg.place", "file spr/msg.spr\nsprite picture\ndeclare class string\n"
                                  "declare visible bool\nlayer l\n"
                                  "object sprite root at=300,200 size=40,20 pivot=0,0 sprite=picture\n"
                                  "value class CPuzzleMessageDlg\nvalue visible true\n");
    ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file =
        m_App.GetGraphics()->GetPlaceFileManager()->LoadPlaceFile("place/msg.place");
    ref_ptr<CPuzzleMessageDlg> message = BuildDialog<CPuzzleMessageDlg>(*file, "l");
    ASSERT_TRUE(message);
    // Soft start and fast end: half way through a curve the eased value is a quarter of the way.
    const struct
    {
        double at;
        float value;
    } cases[] = {{0.25, 0.25f}, {0.5, 1.0f}, {1.0, 1.0f}, {1.4, 1.0f}, {1.65, 0.75f}, {1.9, 0.0f}};
    message->Update(START, 0.05);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.at);
        message->Update(START + c.at, 0.05);
        message->Update(START + c.at + 0.05, 0.05);
        EXPECT_NEAR(message->m_fScale, c.value, 1e-5);
        EXPECT_NEAR(message->m_fAlpha, c.value, 1e-5);
        const std::vector<SDrawnQuad> quads = Draw(*message);
        if (c.value == 0.0f)
            continue;
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].right - quads[0].left, 40.0f * c.value, 0.01f);
        EXPECT_NEAR((quads[0].left + quads[0].right) / 2, 320.0f, 0.01f);
        EXPECT_NEAR((quads[0].top + quads[0].bottom) / 2, 210.0f, 0.01f);
        EXPECT_NEAR(static_cast<float>(quads[0].color >> 24), c.value * 255.0f, 1.0f);
    }
    message->Destroy();
}

} // namespace
