// The control classes in the reflection registry: the fourteen declarations walked as a table
// (names, bases, default styles, constructors, pointer types), the default-style search through
// the bases, conversions along the hierarchy, the const-pointer comparator, the enumeration, the
// game's classes declared before the engine's, and the control values' boxes.
#include "ControlsTestClasses.h"

#include "engine/controls/ComboBox.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/List.h"
#include "engine/controls/Menu.h"
#include "engine/controls/ScreenFadeControl.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/reflection/Reflector.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/Sprite.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace
{

using namespace Engine::Controls;
using namespace Engine::Reflection;
using ControlsTest::CGameButton;
using ControlsTest::CGameEdit;
using ControlsTest::CJournalDialog;
using Engine::ref_ptr;

constexpr int64_t NO_STYLE = -1;

struct SDeclared
{
    const char* m_pName;
    const char* m_pShortName;
    const std::type_info* m_pNative;
    const char* m_pBase;    // full name, or null
    int64_t m_nStyle;       // the attribute's value, NO_STYLE for none
    bool m_bCreatable;
};

const SDeclared DECLARED[] = {
    {"Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags", "CFrameControlDrawingFlags",
     &typeid(CControlsDrawing::CFrameControlDrawingFlags), nullptr, NO_STYLE, true},
    {"Engine::Controls::CBaseControl", "CBaseControl", &typeid(CBaseControl), nullptr, NO_STYLE, false},
    {"Engine::Controls::CDialog", "CDialog", &typeid(CDialog), "Engine::Controls::CBaseControl", 0, true},
    {"Engine::Controls::CEditBase", "CEditBase", &typeid(CEditBase), "Engine::Controls::CBaseControl", NO_STYLE, false},
    {"Engine::Controls::CEdit", "CEdit", &typeid(CEdit), "Engine::Controls::CEditBase", 0x68000000, true},
    {"Engine::Controls::CList", "CList", &typeid(CList), "Engine::Controls::CBaseControl", 0x68000000, true},
    {"Engine::Controls::CComboBox", "CComboBox", &typeid(CComboBox), "Engine::Controls::CBaseControl", 0x68000000, true},
    {"Engine::Controls::CMenu", "CMenu", &typeid(CMenu), "Engine::Controls::CBaseControl", 0x68000000, true},
    {"Engine::Controls::CStatic", "CStatic", &typeid(CStatic), "Engine::Controls::CBaseControl", 0x60000000, true},
    {"Engine::Controls::CSlider", "CSlider", &typeid(CSlider), "Engine::Controls::CBaseControl", 0x68000000, true},
    {"Engine::Controls::CProgressBar", "CProgressBar", &typeid(CProgressBar), "Engine::Controls::CBaseControl",
     0x60000000, true},
    {"Engine::Controls::CButton", "CButton", &typeid(CButton), "Engine::Controls::CBaseControl", 0x68000008, true},
    {"Engine::Controls::CScreenFadeControl", "CScreenFadeControl", &typeid(CScreenFadeControl),
     "Engine::Controls::CBaseControl", 0x21000000, true},
    {"Engine::Controls::CDesktop", "CDesktop", &typeid(CDesktop), "Engine::Controls::CBaseControl", 0, true},
};

std::string Text(const Engine::CString& text)
{
    return text.GetString();
}

int64_t StyleOf(const CTypeInfo* type)
{
    const CDefaultStyleAttribute* attribute = FindDefaultStyleAttribute(type);
    return attribute ? int64_t(attribute->GetStyle()) : NO_STYLE;
}

// The control a creatable declaration makes, released again through a counted pointer.
void CheckCreated(const SDeclared& row, CTypeInfo* type)
{
    if (!row.m_bCreatable)
    {
        EXPECT_THROW(type->CreateInstance(CValueList()), int);
        return;
    }
    CValue made = type->CreateInstance(CValueList());
    if (row.m_pBase == nullptr)
    {
        // The enumeration's value constructor.
        EXPECT_EQ(made.GetType(), type);
        EXPECT_EQ(made.GetValue<CControlsDrawing::CFrameControlDrawingFlags>(), CControlsDrawing::C_DFCS_CAPTIONCLOSE);
        EXPECT_EQ(made.GetPointeeType(), nullptr);
        return;
    }
    EXPECT_EQ(made.GetType(), type->GetPointerType());
    EXPECT_EQ(made.GetPointeeType(), type);
    CBaseControl* control = made.GetValue<CBaseControl*>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(typeid(*control), *row.m_pNative);
    EXPECT_EQ(control->GetRefCount(), 0) << "whoever takes the new control takes its first reference";
    ref_ptr<CBaseControl> owner = control;
    EXPECT_EQ(control->GetRefCount(), 1);
}

TEST(ControlsReflection, EveryDeclarationAsTheTableStatesIt)
{
    CTypeRegistry& registry = GetTypeRegistry();
    for (const SDeclared& row : DECLARED)
    {
        SCOPED_TRACE(row.m_pName);
        CTypeInfo* type = registry.FindTypeByName(row.m_pName);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type, TypeOf(*row.m_pNative));
        EXPECT_EQ(Text(type->GetFullName()), row.m_pName);
        EXPECT_EQ(Text(type->GetShortName()), row.m_pShortName);
        EXPECT_TRUE(type->IsDeclared());
        EXPECT_FALSE(type->IsAbstract());
        // The name map compares byte by byte and holds no pointer types.
        EXPECT_EQ(registry.FindTypeByName((std::string(row.m_pName) + " *").c_str()), nullptr);
        std::string upper(row.m_pName);
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(registry.FindTypeByName(upper.c_str()), nullptr);

        if (row.m_pBase)
        {
            ASSERT_EQ(type->GetBases().size(), 1u);
            EXPECT_EQ(Text(type->GetBases()[0]->GetFullName()), row.m_pBase);
            EXPECT_TRUE(type->IsSubclassOf(registry.FindTypeByName("Engine::Controls::CBaseControl")));
        }
        else
            EXPECT_TRUE(type->GetBases().empty());
        EXPECT_EQ(StyleOf(type), row.m_nStyle);
        // Only the own attribute list holds a default style; none of the base classes' is copied.
        EXPECT_EQ(type->GetAttributes().size(), row.m_nStyle == NO_STYLE ? 0u : 1u);

        if (row.m_pBase || row.m_pNative == &typeid(CBaseControl))
        {
            EXPECT_TRUE(type->HasRefPtrForm());
            ASSERT_NE(type->GetRefPtrPartner(), nullptr);
            EXPECT_TRUE(type->GetRefPtrPartner()->IsRefPtrType());
            EXPECT_EQ(type->GetRefPtrPartner()->GetRefPtrPartner(), type);
            EXPECT_EQ(Text(type->GetPointerType()->GetFullName()), std::string(row.m_pName) + " *");
            EXPECT_EQ(Text(type->GetConstPointerType()->GetFullName()), "const " + std::string(row.m_pName) + " *");
            // The pointer types' constructors make null pointers.
            CValue null = type->GetPointerType()->CreateInstance(CValueList());
            EXPECT_EQ(null.GetType(), type->GetPointerType());
            EXPECT_TRUE(null.GetBox()->IsNull());
            EXPECT_EQ(null.GetPointeeType(), nullptr);
        }
        CheckCreated(row, type);
    }
}

