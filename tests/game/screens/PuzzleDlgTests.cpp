// The fading dialog base: the fade on a fake clock (its curves, flags and the inactive state), the
// fade value over the flag and curve states, the background picture at the dialog's opacity with
// unfaded children, and the owners' opening and closing protocol on layouts of the place-file
// builder.
#include "DialogTestSupport.h"

#include "engine/core/Color.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleDlg.h"
#include "game/screens/PuzzleStatic.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace DialogTest;
using Engine::Controls::STATE_INACTIVE;
using Engine::Controls::STYLE_CHILD;
using Engine::Controls::STYLE_VISIBLE;
using Engine::KeyFramer::COneTimeEasyCurve;

// Ticks of 0.15 s from 1.0 s: the half-second fade started at 1.0 passes its end between the
// fourth and fifth tick after it, so no tick falls on the end itself.
constexpr double START = 1.0;
// Tick(3) is 1.45 s and Tick(4) is 1.60 s, on either side of the fade's end at 1.5 s, so the end
// value comes from a tick that lies past the curve and never from one that lands on its end.
constexpr double STEP = 0.15;
// The time of the nth tick after the start, e.g. Tick(2) = 1.0 + 2 × 0.15 = 1.3 s.
double Tick(int n)
{
    return START + n * STEP;
}

class FadingDialog : public DialogFixture
{
protected:
    // A bare dialog on the desktop, at 100,100 and 200×100 with id 1, built without a layout.
    // Before any fade is asked, its opacity is 1 and it is active.
    ref_ptr<CPuzzleDlg> MakeDialog()
    {
        ref_ptr<CPuzzleDlg> dialog = new CPuzzleDlg();
        dialog->Create(&m_Manager, m_Manager.GetDesktop().Get(), 100, 100, 200, 100, "", STYLE_VISIBLE, 1);
        return dialog;
    }
    // A fading dialog carries STATE_INACTIVE, which HasStyle reports alongside its styles.
    static bool Inactive(const CPuzzleDlg& dialog) { return dialog.HasStyle(STATE_INACTIVE); }
};

TEST_F(FadingDialog, AFadeInAskedAtCreationStartsAtTheNextTickAndEndsOneTickAfterItsCurve)
{
    ref_ptr<CPuzzleDlg> dialog = MakeDialog();
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    EXPECT_FALSE(Inactive(*dialog));
    dialog->FadeIn();
    EXPECT_TRUE(Inactive(*dialog));
    EXPECT_EQ(dialog->m_fAlpha, 0.0f);
    EXPECT_FALSE(dialog->IsFadeRunning());

    // The curve is made by the first update after FadeIn and starts at that tick's time, not at
    // the request, so the opacity is still 0 here.
    dialog->Update(Tick(0), STEP);
    ASSERT_TRUE(dialog->IsFadeRunning());
    EXPECT_EQ(dialog->m_pFadeCurve->GetStart(), Tick(0));
    EXPECT_EQ(dialog->m_pFadeCurve->GetDuration(), 0.5);
    EXPECT_EQ(dialog->m_fAlpha, 0.0f);
    float previous = 0.0f;
    // Ticks 1 to 3 (1.15, 1.30 and 1.45 s) lie inside the curve, so each one raises the opacity
    // strictly and keeps it below 1.
    for (int n = 1; n <= 3; ++n)
    {
        dialog->Update(Tick(n), STEP);
        EXPECT_GT(dialog->m_fAlpha, previous) << n;
        EXPECT_LT(dialog->m_fAlpha, 1.0f) << n;
        EXPECT_TRUE(Inactive(*dialog)) << n;
        previous = dialog->m_fAlpha;
    }
    // Fast start, soft end: at 0.3 of 0.5 s the opacity is past 0.6.
    EXPECT_GT(dialog->m_fAlpha, 0.6f);
    // The tick past the end writes the end value; the dialog still fades.
    dialog->Update(Tick(4), STEP);
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    EXPECT_TRUE(Inactive(*dialog));
    EXPECT_FALSE(dialog->m_bFadedIn);
    // The next one ends it.
    dialog->Update(Tick(5), STEP);
    EXPECT_TRUE(dialog->m_bFadedIn);
    EXPECT_FALSE(dialog->m_bFadedOut);
    EXPECT_FALSE(dialog->m_bFadeInWanted);
    EXPECT_FALSE(dialog->IsFadeRunning());
    EXPECT_FALSE(Inactive(*dialog));
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    dialog->Destroy();
}

