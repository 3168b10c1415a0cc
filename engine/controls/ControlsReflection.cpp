/*
 * Declares the controls to the reflection registry. AddControlsRegistrations queues two functions
 * for the controls stage: the frame drawing flags enumeration runs first and the control classes
 * run second. Each creatable class carries a CDefaultStyleAttribute with its default style word,
 * which FindDefaultStyleAttribute reads back through the type's custom attributes.
 */
#include "engine/controls/ControlsReflection.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/Button.h"
#include "engine/controls/ComboBox.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/Menu.h"
#include "engine/controls/ScreenFadeControl.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/reflection/Reflector.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/Sprite.h"

namespace Engine
{
namespace Controls
{

using Reflection::Declare;
using Reflection::REFLECT_REF_PTR;

CDefaultStyleAttribute::~CDefaultStyleAttribute() = default;

const CDefaultStyleAttribute* FindDefaultStyleAttribute(const Reflection::CTypeInfo* type)
{
    // A null type gives null. Otherwise the answer is whatever the type's GetCustomAttribute
    // lookup returns.
    return type ? type->GetCustomAttribute<CDefaultStyleAttribute>() : nullptr;
}

void RegisterFrameControlDrawingFlagsType()
{
    // Only C_DFCS_CAPTIONCLOSE is given a name, so it is the one value of the enumeration the
    // registry can name.
    Reflection::DeclareEnum<CControlsDrawing::CFrameControlDrawingFlags>(
        "Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags")
        .EnumValue("Engine::Controls::CControlsDrawing::C_DFCS_CAPTIONCLOSE", CControlsDrawing::C_DFCS_CAPTIONCLOSE);
}

namespace
{
// The style words of the declarations: child, visible and tab stop bits, and the button's
// focus-on-hover bit.
constexpr uint32_t STYLE_NONE = 0x00000000u;
constexpr uint32_t STYLE_TABSTOP_CHILD = 0x68000000u;
constexpr uint32_t STYLE_PLAIN_CHILD = 0x60000000u;
constexpr uint32_t STYLE_BUTTON = 0x68000008u;
constexpr uint32_t STYLE_TOP_LEVEL_FADE = 0x21000000u;

// A class the registry creates: its base, its default style and a constructor without arguments.
template <class T, class B>
void DeclareCreatable(const char* name, uint32_t style)
{
    // The registry holds the class through a ref_ptr, knows its base, keeps its default style in
    // the attribute and may construct it without arguments.
    Declare<T>(name, REFLECT_REF_PTR)
        .VoidPointerConverter()
        .template Base<B>()
        .template Attribute<CDefaultStyleAttribute>(style)
        .DefaultConstructor();
}
} // namespace

void RegisterControlClasses()
{
    // CBaseControl and CEditBase skip DeclareCreatable, so they get no default-style attribute and
    // no default constructor of their own.
    Declare<CBaseControl>("Engine::Controls::CBaseControl", REFLECT_REF_PTR).VoidPointerConverter();
    DeclareCreatable<CDialog, CBaseControl>("Engine::Controls::CDialog", STYLE_NONE);
    // This is declared before CEdit, which names it as its base.
    Declare<CEditBase>("Engine::Controls::CEditBase", REFLECT_REF_PTR).VoidPointerConverter().Base<CBaseControl>();
    DeclareCreatable<CEdit, CEditBase>("Engine::Controls::CEdit", STYLE_TABSTOP_CHILD);
    DeclareCreatable<CList, CBaseControl>("Engine::Controls::CList", STYLE_TABSTOP_CHILD);
    DeclareCreatable<CComboBox, CBaseControl>("Engine::Controls::CComboBox", STYLE_TABSTOP_CHILD);
    DeclareCreatable<CMenu, CBaseControl>("Engine::Controls::CMenu", STYLE_TABSTOP_CHILD);
    DeclareCreatable<CStatic, CBaseControl>("Engine::Controls::CStatic", STYLE_PLAIN_CHILD);
    DeclareCreatable<CSlider, CBaseControl>("Engine::Controls::CSlider", STYLE_TABSTOP_CHILD);
    DeclareCreatable<CProgressBar, CBaseControl>("Engine::Controls::CProgressBar", STYLE_PLAIN_CHILD);
    // The button's word is the tab-stop child word with one more bit (0x8) set, the focus-on-hover
    // bit.
    DeclareCreatable<CButton, CBaseControl>("Engine::Controls::CButton", STYLE_BUTTON);
    DeclareCreatable<CScreenFadeControl, CBaseControl>("Engine::Controls::CScreenFadeControl", STYLE_TOP_LEVEL_FADE);
    DeclareCreatable<CDesktop, CBaseControl>("Engine::Controls::CDesktop", STYLE_NONE);
}

Reflection::CRegistrationList& AddControlsRegistrations(Reflection::CRegistrationList& registrations)
{
    // Both functions go to the same stage, and the flags type is added first.
    return registrations.Add(Reflection::REGISTRATION_CONTROLS, &RegisterFrameControlDrawingFlagsType)
        .Add(Reflection::REGISTRATION_CONTROLS, &RegisterControlClasses);
}

} // namespace Controls
} // namespace Engine