TEST(ControlsReflection, DefaultStyleSearchGoesThroughTheBases)
{
    const struct
    {
        const std::type_info* m_pNative;
        int64_t m_nStyle;
    } cases[] = {
        {&typeid(CGameButton), 0x68000008},   // CButton's
        {&typeid(CJournalDialog), 0},         // CDialog's value 0 is an attribute, unlike none
        {&typeid(CGameEdit), NO_STYLE},       // neither CEditBase nor CBaseControl carries one
        {&typeid(CEdit), 0x68000000},         // its own
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pNative->name());
        EXPECT_EQ(StyleOf(TypeOf(*c.m_pNative)), c.m_nStyle);
    }
    EXPECT_EQ(FindDefaultStyleAttribute(nullptr), nullptr);
}

TEST(ControlsReflection, GameClassesDeclaredFirstShareTheEngineTypeInfos)
{
    // The game stage ran first and reached CDialog through TypeOf; the controls stage completed
    // that very entry.
    CTypeInfo* dialog = GetTypeRegistry().FindTypeByName("Engine::Controls::CDialog");
    CTypeInfo* game = GetTypeRegistry().FindTypeByName("ControlsTest::CJournalDialog");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetBases().size(), 1u);
    EXPECT_EQ(game->GetBases()[0], dialog);
    EXPECT_EQ(Text(game->GetBases()[0]->GetFullName()), "Engine::Controls::CDialog");
    EXPECT_TRUE(game->IsSubclassOf(GetTypeRegistry().FindTypeByName("Engine::Controls::CBaseControl")));
    // The game's converters entered before still lead to the engine's base.
    CJournalDialog object;
    CValue value(static_cast<CJournalDialog*>(&object));
    EXPECT_EQ(value.GetValue<CBaseControl*>(), static_cast<CBaseControl*>(&object));
}