TEST_F(FadingDialog, AFadeOutFromFullOpacityStartsSoftlyAndSetsTheFadedOutFlag)
{
    ref_ptr<CPuzzleDlg> dialog = MakeDialog();
    // The first request for a fade-out returns true. The closing test below shows that a second
    // request returns false.
    EXPECT_TRUE(dialog->FadeOut());
    EXPECT_TRUE(Inactive(*dialog));
    // Ticks 0 to 2 put the curve 0.3 s into its 0.5 s.
    for (int n = 0; n <= 2; ++n)
        dialog->Update(Tick(n), STEP);
    // Soft start: at 0.3 of 0.5 s less than half the way down.
    EXPECT_GT(dialog->m_fAlpha, 0.5f);
    EXPECT_LT(dialog->m_fAlpha, 1.0f);
    // Tick 3 is skipped on purpose. Tick 4, at 1.6 s, is already past the end and writes the end
    // value 0.
    dialog->Update(Tick(4), STEP);
    EXPECT_EQ(dialog->m_fAlpha, 0.0f);
    EXPECT_FALSE(dialog->m_bFadedOut);
    dialog->Update(Tick(5), STEP);
    EXPECT_TRUE(dialog->m_bFadedOut);
    EXPECT_FALSE(dialog->m_bFadedIn);
    EXPECT_FALSE(dialog->m_bFadeOutWanted);
    EXPECT_FALSE(Inactive(*dialog));
    dialog->Destroy();
}

TEST_F(FadingDialog, AFadeOutAskedDuringAFadeInGetsNoCurveAndEndsWithBothFlagsAtFullOpacity)
{
    ref_ptr<CPuzzleDlg> dialog = MakeDialog();
    dialog->FadeIn();
    dialog->Update(Tick(0), STEP);
    dialog->Update(Tick(1), STEP);
    // The fade-in's curve is kept here to show that the later fade-out request makes no curve of
    // its own while this one runs.
    const COneTimeEasyCurve<float>* fadeIn = dialog->m_pFadeCurve.Get();
    EXPECT_TRUE(dialog->FadeOut());
    EXPECT_TRUE(dialog->m_bFadeInWanted);
    EXPECT_TRUE(dialog->m_bFadeOutWanted);
    for (int n = 2; n <= 4; ++n)
    {
        dialog->Update(Tick(n), STEP);
        EXPECT_EQ(dialog->m_pFadeCurve.Get(), fadeIn) << n;
    }
    // The opacity ends at the fade-in's end value of 1, not at 0, even though a fade-out was
    // wished for.
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    // One tick after the curve's end, both faded flags are set together and both wishes are
    // cleared.
    dialog->Update(Tick(5), STEP);
    EXPECT_TRUE(dialog->m_bFadedIn);
    EXPECT_TRUE(dialog->m_bFadedOut);
    EXPECT_FALSE(dialog->m_bFadeInWanted);
    EXPECT_FALSE(dialog->m_bFadeOutWanted);
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    // A further tick, with no curve running, changes nothing.
    dialog->Update(Tick(6), STEP);
    EXPECT_FALSE(dialog->IsFadeRunning());
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    dialog->Destroy();
}

TEST_F(FadingDialog, TheDialogReleasesARunningFadeWhenItGoes)
{
    ref_ptr<CPuzzleDlg> dialog = MakeDialog();
    dialog->FadeIn();
    dialog->Update(Tick(0), STEP);
    // The weak pointer watches the curve without owning it. The curve is dead once the dialog is
    // destroyed and released, so no other strong reference kept it.
    Engine::weak_ptr<COneTimeEasyCurve<float>> curve = dialog->m_pFadeCurve.Get();
    ASSERT_TRUE(curve.IsAlive());
    dialog->Destroy();
    dialog = nullptr;
    EXPECT_FALSE(curve.IsAlive());
}

TEST_F(FadingDialog, ADialogThatNeverFadesStaysOpaqueAndActive)
{
    ref_ptr<CPuzzleDlg> dialog = MakeDialog();
    // Without FadeIn or FadeOut, ten updates leave the dialog untouched.
    for (int n = 0; n < 10; ++n)
        dialog->Update(Tick(n), STEP);
    EXPECT_EQ(dialog->m_fAlpha, 1.0f);
    EXPECT_FALSE(Inactive(*dialog));
    EXPECT_FALSE(dialog->IsFadeRunning());
    EXPECT_EQ(dialog->GetFadeValue(), 1.0f);
    dialog->Destroy();
}

