// The hint bubble's operations that the field calls: its tip sprites, text font and localized
// text on child 1002, the fit of the dialog to its text and the placing beside a desktop point on
// either side of the screen's middle lines; a layout without its two children is refused.
#include "DialogTestSupport.h"

#include "engine/controls/LocaleManager.h"
#include "engine/controls/Static.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/TextRenderer.h"
#include "game/screens/LevelDlgs.h"
#include "tests/game/field/BoardFixture.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace
{

using namespace DialogTest;
using Engine::Geometry::CRect;

const char* const HINT_LAYOUT = "layer hint_dlg\n"
                                "object point bubble at=100,100 size=200,100 pivot=0,0\nvalue class CGameHintDlg\n"
                                "object point text at=110,110 size=120,30 pivot=0,0\nvalue class CPuzzleStatic\n"
                                "value id 1002\nvalue visible true\n"
                                "object point ok at=150,160 size=40,20 pivot=0,0\nvalue class CPuzzleButton\n"
                                "value id 1001\nvalue visible true\n";

const char* const LOCALE = "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                           "<string id=\"HINT7\">AB AB</string></strings></locale></locales>";

class HintBubble : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Load(HINT_LAYOUT);
        m_pDialog = dynamic_cast<CGameHintDlg*>(
            m_Builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(), &m_pFile->GetLayer("hint_dlg"), nullptr)
                .Get());
        ASSERT_TRUE(m_pDialog);
    }
    void TearDown() override
    {
        if (m_pDialog)
            m_pDialog->Destroy();
        m_pDialog.Reset();
        DialogFixture::TearDown();
    }
    CBaseControl& Child(int id) { return *m_pDialog->GetChildByID(id); }
    static std::vector<int> Edges(const CRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

    ref_ptr<CGameHintDlg> m_pDialog;
};

TEST_F(HintBubble, ThePlaceAtTheInitialisationIsKept)
{
    EXPECT_EQ(Edges(m_pDialog->m_rcOriginal), (std::vector<int>{100, 100, 300, 200}));
}

TEST_F(HintBubble, TheBubbleStandsOnTheSideAwayFromTheScreensMiddle)
{
    struct
    {
        int x;
        int y;
        bool right;
        bool top;
        std::vector<int> dialog;
        int buttonDown;
        int textDown;
    } cases[] = {
        // Lower right: shifted left by its width plus twice its first left, the button 2 lower.
        {500, 400, true, false, {200, 500, 400, 600}, 2, 0},
        // On the middle lines: the left half and the lower half.
        {400, 300, false, false, {500, 400, 700, 500}, 2, 0},
        // Upper left: below the point, the button 10 and the text 14 lower.
        {150, 120, false, true, {250, 320, 450, 420}, 10, 14},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x * 1000 + c.y);
        m_pDialog->Destroy();
        m_pDialog = dynamic_cast<CGameHintDlg*>(
            m_Builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(), &m_pFile->GetLayer("hint_dlg"), nullptr)
                .Get());
        const CRect button = Child(1001).GetWindowRect();
        const CRect text = Child(1002).GetWindowRect();
        m_pDialog->PlaceAt(c.x, c.y);
        EXPECT_EQ(m_pDialog->m_bMirrorX != 0, c.right);
        EXPECT_EQ(m_pDialog->m_bMirrorY != 0, c.top);
        const CRect placed = m_pDialog->GetWindowRect();
        EXPECT_EQ(Edges(placed), c.dialog);
        // The children keep their places within the dialog apart from the vertical nudges.
        EXPECT_EQ(Edges(Child(1001).GetWindowRect()),
                  (std::vector<int>{button.left, button.top + c.buttonDown, button.right, button.bottom + c.buttonDown}));
        EXPECT_EQ(Edges(Child(1002).GetWindowRect()),
                  (std::vector<int>{text.left, text.top + c.textDown, text.right, text.bottom + c.textDown}));
    }
}

TEST_F(HintBubble, TheTextFromTheLocaleInItsFontSizesTheDialog)
{
    m_Data.Write("Locale.xml", LOCALE);
    Engine::CLocaleManager locale;
    locale.Load("Locale.xml");
    locale.SetActiveLocale("EN");
    ref_ptr<Engine::Graphics::CFont> font = ControlsTest::MakeSymbolFont(&m_Graphics, u"AB ", 6, 10);
    m_pDialog->SetTextFont(font.Get());
    m_pDialog->SetHintText(7, &locale);
    EXPECT_STREQ(Child(1002).GetText().GetString(), "AB AB");
    EXPECT_EQ(Child(1002).GetFont().Get(), font.Get());
    EXPECT_THROW(m_pDialog->SetHintText(8, &locale), Engine::CException);

    // The size the text takes in the child's client width + 12.
    const CRect text = Child(1002).GetWindowRect();
    const CRect client = Child(1002).GetClientRect();
    Engine::Graphics::CTextRenderer renderer(&m_Graphics);
    renderer.SetFont(font.Get());
    float mw = 0.0f;
    float mh = 0.0f;
    renderer.MeasureTextUTF8("AB AB", static_cast<float>(client.right - client.left + 12), mw, mh);
    const int w = static_cast<int>(mw);
    const int h = static_cast<int>(mh);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const CRect button = Child(1001).GetWindowRect();
    const int dx = (w + 16) - (text.right - text.left);
    const int dy = (h + 21) - (text.bottom - text.top);

    m_pDialog->FitText();
    EXPECT_EQ(Edges(Child(1002).GetWindowRect()),
              (std::vector<int>{text.left + 5, text.top + 10, text.left + w + 6, text.top + h + 11}));
    EXPECT_EQ(Edges(Child(1001).GetWindowRect()),
              (std::vector<int>{button.left + dx, button.top + dy, button.right + dx, button.bottom + dy}));
    EXPECT_EQ(Edges(m_pDialog->GetWindowRect()), (std::vector<int>{100, 100, 300 + dx, 200 + dy}));
}