TEST(ControlsReflection, ConversionsAlongTheHierarchy)
{
    ref_ptr<CButton> button = new CButton();
    ref_ptr<CStatic> text = new CStatic();
    ref_ptr<CEdit> edit = new CEdit();

    // Up-casts keep the address, also over two levels.
    EXPECT_EQ(CValue(button.Get()).GetValue<CBaseControl*>(), static_cast<CBaseControl*>(button.Get()));
    EXPECT_EQ(CValue(edit.Get()).GetValue<CBaseControl*>(), static_cast<CBaseControl*>(edit.Get()));
    EXPECT_EQ(CValue(edit.Get()).GetValue<const CBaseControl*>(), static_cast<const CBaseControl*>(edit.Get()));

    // A base pointer knows the object's class; down-casts check it at run time.
    CValue base(static_cast<CBaseControl*>(text.Get()));
    EXPECT_EQ(base.GetType(), TypeOf<CBaseControl*>());
    EXPECT_EQ(base.GetPointeeType(), TypeOf<CStatic>());
    EXPECT_EQ(base.GetValue<CStatic*>(), text.Get());
    EXPECT_EQ(base.GetValue<CButton*>(), nullptr);
    EXPECT_EQ(base.GetValue<const CButton*>(), nullptr);
    EXPECT_EQ(base.GetValue<const CStatic*>(), text.Get());

    // A sibling class is reached up and down again: the run-time check gives null. A pointer to
    // const never becomes a pointer to non-const.
    EXPECT_EQ(CValue(button.Get()).GetValue<CStatic*>(), nullptr);
    EXPECT_TRUE(CValue(static_cast<const CStatic*>(text.Get())).TryConvertTo(TypeOf<CBaseControl*>()).IsEmpty());
}

TEST(ControlsReflection, ConstDialogPointersCompareByAddress)
{
    ref_ptr<CDialog> first = new CDialog();
    ref_ptr<CDialog> second = new CDialog();
    const CDialog* low = std::less<const CDialog*>()(first.Get(), second.Get()) ? first.Get() : second.Get();
    const CDialog* high = low == first.Get() ? second.Get() : first.Get();
    const CComparator* comparator = TypeOf<const CDialog*>()->GetComparator();
    ASSERT_NE(comparator, nullptr);
    EXPECT_TRUE(comparator->Equal(CValue(low), CValue(low)));
    EXPECT_FALSE(comparator->Equal(CValue(low), CValue(high)));
    EXPECT_TRUE(comparator->LessOrEqual(CValue(low), CValue(high)));
    EXPECT_FALSE(comparator->LessOrEqual(CValue(high), CValue(low)));
}