TEST_F(FadingDialog, TheFadeValueFollowsItsOrderOverFlagsAndCurve)
{
    // A curve from 1.0 s; `now` is the time of its last update (no curve when the duration is
    // negative).
    const struct
    {
        const char* m_pName;
        bool m_bFadedIn, m_bFadedOut, m_bInWanted, m_bOutWanted;
        // m_fDuration is the curve's length from 1.0 s; m_fNow is the only time it is updated to.
        double m_fDuration, m_fNow;
        float m_fExpected;
    } cases[] = {
        {"faded in wins over everything", true, true, true, true, 0.5, 1.1, 0.0f},
        {"faded out before the curve", false, true, true, false, 0.5, 1.1, 1.0f},
        {"fading in, a fifth of the way", false, false, true, false, 0.5, 1.1, 0.8f},
        {"fading in wins over fading out", false, false, true, true, 0.5, 1.1, 0.8f},
        {"fading out, a fifth of the way", false, false, false, true, 0.5, 1.1, 0.2f},
        {"fading in past the end is clamped", false, false, true, false, 0.5, 2.0, 0.0f},
        {"fading out before the start is clamped", false, false, false, true, 0.5, 0.5, 0.0f},
        {"a curve of no duration has progress 0", false, false, true, false, 0.0, 1.5, 1.0f},
        {"a curve without a wish counts as none", false, false, false, false, 0.5, 1.1, 1.0f},
        {"in wished, no curve", false, false, true, false, -1.0, 0.0, 1.0f},
        {"only out wished, no curve", false, false, false, true, -1.0, 0.0, 0.0f},
        {"nothing at all", false, false, false, false, -1.0, 0.0, 1.0f},
    };
    // Worked example: a 0.5 s curve updated to 1.1 s has progress 0.2, so a fade-in expects 1 −
    // 0.2 = 0.8 and a fade-out expects 0.2. Past the end, or before the start, the progress is
    // clamped.
    for (const auto& c : cases)
    {
        // The dialog is never created on the desktop and never updated, so the flags stay exactly
        // as the case sets them when GetFadeValue reads them.
        ref_ptr<CPuzzleDlg> dialog = new CPuzzleDlg();
        dialog->m_bFadedIn = c.m_bFadedIn;
        dialog->m_bFadedOut = c.m_bFadedOut;
        dialog->m_bFadeInWanted = c.m_bInWanted;
        dialog->m_bFadeOutWanted = c.m_bOutWanted;
        if (c.m_fDuration >= 0.0)
        {
            dialog->m_pFadeCurve = new COneTimeEasyCurve<float>(nullptr, 0.0f, 1.0f, 1.0, c.m_fDuration, 0.0, 1.0);
            // A step of 0 only moves the curve to m_fNow.
            dialog->m_pFadeCurve->Update(c.m_fNow, 0.0);
        }
        EXPECT_NEAR(dialog->GetFadeValue(), c.m_fExpected, 1e-6f) << c.m_pName;
    }
}

TEST_F(FadingDialog, AskingTwiceForTheFadeOutLetsTheOwnerPlayItsClosingSoundOnce)
{
    ref_ptr<CPuzzleDlg> dialog = MakeDialog();
    int sounds = 0;
    for (int request = 0; request < 2; ++request)
        if (dialog->FadeOut())
            ++sounds;
    // The second FadeOut returned false, so the closing sound is counted once.
    EXPECT_EQ(sounds, 1);
    // The owners' closing step: the fade-out once, then waiting, then the dialog destroyed.
    ref_ptr<CPuzzleDlg> slot = dialog;
    dialog = nullptr;
    sounds = 0;
    // The 20-tick limit (3 s) stops the loop if the slot never clears. The fade-out itself needs
    // about six ticks.
    for (int n = 0; slot && n < 20; ++n)
    {
        if (ClosePuzzleDialog(slot))
            ++sounds;
        // The dialog is updated only while the slot still holds it, since the slot is emptied when
        // the dialog is destroyed.
        if (slot)
            slot->Update(Tick(n), STEP);
    }
    EXPECT_EQ(sounds, 0) << "the fade-out was already wished for";
    EXPECT_FALSE(slot);
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), 1) << "only the parent probe stays";
}

