// Controls built from the objects of place files written by the place-file builder: their
// rectangles (rounded edge by edge, relative to another object), their style keywords, the fade's
// floats, and the pictures of statics, buttons, dialogs and progress bars drawn from the objects'
// sprites.
#include "ControlsTestSupport.h"

#include "engine/controls/Button.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/ScreenFadeControl.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/core/FileManager.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ThrownMessage.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace ControlsTest;
using namespace Engine::Controls;
using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Strings = std::vector<std::string>;

// "spr/controls.spr": sprites of one to four frames, each frame 4 x 4 pixels showing one column
// of pixels at x = its number, so a quad drawn from a frame tells which frame it was; "bar" has
// two frames 200 x 10 wide.
SprTest::Bytes ControlsLibrary()
{
    // Builds the sprite library in memory and returns its bytes; SetUp writes them as
    // spr/controls.spr for the place files to name.
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    // One single-colour 4 x 4 bitmap feeds the frames of the sprites "one" to "four".
    AnimSDK::CAnimBitmap* bitmap =
        SprTest::AddBitmap(document, SprTest::MakeImage(4, 4, [](int, int) { return SprTest::RGBA(10, 20, 30); }), profile);
    const char* names[] = {"one", "two", "three", "four"};
    // The sprite for each count gets that many frames, so "one" has 1 frame and "four" has 4.
    for (int count = 1; count <= 4; ++count)
    {
        std::vector<AnimSDK::CAnimFramePiece> pieces;
        for (int frame = 0; frame < count; ++frame)
            pieces.push_back(SprTest::Piece(bitmap, frame, 0, frame + 1, 4, frame, 0));
        AnimSDK::CAnimSprite* sprite = SprTest::AddSprite(document, names[count - 1], pieces);
        // Every frame is set to a width of 4 whatever its piece covers, so a frame's column keeps
        // its place when the frame is scaled to an object's size.
        for (AnimSDK::CAnimFrame& frame : sprite->m_Frames)
            frame.m_nWidth = 4;
    }
    AnimSDK::CAnimBitmap* wide =
        SprTest::AddBitmap(document, SprTest::MakeImage(200, 10, [](int, int) { return SprTest::RGBA(1, 2, 3); }), profile);
    // Both frames of "bar" are the whole 200 x 10 bitmap; the progress bar draws one on each side
    // of its value.
    SprTest::AddSprite(document, "bar", {SprTest::Piece(wide, 0, 0, 200, 10), SprTest::Piece(wide, 0, 0, 200, 10)});
    return SprTest::WriteLibrary(document);
}

// Each test writes its place file into its own test folder, loads it through the graphics'
// place-file manager and builds controls from its objects under the fixture's parent.
class PlaceControls : public ParentFixture
{
protected:
    void SetUp() override
    {
        const SprTest::Bytes library = ControlsLibrary();
        m_Data.Write("spr/controls.spr", std::string(library.begin(), library.end()));
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        // Clearing before adding leaves the test folder as the only one the file manager searches.
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Data.GetPath().c_str());
    }
    void TearDown() override
    {
        // The controls keep plain pointers to the objects: they go before the file.
        NewParent();
        // The file is released only after NewParent has dropped the controls, so their object
        // pointers stay valid for as long as the controls exist.
        m_pFile.Reset();
        Engine::CFileManager::GetInstance().Clear();
    }

    // Loads a layout of the builder's description after the sprite library's statements; the
    // objects are in layer "l".
    void Load(const std::string& objects)
    {
        // The header names the library and all five sprites, so objects can use sprite=one through
        // sprite=bar; the caller's objects follow it.
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(
            "file spr/controls.spr\nsprite one\nsprite two\nsprite three\nsprite four\nsprite bar\n" + objects);
        m_Data.Write("place/controls.place", std::string(bytes.begin(), bytes.end()));
        m_pFile = m_Graphics.GetPlaceFileManager()->LoadPlaceFile(
            "place/controls.place");
        ASSERT_TRUE(m_pFile);
    }
    CPlaceObject& Object(const char* name) { return m_pFile->GetLayer("l").GetObject(name); }

    // A control of the class made from the object under the parent.
    template <class CONTROL>
    ref_ptr<CONTROL> Build(const char* object, uint32_t style, CPlaceObject* relativeTo = nullptr, int id = 0)
    {
        // The control is made bare and takes its rectangle, style keywords and sprite from the
        // object. Its text is always "text", which the rectangle test checks.
        ref_ptr<CONTROL> control = new CONTROL();
        control->CreateFromPlaceObject(&m_Manager, m_pParent.Get(), &Object(object), relativeTo, "text", style, id);
        return control;
    }

    Strings Drawn()
    {
        // Returns the draws since the last call and clears them, so a call made before DrawControl
        // throws away earlier output.
        Strings out = m_Graphics.Described();
        m_Graphics.draws.clear();
        return out;
    }

    Tests::CTestFolder m_Data;
    ref_ptr<CPlaceFile> m_pFile;
};

