// The base control: frame insets, hit codes, the control under a point, texts, lookups, the
// inactive state, radio groups and window moves.
#include "ControlsTestSupport.h"

#include "engine/core/Exception.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Engine::Geometry::CPoint;

using BaseControl = ControlsFixture;

TEST_F(BaseControl, FrameStylesSetTheClientArea)
{
    struct SCase
    {
        uint32_t style;
        CPoint origin;
        CRect client;
    };
    // A border takes 1 pixel on each side, and a client edge 2 more. A caption adds 18 at the top,
    // so for a 50-pixel height the client height is 50 - 21 - 3 = 26. Caption buttons alone change
    // nothing.
    const SCase cases[] = {
        {0, {0, 0}, {0, 0, 100, 50}},
        {STYLE_BORDER, {1, 1}, {0, 0, 98, 48}},
        {STYLE_BORDER | STYLE_CLIENTEDGE, {3, 3}, {0, 0, 94, 44}},
        {STYLE_BORDER | STYLE_CLIENTEDGE | STYLE_CAPTION, {3, 21}, {0, 0, 94, 26}},
        {STYLE_DLGFRAME | STYLE_THICKFRAME, {3, 3}, {0, 0, 94, 44}},
        {STYLE_CAPTIONBUTTONS, {0, 0}, {0, 0, 100, 50}},
    };
    for (const SCase& c : cases)
    {
        ref_ptr<CProbe> control = Make("c", 10, 20, 100, 50, c.style);
        EXPECT_EQ(control->GetClientOrigin(), c.origin) << std::hex << c.style;
        EXPECT_EQ(control->GetClientRect(), c.client) << std::hex << c.style;
        EXPECT_EQ(control->GetWindowRect(), CRect(10, 20, 110, 70));
        // WindowToClientRect shifts the rectangle by the client origin. For the caption case, that
        // gives left 10 + 3 and top 20 + 21.
        EXPECT_EQ(control->WindowToClientRect(control->GetWindowRect()),
                  CRect(10 + c.origin.x, 20 + c.origin.y, 10 + c.origin.x + c.client.right,
                        20 + c.origin.y + c.client.bottom));
    }
}

TEST_F(BaseControl, FrameBitsAddedLaterWaitForTheNextMove)
{
    ref_ptr<CProbe> control = Make("c", 0, 0, 100, 50, 0);
    int resized = 0;
    control->answer = [](CControlEvent&) { return -1; };
    // A style bit added after creation does not recompute the client area by itself.
    control->ModifyStyle(0, STYLE_BORDER);
    EXPECT_EQ(control->GetClientRect(), CRect(0, 0, 100, 50)) << "the client rectangle is kept";
    struct CSized : CProbe
    {
        using CProbe::CProbe;
        int* count = nullptr;
        // OnSize increments through the pointer, so count must be set before Create or any move.
        void OnSize(int, int) override { ++*count; }
    };
    ref_ptr<CSized> sized = new CSized(nullptr, "s");
    sized->count = &resized;
    sized->Create(&m_Manager, nullptr, 0, 0, 100, 50, "", 0, 0);
    sized->ModifyStyle(0, STYLE_BORDER);
    // The outer size stays 100x50, but the move applies the border, so the client size becomes
    // 98x48. That change is what makes OnSize fire once.
    sized->MoveWindow(5, 5, 105, 55);
    EXPECT_EQ(sized->GetClientRect(), CRect(0, 0, 98, 48));
    EXPECT_EQ(sized->GetMoveOffset(), CPoint(5, 5));
    EXPECT_EQ(resized, 1);
    // Neither the outer size nor the client size changes here, so OnSize does not fire again; only
    // the move offset follows the new top-left corner.
    sized->MoveWindow(15, 0, 115, 50);
    EXPECT_EQ(resized, 1) << "a move without a change of size";
    EXPECT_EQ(sized->GetMoveOffset(), CPoint(15, 0));
}

