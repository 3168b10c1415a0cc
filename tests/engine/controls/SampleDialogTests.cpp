// The sample dialog layout of data/dialog as a new user meets it: the layout source built by the
// place-file builder over the sprite library of SampleDialogSupport.h, loaded as a place file,
// built by the controls builder under the desktop (its dialog class swapped for the test's
// journaling dialog), drawn, and driven by scripted input: Tab, Enter and clicks.
#include "ControlsTestClasses.h"
#include "ControlsTestSupport.h"
#include "SampleDialogSupport.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "engine/controls/Static.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "tests/support/DataFolder.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace ControlsTest;
using namespace Engine::Controls;
using Engine::Graphics::PlaceFile::CPlaceFile;

std::string ReadSource(const char* path)
{
    std::ifstream file(std::string(MORAVEL_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class SampleDialog : public ControlsFixture
{
protected:
    void SetUp() override
    {
        const SprTest::Bytes library = DialogSample::Library();
        m_Files.Write("spr/dialog.spr", std::string(library.begin(), library.end()));
        m_Files.Write("Locale.xml", DialogSample::LOCALE_XML);
        m_Locale.Load("Locale.xml");

        std::string layout = ReadSource("data/dialog/layout.txt");
        ASSERT_FALSE(layout.empty()) << "data/dialog/layout.txt";
        const std::string dialogClass = "value class class Engine::Controls::CDialog";
        const size_t at = layout.find(dialogClass);
        ASSERT_NE(at, std::string::npos);
        layout.replace(at, dialogClass.size(), "value class ControlsTest::CJournalDialog");
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(layout);
        m_Files.Write("place/dialog.place", std::string(bytes.begin(), bytes.end()));
        m_pFile = m_Graphics.GetPlaceFileManager()->LoadPlaceFile("place/dialog.place");
        ASSERT_TRUE(m_pFile);

        CControlsBuilder builder(&m_Manager);
        builder.SetLocaleManager(&m_Locale);
        ref_ptr<CDialog> dialog = builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(),
                                                                       &m_pFile->GetLayer("options"), nullptr);
        m_pDialog = static_cast<CJournalDialog*>(dialog.Get());
    }
    void TearDown() override
    {
        // The controls keep plain pointers to the objects: they go before the file.
        if (m_pDialog)
            m_pDialog->Destroy();
        m_pDialog.Reset();
        m_pFile.Reset();
    }

    CBaseControl& Child(int id) { return *m_pDialog->GetChildByID(id); }
    bool Checked(int id) { return Child(id).HasStyle(STYLE_CHECKED); }
    // A click at the middle of the control, over two frames of input.
    void Click(int id)
    {
        const CRect rect = Child(id).GetScreenRect();
        const int x = (rect.left + rect.right) / 2;
        const int y = (rect.top + rect.bottom) / 2;
        Frame(x, y, true);
        Frame(x, y, false);
    }
    void Keys(int key)
    {
        m_Input.Key(KEY_RECORD_DOWN, key);
        m_Manager.ProcessInput();
        m_Input.Key(KEY_RECORD_UP, key);
        m_Manager.ProcessInput();
    }
    // The frame a button's picture showed in the last drawing: its quad is a quarter of the
    // button wide, the frame's number of quarters from its left edge; -1 when none was drawn.
    int DrawnFrame(int id)
    {
        const CRect rect = Child(id).GetScreenRect();
        const int quarter = (rect.right - rect.left) / 4;
        for (const SQuadRecord& quad : m_Graphics.Quads())
            if (quad.m_Rect.top == rect.top && quad.m_Rect.bottom == rect.bottom &&
                quad.m_Rect.right - quad.m_Rect.left == quarter && quad.m_Rect.left >= rect.left &&
                quad.m_Rect.right <= rect.right)
                return (quad.m_Rect.left - rect.left) / quarter;
        return -1;
    }
    void Draw()
    {
        m_Graphics.draws.clear();
        m_Manager.DrawControl(nullptr, nullptr);
    }

    Tests::CDataFolder m_Files;
    Engine::CLocaleManager m_Locale;
    ref_ptr<CPlaceFile> m_pFile;
    ref_ptr<CJournalDialog> m_pDialog;
};

TEST_F(SampleDialog, TheLayoutBuildsTheOptionsDialog)
{
    ASSERT_TRUE(m_pDialog);
    EXPECT_EQ(m_pDialog->GetParent(), m_Manager.GetDesktop());
    EXPECT_EQ(m_pDialog->m_nInitCount, 1);
    EXPECT_EQ(m_pDialog->GetWindowRect(), CRect(200, 150, 600, 450));
    EXPECT_EQ(std::string(m_pDialog->GetText().GetString()), "MORAVEL");
    std::vector<std::string> children;
    for (const ref_ptr<CBaseControl>& child : m_pDialog->GetChildren())
        children.push_back(Text("%d %s", child->GetID(), child->GetText().GetString()));
    EXPECT_EQ(children, (std::vector<std::string>{"0 QUIT THE GAME?", "0 MUSIC", "10 YES", "11 NO", "20 FULL SCREEN",
                                                  "30 ", "31 ", "32 ", "1 OK", "2 CANCEL"}));
    EXPECT_EQ(Child(1).GetWindowRect(), CRect(60, 250, 180, 282)) << "children in the dialog's coordinates";
    EXPECT_EQ(m_pDialog->GetDefaultButton().Get(), &Child(1));
    EXPECT_TRUE(Checked(10));
    EXPECT_FALSE(Checked(11));
    EXPECT_FALSE(Checked(20));
}

TEST_F(SampleDialog, APersonClicksThroughTheDialog)
{
    ASSERT_TRUE(m_pDialog);
    Draw();
    EXPECT_EQ(DrawnFrame(10), 0) << "the checked radio shows its picture";
    EXPECT_EQ(DrawnFrame(11), -1) << "an unchecked radio shows none";
    EXPECT_EQ(DrawnFrame(2), 0);

    // The radio group switches, the check box toggles.
    Click(11);
    EXPECT_FALSE(Checked(10));
    EXPECT_TRUE(Checked(11));
    Click(20);
    EXPECT_TRUE(Checked(20));
    Draw();
    EXPECT_EQ(DrawnFrame(10), -1);
    EXPECT_EQ(DrawnFrame(11), 0);
    EXPECT_EQ(DrawnFrame(20), 0);
    Click(20);
    EXPECT_FALSE(Checked(20));
    Click(10);
    EXPECT_TRUE(Checked(10));
    EXPECT_FALSE(Checked(11));

    // The push buttons: a click on CANCEL, Enter for the default OK, Tab moving the focus on.
    EXPECT_EQ(m_pDialog->m_Commands, (std::vector<int>{11, 20, 20, 10})) << "each button reports its click";
    m_pDialog->m_Commands.clear();
    Click(2);
    EXPECT_EQ(m_pDialog->m_Commands, std::vector<int>{2});
    // Enter on the focused CANCEL presses it; after a click on the dialog's free panel it presses OK.
    Keys(KEY_ENTER);
    EXPECT_EQ(m_pDialog->m_Commands, (std::vector<int>{2, 2}));
    m_pDialog->m_Commands = {2};
    Frame(590, 440, true);
    Frame(590, 440, false);
    EXPECT_EQ(m_Manager.GetFocus(), m_pDialog.Get());
    Keys(KEY_ENTER);
    EXPECT_EQ(m_pDialog->m_Commands, (std::vector<int>{2, 1}));
    m_Manager.SetFocus(&Child(1));
    Draw();
    EXPECT_EQ(DrawnFrame(1), 1) << "the focused button shows its focus frame";
    Keys(KEY_TAB);
    EXPECT_EQ(m_Manager.GetFocus(), &Child(2));
    Draw();
    EXPECT_EQ(DrawnFrame(1), 0);
    EXPECT_EQ(DrawnFrame(2), 1);
}

TEST_F(SampleDialog, TheStaticsShowTheirLocaleTexts)
{
    ASSERT_TRUE(m_pDialog);
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ ?:", 8, 8);
    m_pDialog->SetFont(font.Get(), true);
    Draw();
    // Each character of a static's text is one 8 x 8 glyph quad inside the static.
    for (CBaseControl* text : {m_pDialog->GetChild(0).Get(), m_pDialog->GetChild(1).Get()})
    {
        SCOPED_TRACE(text->GetText().GetString());
        const CRect rect = text->GetScreenRect();
        int glyphs = 0;
        for (const SQuadRecord& quad : m_Graphics.Quads())
            if (quad.m_Rect.right - quad.m_Rect.left == 8 && quad.m_Rect.bottom - quad.m_Rect.top == 8 &&
                quad.m_Rect.left >= rect.left && quad.m_Rect.right <= rect.right && quad.m_Rect.top >= rect.top &&
                quad.m_Rect.bottom <= rect.bottom)
                ++glyphs;
        EXPECT_GT(glyphs, 0);
        EXPECT_EQ(glyphs, text->GetText().GetLength());
    }
}

} // namespace