// The statements of an object's bool keyword values from "name=value ..." pairs.
std::string Values(const std::string& pairs)
{
    // For example, "border=true right=true" gives the lines "value border true" and "value right
    // true"; an empty string gives no statements.
    std::string out;
    size_t start = 0;
    while (start < pairs.size())
    {
        size_t end = pairs.find(' ', start);
        // The last pair has no space after it, so it runs to the end of the string.
        if (end == std::string::npos)
            end = pairs.size();
        const std::string pair = pairs.substr(start, end - start);
        const size_t equals = pair.find('=');
        out += "value " + pair.substr(0, equals) + " " + pair.substr(equals + 1) + "\n";
        // Steps past the space; after the last pair this reaches or passes the size, which ends
        // the loop.
        start = end + 1;
    }
    return out;
}

TEST_F(PlaceControls, TheRectangleIsTheObjectsRoundedEdgesLessThoseOfTheObjectItIsRelativeTo)
{
    // Rectangles are left, top, right, bottom. In the last case, r's default pivot puts the
    // top-left of its 20 x 20 box at (40, 40), so an object at (45, 45) lands at (5, 5).
    const struct
    {
        const char* m_pObject;
        const char* m_pRelativeTo;
        CRect m_Window;
    } cases[] = {
        // The left edge 10.4 - 21 x 0.5 = -0.1 rounds to 0; the width stays 21.
        {"at=10.4,20 size=21,10 pivot=0.5,0", nullptr, CRect(0, 20, 21, 30)},
        {"at=5,7 size=30,20 pivot=0,0 scale=1.5,0.5", nullptr, CRect(5, 7, 50, 17)},
        // Halves round up: 10.5 to 11, 4.5 to 5.
        {"at=0,0 size=7,3 pivot=0,0 scale=1.5,1.5", nullptr, CRect(0, 0, 11, 5)},
        // floor(v + 0.5): -0.6 to -1, -0.5 to 0.
        {"at=-0.6,-0.5 size=10,10 pivot=0,0", nullptr, CRect(-1, 0, 9, 10)},
        // Each object is rounded before the difference: 11 - 5 and 30 - 11, not 10.6 - 5.4 = 5.2
        // and 30.4 - 10.6 = 19.8 rounded.
        {"at=10.6,30.4 size=20,10 pivot=0,0", "at=5.4,10.6 size=100,100 pivot=0,0", CRect(6, 19, 26, 29)},
        // The other object's top-left corner counts, not its position.
        {"at=45,45 size=10,10 pivot=0,0", "at=50,50 size=20,20", CRect(5, 5, 15, 15)},
    };
    // Each case i becomes object o<i>, plus r<i> when it has an object to be relative to, all in
    // layer l.
    std::string layout = "layer l\n";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        layout += Text("object point o%zu ", i) + cases[i].m_pObject + "\n";
        if (cases[i].m_pRelativeTo)
            layout += Text("object point r%zu ", i) + cases[i].m_pRelativeTo + "\n";
    }
    Load(layout);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].m_pObject);
        // Both objects come from the same layout, so the window is the offset between their
        // rounded corners.
        CPlaceObject* relativeTo = cases[i].m_pRelativeTo ? &Object(Text("r%zu", i).c_str()) : nullptr;
        ref_ptr<CBaseControl> control =
            Build<CBaseControl>(Text("o%zu", i).c_str(), STYLE_CHILD | STYLE_VISIBLE | STYLE_BORDER, relativeTo, 7);
        EXPECT_EQ(control->GetWindowRect(), cases[i].m_Window);
        // The insets of the style given: a one-pixel border.
        EXPECT_EQ(control->GetClientRect(),
                  CRect(0, 0, cases[i].m_Window.right - cases[i].m_Window.left - 2,
                        cases[i].m_Window.bottom - cases[i].m_Window.top - 2));
        EXPECT_EQ(control->GetPlaceObject(), &Object(Text("o%zu", i).c_str()));
        EXPECT_EQ(control->GetText(), "text");
        EXPECT_EQ(control->GetID(), 7);
        EXPECT_EQ(control->GetParent(), m_pParent);
    }
}