TEST(ControlsReflection, FrameDrawingFlagsEnumeration)
{
    typedef CControlsDrawing::CFrameControlDrawingFlags E;
    CTypeInfo* type = TypeOf<E>();
    const std::map<int32_t, Engine::CString>* names = type->GetEnumerators();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(names->begin()->first, 0);
    EXPECT_EQ(Text(names->begin()->second), "C_DFCS_CAPTIONCLOSE");
    EXPECT_EQ(Text(type->GetNamespace()), "Engine::Controls::CControlsDrawing");
    const CComparator* comparator = type->GetComparator();
    ASSERT_NE(comparator, nullptr);
    EXPECT_TRUE(comparator->LessOrEqual(CValue(E(-1)), CValue(E(0))));
    EXPECT_FALSE(comparator->LessOrEqual(CValue(E(0)), CValue(E(-1))));
    CValue zero = type->CreateInstance(CValueList());
    EXPECT_FALSE(zero.GetBox()->IsNull());
    EXPECT_EQ(zero.GetPointeeType(), nullptr);
    // The enumeration has no ref_ptr form, and its pointer boxes make no counted box.
    EXPECT_EQ(CValue(static_cast<E*>(nullptr)).GetBox()->CreateRefPtrBox(), nullptr);
}

TEST(ControlsReflection, PointerDialogTypeCreatesANullPointer)
{
    CValue made = TypeOf<CDialog*>()->CreateInstance(CValueList());
    EXPECT_EQ(made.GetType(), TypeOf<CDialog*>());
    EXPECT_EQ(made.GetValue<CDialog*>(), nullptr);
}

TEST(ControlsReflection, ControlValueBoxes)
{
    ref_ptr<CButton> button = new CButton();
    {
        CValue value(button.Get());
        EXPECT_EQ(value.GetType(), TypeOf<CButton*>());
        EXPECT_EQ(value.GetPointeeType(), TypeOf<CButton>());
        EXPECT_FALSE(value.GetBox()->IsNull());
        CValue copy = value;
        EXPECT_NE(copy.GetBox(), value.GetBox());
        EXPECT_EQ(copy.GetValue<CButton*>(), button.Get());
    }
    EXPECT_EQ(button->GetRefCount(), 1) << "plain pointer boxes hold no reference";

    // The counted box of a dialog pointer holds one strong reference, and the last release
    // destroys the dialog.
    CDialog* dialog = new CDialog();
    CValue raw(dialog);
    CValue::CInstanceBoxBase* counted = raw.GetBox()->CreateRefPtrBox();
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->GetType(), TypeOf<ref_ptr<CDialog>>());
    EXPECT_EQ(counted->GetType(), TypeOf<CDialog>()->GetRefPtrPartner());
    EXPECT_EQ(dialog->GetRefCount(), 1);
    EXPECT_EQ(counted->GetPointer(), dialog);
    EXPECT_FALSE(counted->IsNull());
    Engine::weak_ptr<CDialog> watch = dialog;
    {
        CValue held = CValue::FromBox(counted);
        CValue second = held;
        EXPECT_EQ(dialog->GetRefCount(), 2);
    }
    EXPECT_FALSE(watch.IsAlive()) << "the counted boxes' last reference destroyed the dialog";

    // A const pointer box makes no counted box; a null pointer is a valid value.
    EXPECT_EQ(CValue(static_cast<const CButton*>(button.Get())).GetBox()->CreateRefPtrBox(), nullptr);
    CValue null(static_cast<CButton*>(nullptr));
    EXPECT_TRUE(null.GetBox()->IsNull());
    EXPECT_EQ(null.GetPointeeType(), nullptr);
}

} // namespace