TEST_F(BaseControl, HitCodesOfFramesCaptionsAndCaptionBoxes)
{
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"r", 8, 9);
    m_Manager.SetSymbolFont(font.Get());
    ref_ptr<CProbe> thick = Make("thick", 0, 0, 100, 60, STYLE_THICKFRAME);
    // Caption boxes measure 14 x 12 with this font; the inner right limit is 100 - 1.
    ref_ptr<CProbe> boxes = Make("boxes", 0, 0, 100, 60, STYLE_THICKFRAME | STYLE_CAPTION | STYLE_CAPTIONBUTTONS);
    struct SCase
    {
        CProbe* control;
        int x, y, code;
    };
    // A thick frame gives corner codes at the four corners and edge codes along the sides. With
    // the caption boxes, the caption runs to y 18 and the client area starts at y 19. The close
    // box spans x 83 to 96 and y 3 to 14, the second box x 67 to 80, and the third x 53 to 66;
    // points just outside these spans count as caption.
    const SCase cases[] = {
        {thick.Get(), 0, 0, HIT_TOPLEFT},       {thick.Get(), 99, 0, HIT_TOPRIGHT},
        {thick.Get(), 0, 59, HIT_BOTTOMLEFT},   {thick.Get(), 99, 59, HIT_BOTTOMRIGHT},
        {thick.Get(), 5, 59, HIT_BOTTOM},       {thick.Get(), 5, 0, HIT_TOP},
        {thick.Get(), 99, 5, HIT_RIGHT},        {thick.Get(), 0, 5, HIT_LEFT},
        {thick.Get(), 5, 5, HIT_CLIENT},        {boxes.Get(), 1, 1, HIT_CAPTION},
        {boxes.Get(), 50, 18, HIT_CAPTION},     {boxes.Get(), 50, 19, HIT_CLIENT},
        {boxes.Get(), 83, 3, HIT_CLOSEBOX},     {boxes.Get(), 96, 14, HIT_CLOSEBOX},
        {boxes.Get(), 97, 3, HIT_CAPTION},      {boxes.Get(), 96, 15, HIT_CAPTION},
        {boxes.Get(), 82, 3, HIT_CAPTION},      {boxes.Get(), 67, 3, HIT_SECONDBOX},
        {boxes.Get(), 80, 3, HIT_SECONDBOX},    {boxes.Get(), 53, 3, HIT_THIRDBOX},
        {boxes.Get(), 66, 3, HIT_THIRDBOX},     {boxes.Get(), 52, 3, HIT_CAPTION},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.control->HitTest(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST_F(BaseControl, ThePointSearchRespectsOrderTransparencyAndClipping)
{
    // The dialog has no frame, so child coordinates add straight onto 100,100. For example, "over"
    // covers 130 to 180 on both axes.
    ref_ptr<CProbe> dialog = Make("dialog", 100, 100, 200, 200, STYLE_VISIBLE);
    ref_ptr<CProbe> under = Make("under", 10, 10, 50, 50, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    ref_ptr<CProbe> over = Make("over", 30, 30, 50, 50, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    // Without STYLE_VISIBLE, "hidden" is never found, even though it covers the whole dialog.
    ref_ptr<CProbe> hidden = Make("hidden", 0, 0, 200, 200, STYLE_CHILD, dialog.Get());
    // A child outside its parent is found only when the parent lets it.
    ref_ptr<CProbe> panel = Make("panel", 0, 150, 50, 50, STYLE_VISIBLE | STYLE_CHILD, dialog.Get());
    // In absolute terms, "outside" lies at x 160 to 180 and y 250 to 270, which is beyond its
    // panel's x 100 to 150. Point 165,255 therefore goes to the dialog until the panel gets
    // STYLE_UNCLIPPEDHIT.
    ref_ptr<CProbe> outside = Make("outside", 60, 0, 20, 20, STYLE_VISIBLE | STYLE_CHILD, panel.Get());
    ref_ptr<CProbe> popup = Make("popup", 400, 100, 20, 20, STYLE_VISIBLE, dialog.Get());

    auto at = [this](int x, int y) {
        ref_ptr<CBaseControl> c = m_Manager.ControlFromPoint(x, y);
        // The result is reported as "desktop", as the control's text, or as "none" for a null
        // result.
        return c == m_Manager.GetDesktop().Get() ? std::string("desktop") : c ? c->GetText().GetString() : "none";
    };
    EXPECT_EQ(at(140, 140), "over") << "the later child first";
    EXPECT_EQ(at(115, 115), "under");
    EXPECT_EQ(at(250, 250), "dialog");
    EXPECT_EQ(at(165, 255), "dialog");
    EXPECT_EQ(at(355, 105), "desktop");
    EXPECT_EQ(at(405, 105), "popup") << "a top-level child is searched wherever it lies";
    // Also inside a child that clips it (a dropped list in a panel), unless an ancestor is hidden.
    ref_ptr<CProbe> floating = Make("floating", 500, 300, 20, 20, STYLE_VISIBLE, outside.Get());
    EXPECT_EQ(at(505, 305), "floating");
    panel->ModifyStyle(STYLE_VISIBLE, 0);
    EXPECT_EQ(at(505, 305), "desktop");
    panel->ModifyStyle(0, STYLE_VISIBLE);
    panel->ModifyStyle(0, STYLE_UNCLIPPEDHIT);
    EXPECT_EQ(at(165, 255), "outside");

    over->answer = [](CControlEvent&) { return -1; };
    struct CTransparent : CProbe
    {
        using CProbe::CProbe;
        int HitTestTransparent(int, int) override { return 1; }
    };
    ref_ptr<CTransparent> glass = new CTransparent(nullptr, "glass");
    // "glass" covers the whole dialog and is created last, but it answers every point as
    // transparent, so the search goes on to the controls below it.
    glass->Create(&m_Manager, dialog.Get(), 0, 0, 200, 200, "glass", STYLE_VISIBLE | STYLE_CHILD, 0);
    EXPECT_EQ(at(140, 140), "over") << "a point falls through a transparent child";
    EXPECT_EQ(at(250, 250), "dialog");

    // The dialog itself is skipped, but its children are still searched. Clearing STYLE_VISIBLE on
    // the dialog, however, hides them as well.
    dialog->ModifyStyle(0, STYLE_HITTRANSPARENT);
    EXPECT_EQ(at(250, 250), "desktop") << "a hit-transparent dialog is never found itself";
    EXPECT_EQ(at(140, 140), "over");
    dialog->ModifyStyle(STYLE_VISIBLE, 0);
    EXPECT_EQ(at(140, 140), "desktop");
}

TEST_F(BaseControl, TextsConvertOnceInEitherDirection)
{
    ref_ptr<CProbe> control = Make("c", 0, 0, 10, 10, 0);
    int changes = 0;
    struct CCounting : CBaseControl
    {
        int* count = nullptr;
        // The comma operator counts the change and then returns false.
        bool OnTextChanged() override { return ++*count, false; }
    };
    ref_ptr<CCounting> counting = new CCounting();
    counting->count = &changes;
    // The wide text is converted to UTF-8 for GetText, and the round trip must give back the same
    // bytes.
    counting->SetTextW(Engine::UTF8ToWide("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_STREQ(counting->GetText().GetString(), "Gr\xC3\xBC\xC3\x9F" "e");
    counting->SetText("same");
    counting->SetText("same");
    // One SetTextW and two SetText calls give 3 notifications; the text is not compared with the
    // old one first.
    EXPECT_EQ(changes, 3) << "the same text still notifies";
    const Engine::CWideString& wide = counting->GetTextW();
    EXPECT_EQ(wide.GetLength(), 4);
    // GetTextW returns a reference to a stored wide string, so repeated calls share the same
    // object and the same buffer.
    EXPECT_EQ(&counting->GetTextW(), &wide);
    EXPECT_EQ(counting->GetTextW().GetString(), wide.GetString()) << "no second conversion";
}

TEST_F(BaseControl, ChildLookupsByID)
{
    ref_ptr<CProbe> parent = Make("parent", 0, 0, 100, 100, 0);
    ref_ptr<CProbe> first = Make("first", 0, 0, 10, 10, STYLE_CHILD, parent.Get(), 7);
    ref_ptr<CProbe> second = Make("second", 0, 0, 10, 10, STYLE_CHILD, parent.Get(), 7);
    ref_ptr<CProbe> grandchild = Make("grandchild", 0, 0, 10, 10, STYLE_CHILD, first.Get(), 9);
    // Two direct children share ID 7, and the first one created is returned.
    EXPECT_EQ(parent->FindChildByID(7), first.Get());
    EXPECT_EQ(parent->FindChildByID(9), nullptr) << "direct children only";
    try
    {
        parent->GetChildByID(42);
        FAIL() << "no exception";
    }
    catch (const Engine::CException& e)
    {
        // GetChildByID throws a CException whose message names the missing ID, where FindChildByID
        // gives null.
        EXPECT_STREQ(e.GetMessage().GetString(), "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '42'");
    }
    // Only children without STYLE_CHILD count as top-level. All of the parent's children have it,
    // while the parent itself counts toward the desktop's total of 1.
    EXPECT_EQ(parent->CountTopLevelChildren(), 0);
    EXPECT_EQ(m_Manager.GetDesktop()->CountTopLevelChildren(), 1);
}

TEST_F(BaseControl, InactivityReachesDownToTheFirstTopLevelAncestor)
{
    ref_ptr<CProbe> dialog = Make("dialog", 0, 0, 100, 100, 0);
    ref_ptr<CProbe> panel = Make("panel", 0, 0, 50, 50, STYLE_CHILD, dialog.Get());
    ref_ptr<CProbe> button = Make("button", 0, 0, 10, 10, STYLE_CHILD, panel.Get());
    EXPECT_FALSE(button->IsInactive());
    // The dialog has no STYLE_CHILD, so it is where the climb stops. Its STATE_INACTIVE bit
    // reaches both the panel and the button through the STYLE_CHILD links.
    dialog->ModifyStyle(0, STATE_INACTIVE);
    EXPECT_TRUE(button->IsInactive());
    EXPECT_TRUE(panel->IsInactive());

    // A parent without STYLE_CHILD ends the climb: a grandparent's bit does not count.
    ref_ptr<CProbe> owner = Make("owner", 0, 0, 100, 100, STATE_INACTIVE);
    ref_ptr<CProbe> window = Make("window", 0, 0, 50, 50, 0, owner.Get());
    ref_ptr<CProbe> item = Make("item", 0, 0, 10, 10, STYLE_CHILD, window.Get());
    EXPECT_FALSE(item->IsInactive());
    EXPECT_TRUE(window->IsInactive()) << "the direct parent's bit counts";
}

TEST_F(BaseControl, RadioGroupsRunFromOneGroupStartToTheNext)
{
    ref_ptr<CProbe> parent = Make("parent", 0, 0, 100, 100, 0);
    const uint32_t group = STYLE_GROUP | STYLE_CHILD;
    ref_ptr<CProbe> a = Make("a", 0, 0, 1, 1, STYLE_CHILD | STYLE_CHECKED, parent.Get());
    ref_ptr<CProbe> b = Make("b", 0, 0, 1, 1, group | STYLE_CHECKED, parent.Get());
    ref_ptr<CProbe> c = Make("c", 0, 0, 1, 1, STYLE_CHILD, parent.Get());
    ref_ptr<CProbe> d = Make("d", 0, 0, 1, 1, STYLE_CHILD | STYLE_CHECKED, parent.Get());
    ref_ptr<CProbe> e = Make("e", 0, 0, 1, 1, group | STYLE_CHECKED, parent.Get());
    // The groups are [a], [b, c, d] and [e], because a group starts at each STYLE_GROUP control.
    // Checking c clears b and d, giving "10101".
    parent->CheckRadioButton(c.Get());
    auto checked = [&]() {
        std::string s;
        for (CProbe* p : {a.Get(), b.Get(), c.Get(), d.Get(), e.Get()})
            s += p->HasStyle(STYLE_CHECKED) ? "1" : "0";
        return s;
    };
    EXPECT_EQ(checked(), "10101");
    parent->CheckRadioButton(a.Get());
    EXPECT_EQ(checked(), "10101") << "a's group is a alone";
    parent->CheckRadioButton(e.Get());
    EXPECT_EQ(checked(), "10101");
    // Checking b clears c inside its group and leaves a and e as they were, giving "11001".
    parent->CheckRadioButton(b.Get());
    EXPECT_EQ(checked(), "11001");
}

TEST_F(BaseControl, VisibilityAndFontsFollowTheParents)
{
    ref_ptr<CProbe> parent = Make("parent", 0, 0, 100, 100, 0);
    ref_ptr<CProbe> child = Make("child", 0, 0, 10, 10, STYLE_VISIBLE | STYLE_CHILD, parent.Get());
    // The child has its own visible bit, but asking with true also takes the parent into account,
    // and the parent lacks STYLE_VISIBLE.
    EXPECT_TRUE(child->IsVisible(false));
    EXPECT_FALSE(child->IsVisible(true));
    ref_ptr<Engine::Graphics::CFont> font = MakeSymbolFont(&m_Graphics, u"a", 4, 4);
    parent->SetFont(font.Get(), false);
    // The child has no font of its own, so it uses the parent's font whichever flag is passed to
    // SetFont.
    EXPECT_EQ(child->GetFont(), font.Get());
    ref_ptr<Engine::Graphics::CFont> own = MakeSymbolFont(&m_Graphics, u"b", 4, 4);
    parent->SetFont(own.Get(), true);
    EXPECT_EQ(child->GetFont(), own.Get());
}

} // namespace