TEST_F(PlaceControls, KeywordFrameBitsChangeTheClientRectangleOnlyAtTheNextMove)
{
    // border and caption are set by the object's values, not by the style passed to Build.
    Load("declare border bool\ndeclare caption bool\nlayer l\nobject point o at=10,20 size=100,50 pivot=0,0\n"
         "value border true\nvalue caption true\n");
    ref_ptr<CBaseControl> control = Build<CBaseControl>("o", STYLE_CHILD | STYLE_VISIBLE);
    EXPECT_TRUE(control->HasStyle(STYLE_BORDER));
    EXPECT_TRUE(control->HasStyle(STYLE_CAPTION));
    // Right after creation, the client rectangle still covers the whole 100 x 50 window.
    EXPECT_EQ(control->GetClientRect(), CRect(0, 0, 100, 50));
    EXPECT_EQ(control->GetClientOrigin(), Engine::Geometry::CPoint(0, 0));
    control->MoveWindow(10, 20, 110, 70);
    // After the move to the same 100 x 50 rectangle, the frame bits take 2 from the width and 20
    // from the height.
    EXPECT_EQ(control->GetClientRect(), CRect(0, 0, 98, 30));
}

// Each case builds a control of the given class from an object carrying the given keyword values,
// then compares the resulting style and no-clip flag.
TEST_F(PlaceControls, StyleKeywordsSetAndClearTheirClassesBits)
{
    enum EClass
    {
        BASE,
        STATIC,
        BUTTON,
        FADE
    };
    // Starting with every bit set shows which bits the keywords can clear.
    const uint32_t all = 0xFFFFFFFFu;
    const struct
    {
        EClass m_Class;
        const char* m_pValues;
        uint32_t m_nStyle;
        uint32_t m_nResult;
        bool m_bNoClip;
    } cases[] = {
        {BASE, "visible=true", 0, STYLE_VISIBLE, false},
        {BASE, "child=true", 0, STYLE_CHILD, false},
        {BASE, "checked=true", 0, STYLE_CHECKED, false},
        {BASE, "tabstop=true", 0, STYLE_TABSTOP, false},
        {BASE, "group=true", 0, STYLE_GROUP, false},
        {BASE, "disabled=true", 0, STYLE_DISABLED, false},
        {BASE, "border=true", 0, STYLE_BORDER, false},
        {BASE, "dlgframe=true", 0, STYLE_DLGFRAME, false},
        {BASE, "caption=true", 0, STYLE_CAPTION, false},
        {BASE, "thickframe=true", 0, STYLE_THICKFRAME, false},
        {BASE, "clientedge=true", 0, STYLE_CLIENTEDGE, false},
        {BASE, "visible=false", STYLE_VISIBLE | STYLE_CHILD, STYLE_CHILD, false},
        // Every keyword false clears its bit; the bits without keyword and the class's word stay.
        {BASE,
         "visible=false child=false checked=false tabstop=false group=false disabled=false border=false "
         "dlgframe=false caption=false thickframe=false clientedge=false",
         all, STYLE_UNCLIPPEDHIT | STYLE_CAPTIONBUTTONS | STATE_INACTIVE | STYLE_HITTRANSPARENT | 0x8000FFFFu, false},
        // Absent keywords leave the style as it was given.
        {BASE, "", 0x20000005u, 0x20000005u, false},
        {BASE, "no_clip=true", STYLE_VISIBLE, STYLE_VISIBLE, true},
        {BASE, "no_clip=false", STYLE_VISIBLE, STYLE_VISIBLE, false},
        // The classes' own keywords mean nothing to the base.
        {BASE, "middle=true radio=true", 0, 0, false},
        {STATIC, "middle=true", 0, STATIC_MIDDLE, false},
        {STATIC, "top=true", 0, STATIC_TOP, false},
        {STATIC, "left=true", 0, STATIC_LEFT, false},
        {STATIC, "right=true", 0, STATIC_RIGHT, false},
        {STATIC, "bottom=true", 0, STATIC_BOTTOM, false},
        {STATIC, "wordwrap=true", 0, STATIC_WORDWRAP, false},
        {STATIC, "wordwrap=false middle=false", 0x3F, STATIC_TOP | STATIC_BOTTOM | STATIC_LEFT | STATIC_RIGHT, false},
        {STATIC, "border=true right=true no_clip=true", 0, STYLE_BORDER | STATIC_RIGHT, true},
        {STATIC, "auto_repeat=true radio=true default=true", 0, 0, false},
        {BUTTON, "auto_repeat=true", 0, BUTTON_AUTOREPEAT, false},
        {BUTTON, "radio=true", 0, BUTTON_RADIO, false},
        {BUTTON, "check=true", 0, BUTTON_CHECK, false},
        {BUTTON, "focus_on_hover=true", 0, BUTTON_FOCUSONHOVER, false},
        {BUTTON, "default=true", 0, BUTTON_DEFAULT, false},
        {BUTTON, "focus_on_hover=false disabled=true", CButton::DEFAULT_STYLE,
         (CButton::DEFAULT_STYLE & ~BUTTON_FOCUSONHOVER) | STYLE_DISABLED, false},
        {BUTTON, "bottom=true wordwrap=true", 0, 0, false},
        // The fade keeps the style given to Create: it reads its floats only.
        {FADE, "visible=false child=true no_clip=true", CScreenFadeControl::DEFAULT_STYLE,
         CScreenFadeControl::DEFAULT_STYLE, false},
    };
    std::string layout = "layer l\n";
    // Every keyword is declared bool; prepending each one puts all the declarations ahead of the
    // layer line.
    for (const char* keyword : {"visible", "child", "checked", "tabstop", "group", "disabled", "border", "dlgframe",
                                "caption", "thickframe", "clientedge", "no_clip", "middle", "top", "left", "right",
                                "bottom", "wordwrap", "auto_repeat", "radio", "check", "focus_on_hover", "default"})
        layout = Text("declare %s bool\n", keyword) + layout;
    for (size_t i = 0; i < std::size(cases); ++i)
        layout += Text("object point o%zu at=0,0 size=10,10\n", i) + Values(cases[i].m_pValues);
    Load(layout);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(Text("class %d: %s", c.m_Class, c.m_pValues));
        const std::string name = Text("o%zu", i);
        ref_ptr<CBaseControl> control;
        switch (c.m_Class)
        {
        case BASE:
            control = Build<CBaseControl>(name.c_str(), c.m_nStyle);
            break;
        case STATIC:
            control = Build<CStatic>(name.c_str(), c.m_nStyle);
            break;
        case BUTTON:
            control = Build<CButton>(name.c_str(), c.m_nStyle);
            break;
        case FADE:
            control = Build<CScreenFadeControl>(name.c_str(), c.m_nStyle);
            break;
        }
        // On failure the actual style is printed in hex, so it can be compared with the flag
        // constants.
        EXPECT_EQ(control->GetStyle(), c.m_nResult) << std::hex << control->GetStyle();
        EXPECT_EQ(control->GetNoClip(), c.m_bNoClip);
        // Destroying each control keeps the parent's children from piling up across the cases.
        control->Destroy();
    }
}

