// The game's classes made by the controls builder from layouts of the place-file builder: found by
// their bare names and with a leading "class ", starting from their classes' default styles, the
// game's list class not to be found, and a dialog layer making the dialog its first object names.
#include "DialogTestSupport.h"

#include "engine/controls/Button.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PlayersList.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleEdit.h"
#include "game/screens/PuzzleSliders.h"
#include "game/screens/PuzzleStatic.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{

using namespace DialogTest;

// Each case gives a class name as written in the layout, the type the builder must make, and the
// exact style the control starts with. The names are accepted bare and with a leading "class ".
TEST_F(DialogFixture, TheBuilderMakesTheGameControlsByNameWithTheirStartingStyles)
{
    const struct
    {
        const char* m_pClass;
        const std::type_info* m_pMade;
        uint32_t m_nStyle;
    } cases[] = {
        // The button's own style replaces the engine button's visible tab stop with hover focus.
        {"CPuzzleButton", &typeid(CPuzzleButton), 0x40000000},
        {"class CPuzzleButton", &typeid(CPuzzleButton), 0x40000000},
        {"CPuzzleEdit", &typeid(CPuzzleEdit), 0x40000000},
        {"CPlayersList", &typeid(CPlayersList), 0x40000000},
        {"CPuzzleVolumeSlider", &typeid(CPuzzleVolumeSlider), 0x40000000},
        {"class CPuzzleScroll", &typeid(CPuzzleScroll), 0x40000000},
        {"CPuzzleStatic", &typeid(CPuzzleStatic), 0x60000000},
        {"CGameHintDlg", &typeid(CGameHintDlg), 0},
    };
    // Builds one layout with one object per case, named o0, o1 and so on, each carrying its class
    // value. The layout is loaded once and every object is then built on its own.
    std::string layout = "layer l\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        layout += Text("object point o%zu at=0,0 size=10,10 pivot=0,0\nvalue class %s\n", i, cases[i].m_pClass);
    Load(layout);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].m_pClass);
        ref_ptr<CBaseControl> control =
            m_Builder.CreateControlFromPlaceObject(&Object(Text("o%zu", i).c_str()), nullptr, m_pParent.Get());
        ASSERT_TRUE(control);
        // typeid compares the exact dynamic type, so a subclass of the expected class would fail.
        EXPECT_TRUE(typeid(*control) == *cases[i].m_pMade);
        EXPECT_EQ(control->GetStyle(), cases[i].m_nStyle);
        // The builder attaches each control to the parent it is given.
        EXPECT_EQ(control->GetParent().Get(), m_pParent.Get());
    }
}

TEST_F(DialogFixture, TheGamesListClassIsNotFoundByName)
{
    Load("layer l\nobject point list at=0,0 size=10,10 pivot=0,0\nvalue class CPuzzleList\n");
    const int before = m_pParent->GetChildCount();
    // A class the builder cannot make as a control gives a thrown message naming the class and the
    // required base.
    EXPECT_EQ(Tests::ThrownMessage([&] { m_Builder.CreateControlFromPlaceObject(&Object("list"), nullptr, m_pParent.Get()); }),
              "Class 'CPuzzleList' must be derived from Controls::CBaseControl");
    // A failed build adds no child to the parent.
    EXPECT_EQ(m_pParent->GetChildCount(), before);
}

TEST_F(DialogFixture, ADialogLayerMakesTheNamedDialogWithoutStyleAndItsControls)
{
    // The first object's class value is "class CGameTopMenuDlg", in the prefixed form, and it
    // names the dialog. The objects after it become the dialog's controls, found by their id
    // values.
    Load("layer l\nobject point root at=100,100 size=200,100 pivot=0,0\nvalue class class CGameTopMenuDlg\n"
         "object point ok at=110,110 size=50,20 pivot=0,0\nvalue class CPuzzleButton\nvalue id 1002\nvalue visible true\n"
         "object point name at=110,140 size=50,20 pivot=0,0\nvalue class CPuzzleEdit\nvalue id 1003\n");
    ref_ptr<Engine::Controls::CDialog> dialog =
        m_Builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(), &m_pFile->GetLayer("l"), nullptr);
    ASSERT_NE(dynamic_cast<CGameTopMenuDlg*>(dialog.Get()), nullptr);
    EXPECT_EQ(dialog->GetStyle(), 0u);
    ref_ptr<CBaseControl> ok = dialog->GetChildByID(1002);
    EXPECT_NE(dynamic_cast<CPuzzleButton*>(ok.Get()), nullptr);
    // Inside the dialog the button's style is exactly child plus visible, the visible flag coming
    // from its value. This differs from the starting style the builder gave a bare button above.
    EXPECT_EQ(ok->GetStyle(), Engine::Controls::STYLE_CHILD | Engine::Controls::STYLE_VISIBLE);
    EXPECT_NE(dynamic_cast<CPuzzleEdit*>(dialog->GetChildByID(1003).Get()), nullptr);
    // The dialog hangs on the manager's desktop, so it is destroyed explicitly.
    dialog->Destroy();
}

} // namespace