TEST_F(HintBubble, TheNineTipSpritesComeByName)
{
    m_Data.Write("spr/tips.spr", BoardTest::FiguresLibrary({{"tip_center", 1, 8, 8},
                                                             {"tip_left", 1, 8, 8},
                                                             {"tip_right", 1, 8, 8},
                                                             {"tip_top", 1, 8, 8},
                                                             {"tip_bottom", 1, 8, 8},
                                                             {"tip_left_top", 1, 8, 8},
                                                             {"tip_right_top", 1, 8, 8},
                                                             {"tip_left_bottom", 1, 8, 8},
                                                             {"tip_right_bottom", 1, 8, 8}}));
    ref_ptr<Engine::Graphics::SprFile::CSprFile> tips = m_Graphics.GetSprFileManager()->LoadSprFile("spr/tips.spr", false);
    ASSERT_TRUE(tips);
    m_pDialog->SetTipSprites(tips.Get());
    EXPECT_EQ(m_pDialog->m_pTipSprites[CGameHintDlg::TIP_CENTER].Get(), tips->GetSprite("tip_center"));
    EXPECT_EQ(m_pDialog->m_pTipSprites[CGameHintDlg::TIP_LEFT_TOP].Get(), tips->GetSprite("tip_left_top"));
    EXPECT_EQ(m_pDialog->m_pTipSprites[CGameHintDlg::TIP_RIGHT_BOTTOM].Get(), tips->GetSprite("tip_right_bottom"));
    m_pDialog->Destroy();
    m_pDialog.Reset();
    tips.Reset();
}

// A file of the sample data set's sources (data/game).
std::string SampleSource(const std::string& name)
{
    const char* root = std::getenv("MORAVEL_SOURCE_DIR");
    const std::string here = __FILE__;
    std::ifstream file((root ? std::string(root) : here.substr(0, here.rfind("/tests/"))) + "/data/game/" + name);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The tips (HINTn) of texts.txt by language.
std::map<std::string, std::map<std::string, std::string>> SampleTips()
{
    std::map<std::string, std::map<std::string, std::string>> tips;
    std::istringstream lines(SampleSource("texts.txt"));
    std::string language;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.size() > 2 && line[0] == '[')
            language = line.substr(1, line.find(']') - 1);
        else if (!language.empty() && line.rfind("HINT", 0) == 0 && line.find(" = ") != std::string::npos)
            tips[language][line.substr(0, line.find(" = "))] = line.substr(line.find(" = ") + 3);
    }
    return tips;
}