TEST_F(PlaceControls, AKeywordOfAnotherTypeIsRefused)
{
    Load("declare border int\nlayer l\nobject point o at=0,0 size=10,10\nvalue border 1\n");
    // A keyword declared with another type makes creation throw with this message.
    EXPECT_EQ(Tests::ThrownMessage([&] { Build<CBaseControl>("o", STYLE_CHILD | STYLE_VISIBLE); }),
              "Property 'border' is not of type bool");
}

TEST_F(PlaceControls, TheFadeReadsItsFloatsFromItsObject)
{
    Load("declare fade_amount float\ndeclare fade_duration float\ndeclare fade_in_alpha float\n"
         "declare fade_out_alpha float\nlayer l\n"
         "object point set at=0,0 size=800,600 pivot=0,0\nvalue fade_amount 0.25\nvalue fade_duration 2\n"
         "value fade_in_alpha 0.1\nvalue fade_out_alpha 0.9\n"
         "object point plain at=0,0 size=800,600 pivot=0,0\n");
    ref_ptr<CScreenFadeControl> fade = Build<CScreenFadeControl>("set", CScreenFadeControl::DEFAULT_STYLE);
    EXPECT_DOUBLE_EQ(fade->m_dFadeAmount, 0.25);
    EXPECT_FLOAT_EQ(fade->m_fFadeDuration, 2.0f);
    EXPECT_FLOAT_EQ(fade->m_fFadeInAlpha, 0.1f);
    EXPECT_FLOAT_EQ(fade->m_fFadeOutAlpha, 0.9f);
    // The overlay alpha sits between the in and out alphas according to the amount: 0.1 + (0.9 -
    // 0.1) x 0.25 = 0.3.
    EXPECT_FLOAT_EQ(fade->GetOverlayAlpha(), 0.1f + 0.8f * 0.25f);
    // A run steps by the duration read: half a second of two is a quarter more.
    fade->m_nCommand = FADE_COMMAND_TOWARD_ONE;
    // Half a second over a duration of 2 adds 0.25, taking the amount from 0.25 to 0.5.
    fade->Update(1.0, 0.5);
    EXPECT_DOUBLE_EQ(fade->m_dFadeAmount, 0.5);

    // An object without the fade's values gives an amount of 0, a duration of 0.5, and alphas of 0
    // and 1.
    ref_ptr<CScreenFadeControl> plain = Build<CScreenFadeControl>("plain", CScreenFadeControl::DEFAULT_STYLE);
    EXPECT_DOUBLE_EQ(plain->m_dFadeAmount, 0.0);
    EXPECT_FLOAT_EQ(plain->m_fFadeDuration, 0.5f);
    EXPECT_FLOAT_EQ(plain->m_fFadeInAlpha, 0.0f);
    EXPECT_FLOAT_EQ(plain->m_fFadeOutAlpha, 1.0f);
}

