/*
 * Declares the game's dialog and control classes to the reflection registry under the names the
 * layouts ask for. Every declaration goes through one of two helpers that chain the same builder
 * calls, and each names its direct base so the registry can link it to its parent type. The
 * control helper also attaches a default-style attribute. RegisterGameClasses makes the
 * declarations, and AddGameRegistrations only hands that function to a registration list at the
 * game-classes stage, without calling it.
 */
#include "game/screens/GameReflection.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/reflection/Reflector.h"
#include "game/screens/HistoryPagerDlg.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/MainMenuDlgs.h"
#include "game/screens/PlayersList.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleDlg.h"
#include "game/screens/PuzzleEdit.h"
#include "game/screens/PuzzleMessageDlg.h"
#include "game/screens/PuzzleSliders.h"
#include "game/screens/PuzzleStatic.h"

using Engine::Reflection::Declare;
using Engine::Reflection::REFLECT_REF_PTR;

namespace
{
// The starting style of the game's controls: the child flag alone, neither visible nor a tab stop
// until the place object says so.
constexpr uint32_t CONTROL_STYLE = Engine::Controls::STYLE_CHILD;

// A class: its base, the conversions and a constructor without arguments.
template <class T, class B>
void DeclareClass(const char* name)
{
    // Registers T under name with the ref_ptr flag, a void-pointer converter, B as its base and a
    // constructor without arguments.
    Declare<T>(name, REFLECT_REF_PTR).VoidPointerConverter().template Base<B>().DefaultConstructor();
}

// A control: the same with its own default style.
template <class T, class B>
void DeclareControl(const char* name)
{
    // Uses the same chain as DeclareClass, with the default-style attribute carrying CONTROL_STYLE
    // inserted before the base.
    Declare<T>(name, REFLECT_REF_PTR)
        .VoidPointerConverter()
        .template Attribute<Engine::Controls::CDefaultStyleAttribute>(CONTROL_STYLE)
        .template Base<B>()
        .DefaultConstructor();
}
} // namespace

// Here each game base is declared before the classes derived from it: CPuzzleDlg comes first,
// CPuzzleMessageDlg comes before CPuzzleMessageLettersDlg, and that comes before the four word
// dialogs. The engine bases CDialog, CStatic, CEdit, CList and CSlider are not declared in this
// function.
void RegisterGameClasses()
{
    using namespace Engine::Controls;
    // Each string is the name a layout asks for, and each one here matches its C++ class name
    // exactly.
    DeclareClass<CPuzzleDlg, CDialog>("CPuzzleDlg");
    DeclareClass<CPuzzleMessageDlg, CDialog>("CPuzzleMessageDlg");
    DeclareClass<CRoomDoneMenuDlg, CPuzzleDlg>("CRoomDoneMenuDlg");
    DeclareClass<CRoomTopMenuDlg, CPuzzleDlg>("CRoomTopMenuDlg");
    DeclareClass<CMainMenuDlg, CPuzzleDlg>("CMainMenuDlg");
    DeclareClass<CPuzzleStatic, CStatic>("CPuzzleStatic");
    DeclareClass<CGameStatDlg, CPuzzleDlg>("CGameStatDlg");
    DeclareClass<CContinueMenuDlg, CPuzzleDlg>("CContinueMenuDlg");
    DeclareClass<CRulesDlg, CPuzzleDlg>("CRulesDlg");
    DeclareClass<COptionsDlg, CPuzzleDlg>("COptionsDlg");
    DeclareClass<CEditNameDlg, CPuzzleDlg>("CEditNameDlg");
    DeclareClass<CPlayersDlg, CPuzzleDlg>("CPlayersDlg");
    DeclareClass<CGameMenuDlg, CPuzzleDlg>("CGameMenuDlg");
    DeclareClass<CGameMatchHintDlg, CPuzzleDlg>("CGameMatchHintDlg");
    DeclareClass<CGameHintDlg, CPuzzleDlg>("CGameHintDlg");
    DeclareClass<CGameLockRemovedHintDlg, CPuzzleDlg>("CGameLockRemovedHintDlg");
    DeclareClass<CHistoryPagerDlg, CPuzzleDlg>("CHistoryPagerDlg");
    // Comes after its base CPuzzleMessageDlg and before the four dialogs that derive from it.
    DeclareClass<CPuzzleMessageLettersDlg, CPuzzleMessageDlg>("CPuzzleMessageLettersDlg");
    DeclareClass<CGameWinDlg, CPuzzleMessageLettersDlg>("CGameWinDlg");
    DeclareClass<CGameReadyDlg, CPuzzleMessageLettersDlg>("CGameReadyDlg");
    DeclareClass<CGameGoDlg, CPuzzleMessageLettersDlg>("CGameGoDlg");
    DeclareClass<CGameLoseDlg, CPuzzleMessageLettersDlg>("CGameLoseDlg");
    DeclareClass<CGameTopMenuDlg, CPuzzleDlg>("CGameTopMenuDlg");
    DeclareControl<CPuzzleEdit, CEdit>("CPuzzleEdit");
    // The list class between them is not reflected: the players list converts to the engine list
    // in one step.
    DeclareControl<CPlayersList, CList>("CPlayersList");
    // The button and the two sliders get the same child-only starting style as the edit and the
    // list.
    DeclareControl<CPuzzleButton, CButton>("CPuzzleButton");
    DeclareControl<CPuzzleVolumeSlider, CSlider>("CPuzzleVolumeSlider");
    DeclareControl<CPuzzleScroll, CSlider>("CPuzzleScroll");
}

Engine::Reflection::CRegistrationList& AddGameRegistrations(Engine::Reflection::CRegistrationList& registrations)
{
    // The function is stored, not called; the list's own pass runs it at the game stage. The
    // result of Add is returned so that further registrations can be chained.
    return registrations.Add(Engine::Reflection::REGISTRATION_GAME_CLASSES, &RegisterGameClasses);
}