class DialogPicture : public FadingDialog
{
protected:
    // The dialog from the object "dialog" of layer "l", with a static child from "child" at its
    // layout place.
    ref_ptr<CPuzzleDlg> BuildDialog()
    {
        ref_ptr<CPuzzleDlg> dialog = Build<CPuzzleDlg>("dialog", STYLE_VISIBLE, m_Manager.GetDesktop().Get());
        ref_ptr<CPuzzleStatic> child =
            Build<CPuzzleStatic>("child", STYLE_CHILD | STYLE_VISIBLE, dialog.Get(), &Object("dialog"));
        return dialog;
    }
};

TEST_F(DialogPicture, TheBackgroundTakesTheDialogsOpacityInItsVertexColourAndTheChildrenDoNot)
{
    Load("layer l\nobject sprite dialog at=200,100 size=40,30 pivot=0,0 sprite=back\n"
         "object sprite child at=210,110 size=4,4 pivot=0,0 sprite=one\n");
    ref_ptr<CPuzzleDlg> dialog = BuildDialog();
    const struct
    {
        float m_fAlpha;
        float m_fDrawn;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.5f, 1.0f}, {-0.5f, 0.0f}};
    for (const auto& c : cases)
    {
        dialog->m_fAlpha = c.m_fAlpha;
        Drawn();
        m_Manager.DrawControl(dialog.Get(), nullptr);
        // The top byte of the packed colour is its alpha, printed as two hex digits in front of
        // the FFFFFF colour.
        const uint32_t alpha = Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, c.m_fDrawn) >> 24;
        Strings expected;
        // At alpha 0 the background quad is left out entirely, and only the child is drawn.
        if (alpha)
            expected.push_back(Text("(200,100 40x30) %02XFFFFFF", alpha));
        // The child's quad keeps full alpha whatever the dialog's opacity.
        expected.push_back("(210,110 1x4) FFFFFFFF");
        EXPECT_EQ(Drawn(), expected) << c.m_fAlpha;
    }
    // Moved, the picture follows the window.
    dialog->m_fAlpha = 1.0f;
    // The 40×30 picture moves to 300,150, and the child keeps its 10,10 offset inside the dialog,
    // landing at 310,160.
    dialog->MoveWindow(300, 150, 340, 180);
    m_Manager.DrawControl(dialog.Get(), nullptr);
    EXPECT_EQ(Drawn(), (Strings{"(300,150 40x30) FFFFFFFF", "(310,160 1x4) FFFFFFFF"}));
    dialog->Destroy();
}

TEST_F(DialogPicture, ADialogWithoutASpritePictureDrawsOnlyItsChildren)
{
    // A point object has no sprite, so the dialog has no picture of its own.
    Load("layer l\nobject point dialog at=200,100 size=40,30 pivot=0,0\n"
         "object sprite child at=210,110 size=4,4 pivot=0,0 sprite=one\n");
    ref_ptr<CPuzzleDlg> dialog = BuildDialog();
    dialog->m_fAlpha = 0.5f;
    Drawn();
    m_Manager.DrawControl(dialog.Get(), nullptr);
    EXPECT_EQ(Drawn(), (Strings{"(210,110 1x4) FFFFFFFF"}));
    dialog->Destroy();
}

class OpeningDialogs : public FadingDialog
{
protected:
    void SetUp() override
    {
        FadingDialog::SetUp();
        // Layer "menu" has a CGameMenuDlg root with button 1001 inside its rectangle. Layer
        // "plain" has a root whose class is not a puzzle dialog.
        Load("layer menu\nobject point root at=100,100 size=200,100 pivot=0,0\nvalue class CGameMenuDlg\n"
             "value visible true\n"
             "object point ok at=110,110 size=50,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1001\n"
             "value visible true\n"
             "layer plain\nobject point root at=0,0 size=10,10 pivot=0,0\nvalue class Engine::Controls::CDialog\n");
    }
};