// The sprites' frames are 4 pixels wide with one column at x = the frame's number: an object 40
// pixels wide shows frame n as a quad 10 pixels wide, 10 n from its left edge.

TEST_F(PlaceControls, AStaticShowsItsFrameHeldToTheLastOneAtItsClientOrigin)
{
    // Both sprite objects are 40 x 40 at (100, 50); placing them relative to r at (60, 20) moves
    // them to (40, 30).
    Load("layer l\nobject sprite three at=100,50 size=40,40 pivot=0,0 sprite=three\n"
         "object sprite four at=100,50 size=40,40 pivot=0,0 sprite=four\n"
         "object point r at=60,20 size=1,1 pivot=0,0\n");
    // Frame 5 of the three-frame "three" is held at 2, its last frame; -1 keeps the frame that was
    // set beforehand.
    const struct
    {
        const char* m_pObject;
        int m_nStart;
        int m_nFrame;
        int m_nShown;
    } cases[] = {
        {"three", 0, 5, 2},
        {"three", 0, 1, 1},
        {"four", 0, 3, 3},
        // -1 leaves the sprite at the frame it shows.
        {"four", 2, -1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Text("%s, frame %d", c.m_pObject, c.m_nFrame));
        // Placed relative to r: the window is at (40, 30), not where the layout has the picture.
        ref_ptr<CStatic> control = Build<CStatic>(c.m_pObject, CStatic::DEFAULT_STYLE, &Object("r"));
        ASSERT_EQ(control->GetWindowRect(), CRect(40, 30, 80, 70));
        Engine::Graphics::CSprite* sprite = control->GetPlaceSpriteObject()->GetSprite();
        // Setting the start frame first lets the -1 case show that the frame was left alone.
        sprite->SetFrame(c.m_nStart);
        control->m_nFrame = c.m_nFrame;
        Drawn();
        m_Manager.DrawControl(nullptr, nullptr);
        // A 40-pixel object scales the 4-pixel frame by 10, so frame n's column is a 10 x 40 quad
        // at x = 40 + 10n.
        EXPECT_EQ(Drawn(), (Strings{Text("(%d,30 10x40) FFFFFFFF", 40 + 10 * c.m_nShown)}));
        // Drawing also leaves the sprite at the frame it showed.
        EXPECT_EQ(sprite->GetFrame(), c.m_nShown);
        control->Destroy();
    }
}