// The shipped bubble (layer hint_dlg of data/game/place/game.txt, its pictures left out) fitted to
// each tip of both languages in a font of the tips' cells (the pixel font's 6 x 8 cells scaled as
// data/game/fonts.txt scales "game_hint_font", as tall as its lines): the text, laid out as its control draws it, stays
// inside the control, the control inside the bubble above its button, the bubble hugs the text
// and its button, and fits on its half of the screen. A text control that does not wrap draws a
// long tip on one line out of its bubble.
TEST_F(DialogFixture, TheShippedBubbleHoldsEveryTipOfBothLanguages)
{
    const std::string game = SampleSource("place/game.txt");
    const size_t begin = game.find("\nlayer hint_dlg\n") + 1;
    std::string layer = game.substr(begin, game.find("\nlayer ", begin) - begin + 1);
    // The layout's pictures are the game's: their objects keep their boxes as points. The texts
    // come from the tips below, not from a locale.
    for (size_t at = layer.find("object sprite "); at != std::string::npos; at = layer.find("object sprite ", at))
    {
        layer.replace(at, 14, "object point ");
        const size_t sprite = layer.find(" sprite=", at), end = layer.find('\n', at);
        layer.erase(sprite, end - sprite);
    }
    for (size_t at = layer.find("value text_id "); at != std::string::npos; at = layer.find("value text_id ", at))
        layer.erase(at, layer.find('\n', at) + 1 - at);
    Load(layer);
    const auto tips = SampleTips();
    ASSERT_EQ(tips.size(), 2u);
    std::u16string characters = u" ";
    for (const auto& [language, texts] : tips)
        for (const auto& [id, text] : texts)
            for (char16_t c : std::u16string(Engine::UTF8ToWide(text.c_str()).GetString()))
                if (characters.find(c) == std::u16string::npos)
                    characters += c;
    // The tips' font: its scale and its lines' height.
    int scale = 1, height = 0;
    std::istringstream fonts(SampleSource("fonts.txt"));
    for (std::string line; std::getline(fonts, line);)
        if (line.rfind("font game_hint_font ", 0) == 0)
        {
            if (line.find(" scale=") != std::string::npos)
                scale = std::atoi(line.c_str() + line.find(" scale=") + 7);
            if (line.find(" height=") != std::string::npos)
                height = std::atoi(line.c_str() + line.find(" height=") + 8);
        }
    ASSERT_GE(scale, 1);
    ref_ptr<Engine::Graphics::CFont> font =
        ControlsTest::MakeSymbolFont(&m_Graphics, characters, 6 * scale, height > 0 ? height : 8 * scale);
    Engine::Graphics::CTextRenderer renderer(&m_Graphics);
    renderer.SetFont(font.Get());
    for (const auto& [language, texts] : tips)
    {
        EXPECT_GE(texts.size(), 20u) << language;
        for (const auto& [id, text] : texts)
        {
            SCOPED_TRACE(language + " " + id);
            ref_ptr<CGameHintDlg> dialog = dynamic_cast<CGameHintDlg*>(
                m_Builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(), &m_pFile->GetLayer("hint_dlg"), nullptr)
                    .Get());
            ASSERT_TRUE(dialog);
            CBaseControl& control = *dialog->GetChildByID(CGameHintDlg::TEXT_ID);
            dialog->SetTextFont(font.Get());
            control.SetText(text.c_str());
            dialog->FitText();
            const CRect client = control.GetClientRect();
            const Engine::CWideString wide = control.GetTextW();
            renderer.ResetMeasuredSize();
            renderer.DrawText(0.0f, 0.0f, wide.GetString(), wide.GetLength(), float(client.right - client.left),
                              float(client.bottom - client.top), 1.0f, 1.0f,
                              Engine::Controls::CStatic::GetTextLayout(control.GetStyle()) |
                                  Engine::Graphics::TEXT_MEASURE,
                              0);
            EXPECT_LE(renderer.GetMeasuredWidth(), float(client.right - client.left) + 0.5f);
            EXPECT_LE(renderer.GetMeasuredHeight(), float(client.bottom - client.top) + 0.5f);
            // The children lie in the bubble's own coordinates.
            const CRect window = dialog->GetWindowRect();
            const CRect bubble(0, 0, window.right - window.left, window.bottom - window.top);
            const CRect box = control.GetWindowRect();
            const CRect button = dialog->GetChildByID(CGameHintDlg::BUTTON_ID)->GetWindowRect();
            EXPECT_TRUE(box.left >= bubble.left + 8 && box.right <= bubble.right - 8 && box.top >= bubble.top + 8 &&
                        box.bottom <= button.top)
                << box.left << "," << box.top << " " << box.right << "," << box.bottom << " in " << bubble.left << ","
                << bubble.top << " " << bubble.right << "," << bubble.bottom;
            // The bubble hugs them: the text no more than 16 pixels inside its sides and top, the
            // button close below the text, inside the bubble and near its bottom.
            EXPECT_TRUE(box.left <= bubble.left + 16 && box.right >= bubble.right - 16 && box.top <= bubble.top + 16 &&
                        button.top <= box.bottom + 12)
                << box.left << "," << box.top << " " << box.right << "," << box.bottom << " in " << bubble.left << ","
                << bubble.top << " " << bubble.right << "," << bubble.bottom;
            EXPECT_TRUE(button.left >= bubble.left + 8 && button.right <= bubble.right - 8 &&
                        button.bottom <= bubble.bottom - 8 && button.bottom >= bubble.bottom - 24)
                << button.left << "," << button.top << " " << button.right << "," << button.bottom << " in "
                << bubble.left << "," << bubble.top << " " << bubble.right << "," << bubble.bottom;
            EXPECT_LE(bubble.right - bubble.left, 400);
            dialog->Destroy();
        }
    }
}

TEST_F(DialogFixture, AHintBubbleWithoutItsTextControlIsRefusedByEachOperation)
{
    Load("layer hint_dlg\nobject point bubble at=0,0 size=200,100 pivot=0,0\nvalue class CGameHintDlg\n"
         "object point ok at=10,60 size=40,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1001\n");
    ref_ptr<CGameHintDlg> dialog = dynamic_cast<CGameHintDlg*>(
        m_Builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(), &m_pFile->GetLayer("hint_dlg"), nullptr).Get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Tests::ThrownMessage([&] { dialog->FitText(); }),
              "CGameHintDlg : FAILED : The hint dialog 'bubble' has no control 1002");
    EXPECT_THROW(dialog->PlaceAt(10, 10), Engine::CException);
    EXPECT_THROW(dialog->SetTextFont(nullptr), Engine::CException);
    EXPECT_THROW(dialog->SetHintText(1, nullptr), Engine::CException);
    EXPECT_THROW(dialog->SetTipSprites(nullptr), Engine::CException);
    dialog->Destroy();
}

} // namespace
