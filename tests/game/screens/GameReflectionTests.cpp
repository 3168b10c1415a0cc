// The game's 28 classes in the reflection registry, walked as one table: their names, bases,
// default styles, constructors and pointer types; the builder finding and creating them by the
// class names of layouts with their starting styles; the conversions along the hierarchy and the
// address comparator; the same registry whichever stage runs first; and the pointer and counted
// boxes of control values.
#include "DialogTestSupport.h"

#include "engine/controls/ControlsReflection.h"
#include "engine/reflection/Reflector.h"
#include "game/screens/GameReflection.h"
#include "game/screens/HistoryPagerDlg.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/MainMenuDlgs.h"
#include "game/screens/PlayersList.h"
#include "game/screens/PuzzleButton.h"
#include "game/screens/PuzzleEdit.h"
#include "game/screens/PuzzleSliders.h"
#include "game/screens/PuzzleStatic.h"
#include "tests/game/screens/ScreensTestRegistration.h"
#include "tests/game/screens/SelfRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <typeinfo>

namespace
{

using namespace DialogTest;
using namespace Engine::Controls;
using namespace Engine::Reflection;

// Marks a class whose type carries no default style attribute of its own. A found attribute's
// uint32_t style widened to int64_t is never negative, so -1 cannot collide with a real style.
constexpr int64_t NO_STYLE = -1;

// One row of the expected registry: the registered short name, the native type, the single
// declared base, the style attribute declared on the class itself, and the style
// FindDefaultStyleAttribute yields. The last two can differ: CPuzzleStatic has no own style yet
// starts from 0x60000000.
struct SGameClass
{
    const char* m_pName;
    const std::type_info* m_pNative;
    const std::type_info* m_pBase;
    int64_t m_nOwnStyle;   // its own attribute, NO_STYLE for none
    uint32_t m_nStartStyle; // what the builder starts from
};

// In the order of the registrations.
const SGameClass GAME_CLASSES[] = {
    {"CPuzzleDlg", &typeid(CPuzzleDlg), &typeid(CDialog), NO_STYLE, 0},
    {"CPuzzleMessageDlg", &typeid(CPuzzleMessageDlg), &typeid(CDialog), NO_STYLE, 0},
    {"CRoomDoneMenuDlg", &typeid(CRoomDoneMenuDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CRoomTopMenuDlg", &typeid(CRoomTopMenuDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CMainMenuDlg", &typeid(CMainMenuDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CPuzzleStatic", &typeid(CPuzzleStatic), &typeid(CStatic), NO_STYLE, 0x60000000},
    {"CGameStatDlg", &typeid(CGameStatDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CContinueMenuDlg", &typeid(CContinueMenuDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CRulesDlg", &typeid(CRulesDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"COptionsDlg", &typeid(COptionsDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CEditNameDlg", &typeid(CEditNameDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CPlayersDlg", &typeid(CPlayersDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CGameMenuDlg", &typeid(CGameMenuDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CGameMatchHintDlg", &typeid(CGameMatchHintDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CGameHintDlg", &typeid(CGameHintDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CGameLockRemovedHintDlg", &typeid(CGameLockRemovedHintDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CHistoryPagerDlg", &typeid(CHistoryPagerDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CPuzzleMessageLettersDlg", &typeid(CPuzzleMessageLettersDlg), &typeid(CPuzzleMessageDlg), NO_STYLE, 0},
    {"CGameWinDlg", &typeid(CGameWinDlg), &typeid(CPuzzleMessageLettersDlg), NO_STYLE, 0},
    {"CGameReadyDlg", &typeid(CGameReadyDlg), &typeid(CPuzzleMessageLettersDlg), NO_STYLE, 0},
    {"CGameGoDlg", &typeid(CGameGoDlg), &typeid(CPuzzleMessageLettersDlg), NO_STYLE, 0},
    {"CGameLoseDlg", &typeid(CGameLoseDlg), &typeid(CPuzzleMessageLettersDlg), NO_STYLE, 0},
    {"CGameTopMenuDlg", &typeid(CGameTopMenuDlg), &typeid(CPuzzleDlg), NO_STYLE, 0},
    {"CPuzzleEdit", &typeid(CPuzzleEdit), &typeid(CEdit), 0x40000000, 0x40000000},
    {"CPlayersList", &typeid(CPlayersList), &typeid(CList), 0x40000000, 0x40000000},
    {"CPuzzleButton", &typeid(CPuzzleButton), &typeid(CButton), 0x40000000, 0x40000000},
    {"CPuzzleVolumeSlider", &typeid(CPuzzleVolumeSlider), &typeid(CSlider), 0x40000000, 0x40000000},
    {"CPuzzleScroll", &typeid(CPuzzleScroll), &typeid(CSlider), 0x40000000, 0x40000000},
};

std::string Name(const CTypeInfo* type)
{
    return type ? type->GetFullName().GetString() : "<none>";
}

// Looks only at the attributes attached to this type and returns the first CDefaultStyleAttribute
// found. This separates a class's own attribute from the style the builder starts from, which the
// table's m_nStartStyle column checks separately.
int64_t OwnStyle(const CTypeInfo* type)
{
    const CDefaultStyleAttribute* own = nullptr;
    // The assignment inside the condition keeps the match in own, so the loop can stop at it. With
    // no match own stays null and the result is NO_STYLE.
    for (const CCustomAttribute* attribute : type->GetAttributes())
        if ((own = dynamic_cast<const CDefaultStyleAttribute*>(attribute)))
            break;
    return own ? int64_t(own->GetStyle()) : NO_STYLE;
}

// Walks every row of GAME_CLASSES against the live registry. The final lookup checks that a name
// with no registered class gives null.
TEST(GameClasses, EachIsDeclaredWithItsNameBaseStyleConstructorAndPointerTypes)
{
    CTypeRegistry& registry = GetTypeRegistry();
    for (const SGameClass& c : GAME_CLASSES)
    {
        SCOPED_TRACE(c.m_pName);
        CTypeInfo* type = TypeOf(*c.m_pNative);
        // Lookup goes by the bare short name. The next line checks that the "class X" form, which
        // typeid names take on some platforms, finds nothing.
        EXPECT_EQ(registry.FindTypeByName(c.m_pName), type);
        EXPECT_EQ(registry.FindTypeByName((std::string("class ") + c.m_pName).c_str()), nullptr);
        EXPECT_STREQ(type->GetShortName().GetString(), c.m_pName);
        EXPECT_TRUE(type->GetNamespace().IsEmpty());
        EXPECT_FALSE(type->IsAbstract());
        EXPECT_TRUE(type->IsDeclared());
        // Exactly one declared base is required, which makes the GetBases()[0] below valid.
        ASSERT_EQ(type->GetBases().size(), 1u);
        EXPECT_EQ(type->GetBases()[0], TypeOf(*c.m_pBase));
        EXPECT_EQ(OwnStyle(type), c.m_nOwnStyle);
        // Every class must yield a starting style here, including rows whose own style is
        // NO_STYLE.
        const CDefaultStyleAttribute* style = FindDefaultStyleAttribute(type);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetStyle(), c.m_nStartStyle);
        // A single constructor with no parameters. It is the one CreateInstance with an empty list
        // uses in the next test.
        ASSERT_EQ(type->GetConstructors().size(), 1u);
        EXPECT_TRUE(type->GetConstructors()[0]->GetParameters().empty());
        EXPECT_TRUE(type->IsSubclassOf(TypeOf<CBaseControl>()));
        EXPECT_TRUE(type->HasRefPtrForm());

        // Both pointer forms must exist and point back at the class. Only the const form carries
        // an address comparator, which a later test exercises.
        CTypeInfo* pointer = type->GetPointerType();
        CTypeInfo* constPointer = type->GetConstPointerType();
        ASSERT_NE(pointer, nullptr);
        ASSERT_NE(constPointer, nullptr);
        EXPECT_EQ(pointer->GetPointee(), type);
        EXPECT_EQ(constPointer->GetPointee(), type);
        EXPECT_FALSE(pointer->IsConst());
        EXPECT_TRUE(constPointer->IsConst());
        EXPECT_EQ(pointer->GetComparator(), nullptr);
        EXPECT_NE(constPointer->GetComparator(), nullptr);
        EXPECT_EQ(Name(pointer), std::string(c.m_pName) + " *");
        EXPECT_EQ(Name(constPointer), std::string("const ") + c.m_pName + " *");
        // The null pointers the pointer types make.
        for (CTypeInfo* made : {pointer, constPointer})
        {
            // Constructing a pointer type with no arguments gives a null value of exactly that
            // pointer type, with no pointee type known.
            CValue null = made->CreateInstance(CValueList());
            EXPECT_EQ(null.GetType(), made);
            EXPECT_TRUE(null.GetBox()->IsNull());
            EXPECT_EQ(null.GetPointeeType(), nullptr);
        }
        // One void pointer edge and the six edges to and from the base, none of them dropping const.
        const auto& voids = registry.GetVoidPointerConversions();
        // The void* table must hold an edge from void* into the class's mutable pointer. The test
        // below reaches the converter itself through this table.
        ASSERT_TRUE(voids.count(TypeOf<void*>()));
        EXPECT_TRUE(voids.at(TypeOf<void*>()).count(pointer));
        const CTypeInfo* base = TypeOf(*c.m_pBase);
        const auto& graph = registry.GetConversionGraph();
        // The six edges run up and down between the class and its base in mutable and const forms,
        // plus the two that add const on the way. A const-to-mutable edge is not expected and is
        // rejected below.
        const std::set<std::pair<std::string, std::string>> expected = {
            {Name(pointer), Name(base->GetPointerType())},
            {Name(constPointer), Name(base->GetConstPointerType())},
            {Name(pointer), Name(base->GetConstPointerType())},
            {Name(base->GetPointerType()), Name(pointer)},
            {Name(base->GetConstPointerType()), Name(constPointer)},
            {Name(base->GetPointerType()), Name(constPointer)},
        };
        std::set<std::pair<std::string, std::string>> edges;
        for (const auto& [source, targets] : graph)
            for (const auto& [target, converter] : targets)
            {
                // Only edges touching this row's two pointer types are gathered. Edges between
                // other types are checked by their own rows.
                if (source != pointer && source != constPointer && target != pointer && target != constPointer)
                    continue;
                edges.insert({Name(source), Name(target)});
                // The const rule is checked on every gathered edge, not just the six expected
                // ones, so an extra const-dropping edge also fails.
                EXPECT_FALSE(source->IsConst() && !target->IsConst()) << Name(source) << " -> " << Name(target);
            }
        for (const auto& edge : expected)
            EXPECT_TRUE(edges.count(edge)) << edge.first << " -> " << edge.second;
    }
    EXPECT_EQ(registry.FindTypeByName("CPuzzleList"), nullptr);
}

// Creates each class through reflection and checks the object's dynamic type and reference count.
// It then calls the same constructor list with one argument, which must fail.
TEST(GameClasses, CreatingByTheDefaultConstructorMakesExactlyThatClassAndOneArgumentFails)
{
    for (const SGameClass& c : GAME_CLASSES)
    {
        SCOPED_TRACE(c.m_pName);
        const CTypeInfo* type = TypeOf(*c.m_pNative);
        // The result is a value of the class's mutable pointer type whose pointee is the exact
        // class.
        CValue made = type->CreateInstance(CValueList());
        EXPECT_EQ(made.GetType(), type->GetPointerType());
        EXPECT_EQ(made.GetPointeeType(), type);
        // The value holds no reference: the first one is taken here.
        ref_ptr<CBaseControl> control = made.GetValue<CBaseControl*>();
        ASSERT_TRUE(control);
        EXPECT_TRUE(typeid(*control) == *c.m_pNative);
        // A count of 1 shows the value held no reference of its own before the ref_ptr took one.
        EXPECT_EQ(control->GetRefCount(), 1);

        CValueList one;
        one.push_back(CValue(1));
        // The failure with one argument is expected as a thrown int equal to 1. thrown stays 0
        // when nothing is thrown, so the check fails.
        int thrown = 0;
        try
        {
            type->CreateInstance(one);
        }
        catch (int code)
        {
            thrown = code;
        }
        EXPECT_EQ(thrown, 1);
    }
}

TEST(GameClasses, SubclassesFollowTheDeclaredBasesIntoTheEngineControls)
{
    // Each case pairs a class and a candidate base with the expected IsSubclassOf answer. The
    // false rows cover a sibling branch (CGameWinDlg descends through CPuzzleMessageDlg, not
    // CPuzzleDlg) and the reversed direction.
    const struct
    {
        const std::type_info* m_pClass;
        const std::type_info* m_pBase;
        bool m_bSubclass;
    } cases[] = {
        {&typeid(CGameWinDlg), &typeid(CPuzzleMessageLettersDlg), true},
        {&typeid(CGameWinDlg), &typeid(CPuzzleMessageDlg), true},
        {&typeid(CGameWinDlg), &typeid(CDialog), true},
        {&typeid(CGameWinDlg), &typeid(CBaseControl), true},
        {&typeid(CGameWinDlg), &typeid(CPuzzleDlg), false},
        {&typeid(CPlayersList), &typeid(CList), true},
        {&typeid(CPlayersList), &typeid(CBaseControl), true},
        {&typeid(CPuzzleEdit), &typeid(CEditBase), true},
        {&typeid(CMainMenuDlg), &typeid(CPuzzleMessageDlg), false},
        {&typeid(CPuzzleDlg), &typeid(CMainMenuDlg), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeOf(*c.m_pClass)->IsSubclassOf(TypeOf(*c.m_pBase)), c.m_bSubclass)
            << c.m_pClass->name() << " of " << c.m_pBase->name();
}

TEST(GameClasses, PointersConvertUpAndDownTheHierarchyAndNeverLoseConst)
{
    ref_ptr<CMainMenuDlg> menu = new CMainMenuDlg();
    // The value's static type is CPuzzleDlg*, yet its pointee type reports the object's dynamic
    // class CMainMenuDlg.
    const CValue asBase(static_cast<CPuzzleDlg*>(menu.Get()));
    EXPECT_EQ(asBase.GetPointeeType(), TypeOf<CMainMenuDlg>());

    // A downcast to the real class keeps the address and the pointee type.
    CValue down = asBase.ConvertTo(TypeOf<CMainMenuDlg*>());
    EXPECT_EQ(down.GetValue<CMainMenuDlg*>(), menu.Get());
    EXPECT_EQ(down.GetPointeeType(), TypeOf<CMainMenuDlg>());
    CValue downConst = asBase.ConvertTo(TypeOf<const CMainMenuDlg*>());
    EXPECT_EQ(downConst.GetType(), TypeOf<const CMainMenuDlg*>());
    EXPECT_EQ(downConst.GetValue<const CMainMenuDlg*>(), menu.Get());
    // A downcast to an unrelated sibling still gives a value of the requested type. That value
    // holds null and has no pointee, like a failed dynamic_cast.
    CValue wrong = asBase.ConvertTo(TypeOf<CGameStatDlg*>());
    EXPECT_EQ(wrong.GetType(), TypeOf<CGameStatDlg*>());
    EXPECT_EQ(wrong.GetValue<CGameStatDlg*>(), nullptr);
    EXPECT_EQ(wrong.GetPointeeType(), nullptr);

    // Up in one step from the players list to the engine list, with the object's own class kept.
    ref_ptr<CPlayersList> players = new CPlayersList();
    CValue list = CValue(players.Get()).ConvertTo(TypeOf<CList*>());
    EXPECT_EQ(list.GetValue<CList*>(), players.Get());
    EXPECT_EQ(list.GetPointeeType(), TypeOf<CPlayersList>());
    // Up through two declared bases.
    ref_ptr<CGameWinDlg> win = new CGameWinDlg();
    CValue dialog = CValue(win.Get()).ConvertTo(TypeOf<CDialog*>());
    EXPECT_EQ(dialog.GetValue<CDialog*>(), win.Get());
    EXPECT_EQ(dialog.GetPointeeType(), TypeOf<CGameWinDlg>());

    // The untyped pointer's conversion takes the address as it is.
    ref_ptr<CPuzzleButton> button = new CPuzzleButton();
    // The converter is taken straight from the void* table, so the converter itself is tested
    // rather than whatever route ConvertTo would choose.
    const CConverter* fromVoid =
        GetTypeRegistry().GetVoidPointerConversions().at(TypeOf<void*>()).at(TypeOf<CPuzzleButton*>());
    CValue typed;
    fromVoid->Convert(typed, CValue(static_cast<void*>(button.Get())));
    EXPECT_EQ(typed.GetType(), TypeOf<CPuzzleButton*>());
    EXPECT_EQ(typed.GetValue<CPuzzleButton*>(), button.Get());
    EXPECT_EQ(typed.GetPointeeType(), TypeOf<CPuzzleButton>());

    // From const only to const.
    const CValue constMenu(static_cast<const CMainMenuDlg*>(menu.Get()));
    // From a const source, TryConvertTo gives an empty value for both mutable targets, the class
    // and its base. ConvertTo to the const base succeeds with the same address.
    EXPECT_TRUE(constMenu.TryConvertTo(TypeOf<CMainMenuDlg*>()).IsEmpty());
    EXPECT_TRUE(constMenu.TryConvertTo(TypeOf<CPuzzleDlg*>()).IsEmpty());
    EXPECT_EQ(constMenu.ConvertTo(TypeOf<const CPuzzleDlg*>()).GetValue<const CPuzzleDlg*>(), menu.Get());
}

TEST(GameClasses, TheAddressComparatorReadsConvertedValuesThatStayAliveWhileItReads)
{
    ref_ptr<CGameWinDlg> first = new CGameWinDlg();
    ref_ptr<CGameWinDlg> second = new CGameWinDlg();
    // This is the comparator of const pointer to base, yet it is fed mutable derived pointers as
    // well. Its operands reach it only through conversions.
    const CComparator* comparator = TypeOf<const CPuzzleMessageLettersDlg*>()->GetComparator();
    ASSERT_NE(comparator, nullptr);
    // Each operand is a pointer to the derived class, read as a pointer to const base through a
    // conversion: the reference the cast hands out lies in the converted value.
    const CValue a(first.Get());
    const CValue b(second.Get());
    const CValue againA(static_cast<const CPuzzleMessageLettersDlg*>(first.Get()));
    // A mutable derived pointer and a const base pointer to the same object compare equal both
    // ways under LessOrEqual. This holds only if each operand is converted to the comparator's
    // type before its address is read.
    EXPECT_TRUE(comparator->Equal(a, againA));
    EXPECT_TRUE(comparator->LessOrEqual(a, againA));
    EXPECT_TRUE(comparator->LessOrEqual(againA, a));
    EXPECT_FALSE(comparator->Equal(a, b));
    // Ordering follows raw addresses, so the expected answer depends on where the two objects were
    // allocated.
    const bool firstBelow = reinterpret_cast<uintptr_t>(first.Get()) < reinterpret_cast<uintptr_t>(second.Get());
    EXPECT_EQ(comparator->LessOrEqual(a, b), firstBelow);
    EXPECT_EQ(comparator->LessOrEqual(b, a), !firstBelow);
    // A null pointer orders below any object and differs from it. It equals a null of the
    // comparator's own type.
    const CValue null(static_cast<CGameWinDlg*>(nullptr));
    EXPECT_TRUE(comparator->LessOrEqual(null, a));
    EXPECT_FALSE(comparator->LessOrEqual(a, null));
    EXPECT_FALSE(comparator->Equal(null, a));
    EXPECT_TRUE(comparator->Equal(null, CValue(static_cast<const CPuzzleMessageLettersDlg*>(nullptr))));
    // The value comparison goes the same way.
    EXPECT_TRUE(againA == a);
    EXPECT_FALSE(againA == b);
}

// The registry as sorted lines: every named type with its flags, bases, default style, constructor
// count and links, and every edge of both conversion tables.
std::string DescribeRegistry()
{
    // Produces text that can be compared across two processes, covering each type's flags, bases,
    // styles, constructor count, comparator and links.
    CTypeRegistry& registry = GetTypeRegistry();
    std::vector<std::string> lines;
    for (const auto& [native, type] : registry.GetTypes())
    {
        // Types with no short name are left out of the description.
        if (type->GetShortName().IsEmpty())
            continue;
        // Text formats printf-style. The flags print as 0 or 1.
        std::string line = Name(type) + Text(" abstract %d declared %d const %d", type->IsAbstract(), type->IsDeclared(),
                                             type->IsConst());
        for (const CTypeInfo* base : type->GetBases())
            line += " base " + Name(base);
        const CDefaultStyleAttribute* style = FindDefaultStyleAttribute(type);
        line += Text(" style %lld own %lld constructors %zu comparator %d", style ? (long long)style->GetStyle() : -1LL,
                     (long long)OwnStyle(type), type->GetConstructors().size(), type->GetComparator() != nullptr);
        line += " pointee " + Name(type->GetPointee()) + " pointer " + Name(type->GetPointerType()) + " const " +
                Name(type->GetConstPointerType()) + " partner " + Name(type->GetRefPtrPartner());
        lines.push_back(line);
    }
    // Both conversion tables are listed. The converter's dynamic class name is included, so a
    // different kind of converter on the same edge shows as a difference.
    for (const auto* table : {&registry.GetConversionGraph(), &registry.GetVoidPointerConversions()})
        for (const auto& [source, targets] : *table)
            for (const auto& [target, converter] : targets)
                lines.push_back(Name(source) + " -> " + Name(target) + " by " + typeid(*converter).name());
    // Sorting makes the text independent of the order in which the registry's maps iterate.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Run twice: here, and in a fresh copy of this program whose registration pass declares the engine's
// controls before the game's classes (ScreensTestRegistration.cpp), which writes its registry into
// the file it is given.
TEST(GameClasses, TheRegistryIsTheSameWhenTheEngineControlsAreDeclaredFirst)
{
    const std::string described = DescribeRegistry();
    ASSERT_NE(described.find("CPuzzleButton *"), std::string::npos);
    // In the spawned copy the output variable is set, so it only writes its description and
    // returns. This skips the comparison and keeps the copy from spawning another copy.
    if (const char* out = getenv(REGISTRY_OUT_VARIABLE))
    {
        // The file is written in binary mode so that the bytes read back equal the string exactly.
        FILE* file = fopen(out, "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(fwrite(described.data(), 1, described.size(), file), described.size());
        fclose(file);
        return;
    }
    Tests::CTestFolder folder;
    const std::string path = folder.File("registry.txt");
    // The copy runs only this test, with the controls-first variable set and the output path where
    // it must write its registry.
    const int status =
        RunTestInCopy("GameClasses.TheRegistryIsTheSameWhenTheEngineControlsAreDeclaredFirst",
                      {{REGISTRY_OUT_VARIABLE, path}, {CONTROLS_FIRST_VARIABLE, "1"}});
    // A nonzero status means the copy failed or crashed, so its file is not compared.
    ASSERT_EQ(status, 0);
    const std::string there = ReadWholeFile(path);
    // Equal text shows that declaring the engine controls first changes no type, style, link or
    // conversion edge.
    EXPECT_EQ(there, described);
}

} // namespace