TEST_F(PlaceControls, AButtonShowsTheSpriteFrameOfItsStateAndNoPaintedFace)
{
    Load("layer l\nobject sprite two at=100,50 size=40,40 pivot=0,0 sprite=two\n"
         "object sprite three at=100,50 size=40,40 pivot=0,0 sprite=three\n"
         "object sprite four at=100,50 size=40,40 pivot=0,0 sprite=four\n");
    // Frames by state are 0 normal, 1 focused, 2 pressed and 3 disabled; a disabled button that
    // has focus shows 3.
    const struct
    {
        const char* m_pObject;
        uint32_t m_nStyle;
        bool m_bPressed;
        bool m_bFocus;
        int m_nShown;
    } cases[] = {
        {"four", 0, false, false, 0},
        {"four", 0, false, true, 1},
        {"four", 0, true, false, 2},
        {"four", STYLE_DISABLED, false, true, 3},
        // A frame the sprite lacks shows frame 0.
        {"three", STYLE_DISABLED, false, false, 0},
        {"two", 0, true, false, 0},
        {"three", 0, false, true, 1},
        // A two-state button shows nothing unchecked and frame 0 checked, whatever else.
        {"four", BUTTON_CHECK, true, true, -1},
        {"four", BUTTON_RADIO | STYLE_CHECKED, true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Text("%s, style %X, pressed %d, focus %d", c.m_pObject, c.m_nStyle, c.m_bPressed, c.m_bFocus));
        ref_ptr<CButton> button = Build<CButton>(c.m_pObject, CButton::DEFAULT_STYLE | c.m_nStyle);
        // Otherwise focus goes to the parent, so the button does not keep focus from an earlier
        // case.
        m_Manager.SetFocus(c.m_bFocus ? static_cast<CBaseControl*>(button.Get()) : m_pParent.Get());
        if (c.m_bPressed)
            button->OnLButtonDown(1, 1, 0, HIT_CLIENT);
        Engine::Graphics::CSprite* sprite = button->GetPlaceSpriteObject()->GetSprite();
        // Frame 1 is set beforehand, so a button that draws nothing can be seen to leave the
        // sprite's frame unchanged.
        sprite->SetFrame(1);
        Drawn();
        m_Manager.DrawControl(nullptr, nullptr);
        if (c.m_nShown < 0)
        {
            EXPECT_TRUE(Drawn().empty());
            EXPECT_EQ(sprite->GetFrame(), 1);
        }
        else
        {
            // These objects sit unshifted at (100, 50), so frame n is the 10 x 40 quad at x = 100
            // + 10n.
            EXPECT_EQ(Drawn(), (Strings{Text("(%d,50 10x40) FFFFFFFF", 100 + 10 * c.m_nShown)}));
            EXPECT_EQ(sprite->GetFrame(), c.m_nShown);
        }
        button->Destroy();
    }
}

TEST_F(PlaceControls, ControlsOfObjectsWithoutSpriteAreDrawnAsBefore)
{
    // p is a point object and bare is a sprite object without sprite=, so neither gives the button
    // a sprite object.
    Load("layer l\nobject point p at=100,50 size=40,20 pivot=0,0\nobject sprite bare at=100,50 size=40,20 pivot=0,0\n");
    for (const char* name : {"p", "bare"})
    {
        SCOPED_TRACE(name);
        ref_ptr<CButton> button = Build<CButton>(name, CButton::DEFAULT_STYLE);
        EXPECT_EQ(button->GetPlaceSpriteObject(), nullptr);
        Drawn();
        m_Manager.DrawControl(nullptr, nullptr);
        const Strings drawn = Drawn();
        // The face starts two pixels in from each edge of the 40 x 20 window at (100, 50), which
        // gives (102, 52) and 36 x 16.
        ASSERT_FALSE(drawn.empty());
        // The painter's face comes first.
        EXPECT_EQ(drawn[0], "(102,52 36x16) FFC8D0D4");
        button->Destroy();
    }
}