TEST_F(OpeningDialogs, TheHelperBuildsKeepsPreparesMakesModalAndFadesInThatOrder)
{
    ref_ptr<CPuzzleDlg> slot;
    std::string prepared;
    // The callback runs once the dialog is in the slot, but before it is made modal and before its
    // fade-in is asked. The string records that state.
    CPuzzleDlg* dialog = OpenPuzzleDialog(slot, m_Builder, *m_pFile, "menu", true, true, [&](CPuzzleDlg& opened) {
        prepared = Text("kept %d, modal %d, inactive %d", slot.Get() == &opened,
                        m_Manager.GetModalControl() == &opened, opened.HasStyle(STATE_INACTIVE));
        // Preparation can change children before the dialog shows. The text set here is checked
        // after opening.
        opened.FindChildByID(1001)->SetText("OK");
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(prepared, "kept 1, modal 0, inactive 0");
    EXPECT_EQ(slot.Get(), dialog);
    EXPECT_NE(dynamic_cast<CGameMenuDlg*>(dialog), nullptr);
    EXPECT_EQ(dialog->GetParent().Get(), m_Manager.GetDesktop().Get());
    EXPECT_EQ(m_Manager.GetModalControl(), dialog);
    EXPECT_TRUE(dialog->HasStyle(STATE_INACTIVE));
    EXPECT_TRUE(dialog->m_bFadeInWanted);
    EXPECT_EQ(dialog->m_fAlpha, 0.0f);
    EXPECT_STREQ(dialog->FindChildByID(1001)->GetText().GetString(), "OK");
}

TEST_F(OpeningDialogs, AButtonsCommandReachesTheDialogOnlyOnceItHasFadedIn)
{
    ref_ptr<CPuzzleDlg> slot;
    CGameMenuDlg* menu = dynamic_cast<CGameMenuDlg*>(OpenPuzzleDialog(slot, m_Builder, *m_pFile, "menu", false, true));
    ASSERT_NE(menu, nullptr);
    ref_ptr<CBaseControl> ok = menu->FindChildByID(1001);
    ASSERT_NE(dynamic_cast<CPuzzleButton*>(ok.Get()), nullptr);
    const CRect button = ok->GetScreenRect();
    // A click is one frame pressed and one released, at a point 5 px inside the button.
    auto click = [&] {
        Frame(button.left + 5, button.top + 5, true);
        Frame(button.left + 5, button.top + 5, false);
    };
    // The menu is still fading in and therefore inactive, so the click sets no command.
    click();
    EXPECT_EQ(menu->m_nCommand, 0) << "a click while fading does nothing";
    // Updates at ticks 0 to 5 cover the curve from 1.0 s, its end and the extra tick that sets
    // m_bFadedIn.
    for (int n = 0; n <= 5; ++n)
        m_Manager.Update(Tick(n), STEP);
    ASSERT_TRUE(menu->m_bFadedIn);
    click();
    EXPECT_EQ(menu->m_nCommand, 1001);

    // Closing: the fade-out once, the dialog destroyed when it has faded out.
    EXPECT_TRUE(ClosePuzzleDialog(slot));
    EXPECT_FALSE(ClosePuzzleDialog(slot));
    // The fade-out starts at Tick(6) = 1.9 s and ends at 2.4 s. Tick 10 (2.5 s) writes 0 and Tick
    // 11 (2.65 s) sets m_bFadedOut.
    for (int n = 6; n <= 11; ++n)
        m_Manager.Update(Tick(n), STEP);
    ASSERT_TRUE(slot->m_bFadedOut);
    const int before = m_Manager.GetDesktop()->GetChildCount();
    // On a faded-out dialog, the close destroys it, empties the slot and returns false. The
    // desktop then has one child fewer.
    EXPECT_FALSE(ClosePuzzleDialog(slot));
    EXPECT_FALSE(slot);
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), before - 1);
}

TEST_F(OpeningDialogs, AMissingLayerThrowsAndALayerOfAnotherDialogClassIsNotKept)
{
    ref_ptr<CPuzzleDlg> slot;
    // The message names both the missing layer and the place file it was looked for in.
    EXPECT_EQ(Tests::ThrownMessage([&] { OpenPuzzleDialog(slot, m_Builder, *m_pFile, "nothing", false, false); }),
              "Can't find layer 'nothing' in place file '" + std::string(m_pFile->GetFileName().GetString()) + "'");
    const int before = m_Manager.GetDesktop()->GetChildCount();
    // The root of "plain" is not a CPuzzleDlg. Although modal and fade-in are both asked, the call
    // returns null and leaves no child, no kept dialog and no modal control behind.
    EXPECT_EQ(OpenPuzzleDialog(slot, m_Builder, *m_pFile, "plain", true, true), nullptr);
    EXPECT_FALSE(slot);
    EXPECT_EQ(m_Manager.GetDesktop()->GetChildCount(), before);
    EXPECT_EQ(m_Manager.GetModalControl(), nullptr);
}

} // namespace