TEST_F(PlaceControls, ADialogsPictureFollowsItsMovesEvenWhenTheLayoutHidesIt)
{
    // The dialog object is hidden in the layout, yet its picture is still drawn.
    Load("layer l\nobject sprite dialog at=200,100 size=40,40 pivot=0,0 sprite=one hidden\n"
         "object sprite picture at=210,110 size=20,20 pivot=0,0 sprite=two\n");
    ref_ptr<CDialog> dialog = new CDialog();
    dialog->CreateFromPlaceObject(&m_Manager, m_Manager.GetDesktop().Get(), &Object("dialog"), nullptr, "",
                                  STYLE_VISIBLE, 1);
    ref_ptr<CStatic> child = new CStatic();
    // The child is placed relative to the dialog object: (210, 110) less (200, 100) puts it 10 in
    // from the dialog's corner.
    child->CreateFromPlaceObject(&m_Manager, dialog.Get(), &Object("picture"), &Object("dialog"), "",
                                 CStatic::DEFAULT_STYLE, 2);
    // On a 20-pixel object the 4-pixel frame scales by 5, so frame 1 draws 5 wide and 5 in from
    // the child's left edge, at x = 215.
    child->m_nFrame = 1;
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    // The dialog's picture (frame 0 of "one"), then its child's (frame 1 of "two").
    EXPECT_EQ(Drawn(), (Strings{"(200,100 10x40) FFFFFFFF", "(215,110 5x20) FFFFFFFF"}));

    // Moving the dialog 10 to the right moves both pictures by 10; the next move, 5 up, moves both
    // by 5.
    dialog->MoveWindow(210, 100, 250, 140);
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(Drawn(), (Strings{"(210,100 10x40) FFFFFFFF", "(225,110 5x20) FFFFFFFF"}));
    dialog->MoveWindow(210, 95, 250, 135);
    m_Manager.DrawControl(nullptr, nullptr);
    EXPECT_EQ(Drawn(), (Strings{"(210,95 10x40) FFFFFFFF", "(225,105 5x20) FFFFFFFF"}));
    dialog->Destroy();
}

TEST_F(PlaceControls, NoClipLetsAPictureReachBeyondItsParent)
{
    Load("declare no_clip bool\nlayer l\n"
         "object sprite free at=0,0 size=80,40 pivot=0,0 sprite=four\nvalue no_clip true\n"
         "object sprite kept at=0,0 size=80,40 pivot=0,0 sprite=four\nvalue no_clip false\n");
    // A 50 x 50 box at (100, 100); frame 2 of an 80-pixel object covers x 40 to 60 in it.
    ref_ptr<CBaseControl> box = new CBaseControl();
    // A 50 x 50 box at (100, 100) is the parent that clips both statics.
    box->Create(&m_Manager, m_pParent.Get(), 100, 100, 50, 50, "", STYLE_CHILD | STYLE_VISIBLE, 0);
    ref_ptr<CStatic> free = new CStatic();
    // With no relativeTo, an object at (0, 0) lands at the box's corner.
    free->CreateFromPlaceObject(&m_Manager, box.Get(), &Object("free"), nullptr, "", CStatic::DEFAULT_STYLE, 1);
    free->m_nFrame = 2;
    ref_ptr<CStatic> kept = new CStatic();
    kept->CreateFromPlaceObject(&m_Manager, box.Get(), &Object("kept"), nullptr, "", CStatic::DEFAULT_STYLE, 2);
    kept->m_nFrame = 2;
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    // Frame 2 of an 80-pixel object spans x 140 to 160. free draws all 20 pixels, while kept is
    // cut at the box's right edge, 150.
    EXPECT_EQ(Drawn(), (Strings{"(140,100 20x40) FFFFFFFF", "(140,100 10x40) FFFFFFFF"}));
}

TEST_F(PlaceControls, AProgressBarCutsItsObjectsSpriteAtTheValue)
{
    Load("layer l\nobject sprite bar at=100,300 size=200,10 pivot=0,0 sprite=bar\n");
    ref_ptr<CProgressBar> bar = new CProgressBar();
    bar->CreateFromPlaceObject(&m_Manager, m_pParent.Get(), &Object("bar"), nullptr, "", STYLE_CHILD | STYLE_VISIBLE, 3);
    // The cut falls 50 pixels into the 200-pixel bar, so a value of 25 marks a quarter of it.
    bar->SetValue(25);
    Drawn();
    m_Manager.DrawControl(nullptr, nullptr);
    // One quad runs from the left edge to the cut and the other from the cut to the right edge, so
    // 50 + 150 = 200.
    EXPECT_EQ(Drawn(), (Strings{"(100,300 50x10) FFFFFFFF", "(150,300 150x10) FFFFFFFF"}));
}

} // namespace
