// The registry and type infos: lookups by native type and by name, names, second declarations,
// the registration order, the arena, bases and member lists.

#include "tests/engine/reflection/TestHierarchy.h"
#include "tests/engine/reflection/TestUtil.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;
using namespace ReflectionTest;

namespace
{

// Never passed to Declare, so its record stays undeclared; the private registry test below also
// uses it as its native type.
struct SUndeclared
{
};
// Declared twice by one test to show that a second declaration replaces the record that TypeOf
// returns.
struct STwice
{
};
// Two distinct native types that try to claim the same full name.
struct SDuplicateA
{
};
struct SDuplicateB
{
};
// The template arguments have no bearing on the declared text; only the text given to Declare sets
// the names.
template <class A, class B>
struct SPair
{
};
// One property is declared twice from these same accessors, to show the method records are shared.
struct SRepeated
{
    float Get() const { return m_fValue; }
    void Set(float value) { m_fValue = value; }
    float m_fValue = 0.0f;
};
// The int underlying type lets -1 be held; FLAG_NONE is what a default-created instance must
// equal.
enum ETestFlags : int
{
    FLAG_NONE = 0,
};

// Copies into std::string so EXPECT_EQ against a literal compares characters.
std::string Text(const CString& text)
{
    return text.GetString();
}

// The type info a full name leads to after a declaration: the name map keeps the record that first
// took the name, which an earlier run of the same test in this process may have declared (the
// registry lives as long as the process), else the one just declared.
CTypeInfo* NameHolder(CTypeInfo* earlier, CTypeInfo* declared)
{
    // A null earlier means no record held the name before this test's own declaration.
    return earlier ? earlier : declared;
}

} // namespace

// A default CValue also carries the void type, the root of the registry.
TEST(TypeRegistry, FirstUseMakesVoidAndItsPointer)
{
    CTypeRegistry& registry = GetTypeRegistry();
    CTypeInfo* voidType = TypeOf<void>();
    CTypeInfo* voidPointer = TypeOf<void*>();
    EXPECT_EQ(registry.GetRootType(), voidType);
    EXPECT_EQ(voidType->GetPointerType(), voidPointer);
    EXPECT_EQ(voidPointer->GetPointee(), voidType);
    EXPECT_TRUE(voidPointer->IsDeclared());
    EXPECT_EQ(Text(voidPointer->GetFullName()), " *");
    EXPECT_EQ(CValue().GetType(), voidType);
}

// Each typeid maps to one stable record even without a declaration; it has no names, no bases, and
// formatter and parser lookups throw with the empty full name quoted.
TEST(TypeRegistry, UndeclaredTypeIsEmptyAndStable)
{
    CTypeInfo* type = TypeOf(typeid(SUndeclared));
    EXPECT_EQ(type, TypeOf<SUndeclared>());
    EXPECT_TRUE(type->GetFullName().IsEmpty());
    EXPECT_TRUE(type->GetBases().empty());
    EXPECT_FALSE(type->IsDeclared());
    EXPECT_FALSE(type->IsSubclassOf(TypeOf<CBase>()));
    EXPECT_EQ(ThrownMessage([&] { type->GetFormatter(); }), "Can't find formatter for type ''");
    EXPECT_EQ(ThrownMessage([&] { type->GetParser(); }), "Can't find parser for type ''");
}

// A pointer's full name adds "const " and " *" to the pointee's, while its namespace and short
// name are the pointee's; builtins have an empty namespace and keep every word in the short name.
TEST(TypeRegistry, FullNamesOfDeclaredAndPointerTypes)
{
    struct SCase
    {
        CTypeInfo* type;
        const char* fullName;
        const char* nameSpace;
        const char* shortName;
    } cases[] = {
        {TypeOf<CBase>(), "ReflectionTest::CBase", "ReflectionTest", "CBase"},
        {TypeOf<CBase*>(), "ReflectionTest::CBase *", "ReflectionTest", "CBase"},
        {TypeOf<const CBase*>(), "const ReflectionTest::CBase *", "ReflectionTest", "CBase"},
        {TypeOf<int*>(), "int *", "", "int"},
        {TypeOf<const char*>(), "const char *", "", "char"},
        {TypeOf<std::string>(), "std::string", "std", "string"},
        {TypeOf<CString>(), "Engine::CString", "Engine", "CString"},
        {TypeOf<unsigned long long>(), "unsigned long long int", "", "unsigned long long int"},
        {TypeOf<Geometry::CAXYZ>(), "Engine::Geometry::CAXYZ", "Engine::Geometry", "CAXYZ"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fullName);
        EXPECT_EQ(Text(c.type->GetFullName()), c.fullName);
        EXPECT_EQ(Text(c.type->GetNamespace()), c.nameSpace);
        EXPECT_EQ(Text(c.type->GetShortName()), c.shortName);
    }
}

// Lookups are exact and case-sensitive; short names, pointer names such as "int *" (though those
// records carry full names) and the empty string all miss.
TEST(TypeRegistry, NameMapHoldsExactFullNamesOfDeclaredTypesOnly)
{
    CTypeRegistry& registry = GetTypeRegistry();
    EXPECT_EQ(registry.FindTypeByName("ReflectionTest::CBase"), TypeOf<CBase>());
    EXPECT_EQ(registry.FindTypeByName("std::string"), TypeOf<std::string>());
    const char* misses[] = {"CBase", "ReflectionTest::CBase *", "reflectiontest::cbase", "string", "int *", ""};
    for (const char* name : misses)
        EXPECT_EQ(registry.FindTypeByName(name), nullptr) << name;
}

// Only a "::" at bracket depth zero splits, and the last one wins: in "Outer<A<B::C>,
// D::E>::Inner<F::G>" the separators inside brackets are skipped, giving "Inner<F::G>"; "A<B::C>"
// has none at depth zero, so its namespace is empty.
TEST(TypeRegistry, SplitTypeNameSplitsAtTheLastSeparatorOutsideAngleBrackets)
{
    struct SCase
    {
        const char* text;
        const char* nameSpace;
        const char* shortName;
    } cases[] = {
        {"Engine::Controls::CDialog", "Engine::Controls", "CDialog"},
        {"std::string", "std", "string"},
        {"CPuzzleDlg", "", "CPuzzleDlg"},
        {"unsigned long long int", "", "unsigned long long int"},
        {"Engine::CList<Engine::Geometry::CVector2>", "Engine", "CList<Engine::Geometry::CVector2>"},
        {"A<B::C>", "", "A<B::C>"},
        {"std::map<std::string, Engine::CString>::iterator", "std::map<std::string, Engine::CString>", "iterator"},
        {"Outer<A<B::C>, D::E>::Inner<F::G>", "Outer<A<B::C>, D::E>", "Inner<F::G>"},
    };
    for (const SCase& c : cases)
    {
        CString nameSpace, shortName;
        SplitTypeName(CString(c.text), nameSpace, shortName);
        EXPECT_EQ(Text(nameSpace), c.nameSpace) << c.text;
        EXPECT_EQ(Text(shortName), c.shortName) << c.text;
    }
}

// Each " COMMA " becomes ", ", so "int COMMA Engine::CString" reads "int, Engine::CString";
// Declare does this before the split, so the name map holds the comma form.
TEST(TypeRegistry, CommaPlaceholdersBecomeCommasBeforeTheSplit)
{
    EXPECT_EQ(Text(ReplaceCommaPlaceholders(CString("Engine::CMap<int COMMA Engine::CString COMMA float>"))),
              "Engine::CMap<int, Engine::CString, float>");
    EXPECT_EQ(Text(ReplaceCommaPlaceholders(CString("NoPlaceholder"))), "NoPlaceholder");

    const char* fullName = "ReflectionTest::CPair<std::string, Engine::CString>";
    CTypeInfo* earlier = GetTypeRegistry().FindTypeByName(fullName);
    CTypeInfo* type = Declare<SPair<int, float>>("ReflectionTest::CPair<std::string COMMA Engine::CString>").GetTypeInfo();
    EXPECT_EQ(Text(type->GetNamespace()), "ReflectionTest");
    EXPECT_EQ(Text(type->GetShortName()), "CPair<std::string, Engine::CString>");
    // Running this test again in the same process finds the record from the earlier run, hence
    // NameHolder.
    EXPECT_EQ(GetTypeRegistry().FindTypeByName(fullName), NameHolder(earlier, type));
}

// A repeated Declare of one native type makes a new record that replaces the typeid mapping,
// copies the old names, ignores the new text and starts with no constructors; the name map keeps
// its first holder and never gains the new text.
TEST(TypeRegistry, SecondDeclarationStartsFromAFreshTypeInfoWithTheOldNames)
{
    CTypeRegistry& registry = GetTypeRegistry();
    CTypeInfo* earlier = registry.FindTypeByName("ReflectionTest::CTwice");
    CTypeInfo* first = Declare<STwice>("ReflectionTest::CTwice").ValueConstructor().GetTypeInfo();
    CTypeInfo* firstPointer = TypeOf<STwice*>();
    // ASSERT, since the count is compared again after the second declaration.
    ASSERT_EQ(first->GetConstructors().size(), 1u);

    // A different declared text: the fresh type info keeps the names it inherited.
    CTypeInfo* second = Declare<STwice>("ReflectionTest::CTwiceAgain").GetTypeInfo();
    EXPECT_NE(second, first);
    EXPECT_EQ(TypeOf<STwice>(), second);
    EXPECT_EQ(Text(second->GetFullName()), "ReflectionTest::CTwice");
    EXPECT_TRUE(second->GetConstructors().empty());
    EXPECT_EQ(registry.FindTypeByName("ReflectionTest::CTwice"), NameHolder(earlier, first));
    EXPECT_EQ(registry.FindTypeByName("ReflectionTest::CTwiceAgain"), nullptr);
    // The pointer types were declared again as well; the old records stay valid.
    EXPECT_NE(TypeOf<STwice*>(), firstPointer);
    EXPECT_EQ(TypeOf<STwice*>()->GetPointee(), second);
    EXPECT_EQ(firstPointer->GetPointee(), first);
    EXPECT_EQ(first->GetConstructors().size(), 1u);
}

// The throw leaves the name map pointing at the first claimant.
TEST(TypeRegistry, DuplicateFullNameOfAnotherTypeThrows)
{
    CTypeInfo* earlier = GetTypeRegistry().FindTypeByName("ReflectionTest::CDuplicate");
    CTypeInfo* first = Declare<SDuplicateA>("ReflectionTest::CDuplicate").GetTypeInfo();
    EXPECT_EQ(ThrownMessage([] { Declare<SDuplicateB>("ReflectionTest::CDuplicate"); }),
              "Duplicate type name found 'ReflectionTest::CDuplicate'");
    EXPECT_EQ(GetTypeRegistry().FindTypeByName("ReflectionTest::CDuplicate"), NameHolder(earlier, first));
}

// Relies on the registration environment in TestHierarchy.cpp: the game-classes stage ran before
// int was declared and the scene stage after, though scene was added first. A second RegisterAll
// returns false and logs nothing, so the log still holds two entries.
TEST(TypeRegistry, RegistrationStagesRunInTheirFixedOrder)
{
    ASSERT_TRUE(IsRegistered());
    EXPECT_FALSE(RegisterAll());
    ASSERT_EQ(RegistrationLog().size(), 2u);
    EXPECT_EQ(RegistrationLog()[0], "game stage before core");
    EXPECT_EQ(RegistrationLog()[1], "scene stage after core");
}

// CBase is declared after both derived classes, yet they point at the same record. CDerivedA's two
// bases are CBase and the interface IShape. IsSubclassOf follows bases through CBase to
// CReferenced, is false for a type against itself and never looks downward.
TEST(TypeRegistry, BaseDeclaredAfterItsDerivedClassesIsCompletedInPlace)
{
    CTypeInfo* base = TypeOf<CBase>();
    ASSERT_EQ(TypeOf<CDerivedA>()->GetBases().size(), 2u);
    EXPECT_EQ(TypeOf<CDerivedA>()->GetBases()[0], base);
    EXPECT_EQ(TypeOf<CDerivedB>()->GetBases()[0], base);
    EXPECT_TRUE(base->IsDeclared());
    EXPECT_EQ(Text(base->GetFullName()), "ReflectionTest::CBase");

    struct SCase
    {
        CTypeInfo* type;
        CTypeInfo* other;
        bool expected;
    } cases[] = {
        {TypeOf<CDerivedA>(), base, true},
        {TypeOf<CDerivedA>(), TypeOf<IShape>(), true},
        {TypeOf<CDerivedA>(), TypeOf<CReferenced>(), true},
        {TypeOf<CDerivedB>(), TypeOf<IShape>(), false},
        {base, base, false},
        {base, TypeOf<CDerivedA>(), false},
        {TypeOf<CDerivedA>(), TypeOf<CDerivedB>(), false},
        {TypeOf<int>(), TypeOf<int>(), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.type->IsSubclassOf(c.other), c.expected)
            << Text(c.type->GetFullName()) << " of " << Text(c.other->GetFullName());
}

// Base properties come first, then the type's own, with no merging by name: CBase gives Width and
// Visible, then CDerivedA adds its own Width, Visible and Position. CDerivedB declares none of its
// own, so only CBase's two appear.
TEST(TypeRegistry, CollectPropertiesListsTheBasesFirst)
{
    std::vector<CPropertyInfo*> properties;
    TypeOf<CDerivedA>()->CollectProperties(properties);
    std::vector<std::string> names;
    for (CPropertyInfo* property : properties)
        names.push_back(Text(property->GetName()));
    EXPECT_EQ(names, (std::vector<std::string>{"Width", "Visible", "Width", "Visible", "Position"}));
    EXPECT_EQ(properties[0]->GetOwner(), TypeOf<CBase>());
    EXPECT_EQ(properties[4]->GetValueType(), TypeOf<Geometry::CVector2>());

    properties.clear();
    TypeOf<CDerivedB>()->CollectProperties(properties);
    EXPECT_EQ(properties.size(), 2u);
}

// Every allocation is aligned for std::max_align_t, while the byte count grows by the sizes
// requested: 1+3+17+40+4+9 = 74. The object count grows by one per allocation.
TEST(TypeRegistry, ArenaAllocationsAreAlignedForAnyObject)
{
    CTypeRegistry& registry = GetTypeRegistry();
    size_t objects = registry.GetObjectCount();
    size_t bytes = registry.GetByteCount();
    for (size_t size : {1u, 3u, 17u, 40u, 4u, 9u})
    {
        void* memory = registry.Allocate(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % alignof(std::max_align_t), 0u) << size;
    }
    EXPECT_EQ(registry.GetObjectCount(), objects + 6);
    EXPECT_EQ(registry.GetByteCount(), bytes + 74);
}

// A match needs the exact case-sensitive name and the same parameter count and types; parameter
// names are ignored, since floatParameter has none but matches the setter's "value". The last
// argument extends the search to bases: CDerivedB declares no SetWidth, so only true finds CBase's
// record.
TEST(TypeRegistry, FindMethodMatchesNameAndParameterList)
{
    CParameterList floatParameter(1), twoFloats(2), intParameter(1), none;
    floatParameter[0].m_pType = TypeOf<float>();
    twoFloats[0].m_pType = twoFloats[1].m_pType = TypeOf<float>();
    intParameter[0].m_pType = TypeOf<int>();

    CTypeInfo* derivedB = TypeOf<CDerivedB>();
    CMethodInfo* setter = TypeOf<CBase>()->FindMethod("SetWidth", floatParameter, false);
    ASSERT_NE(setter, nullptr);
    EXPECT_EQ(setter->GetReturnType(), TypeOf<void>());
    EXPECT_EQ(Text(setter->GetParameters()[0].m_Name), "value");
    EXPECT_EQ(TypeOf<CBase>()->FindMethod("SetWidth", intParameter, false), nullptr);
    EXPECT_EQ(TypeOf<CBase>()->FindMethod("SetWidth", twoFloats, false), nullptr);
    EXPECT_EQ(TypeOf<CBase>()->FindMethod("setwidth", floatParameter, false), nullptr);
    EXPECT_EQ(derivedB->FindMethod("SetWidth", floatParameter, false), nullptr);
    EXPECT_EQ(derivedB->FindMethod("SetWidth", floatParameter, true), setter);
    EXPECT_EQ(derivedB->FindMethod("GetWidth", none, true)->GetReturnType(), TypeOf<float>());
}

// Declaring the property twice adds two property records but only two method records, because a
// method with a signature already declared is reused; both properties share the setter and getter,
// and the reflector's own list also stays at two.
TEST(TypeRegistry, SameSignatureDeclaredTwiceKeepsTheFirstMethodInfo)
{
    CDeclaration<SRepeated> declaration = Declare<SRepeated>("ReflectionTest::CRepeated");
    declaration.Property("Value", &SRepeated::Set, &SRepeated::Get).Property("Value", &SRepeated::Set, &SRepeated::Get);
    CTypeInfo* type = declaration.GetTypeInfo();
    ASSERT_EQ(type->GetProperties().size(), 2u);
    EXPECT_EQ(type->GetMethods().size(), 2u);
    EXPECT_EQ(type->GetProperties()[0]->GetSetter(), type->GetProperties()[1]->GetSetter());
    EXPECT_EQ(type->GetProperties()[0]->GetGetter(), type->GetProperties()[1]->GetGetter());
    EXPECT_EQ(CReflector<SRepeated>::GetDeclaredMethods().size(), 2u);

    const CMethodInfo* setter = type->GetProperties()[0]->GetSetter();
    const CMethodInfo* getter = type->GetProperties()[0]->GetGetter();
    EXPECT_TRUE(setter->HasSameSignature(*setter));
    EXPECT_FALSE(setter->HasSameSignature(*getter));
    // The const getter is marked const because SRepeated::Get is a const member function.
    EXPECT_TRUE(getter->IsConst());
    EXPECT_FALSE(setter->IsConst());
}

// Each name keeps only its last segment, and a later name for a taken value is dropped:
// "Other::C_THIRD" reuses 0, so two entries remain, keyed 0 and 5. The enum's namespace is its
// enclosing path.
TEST(TypeRegistry, EnumerationKeepsTheFirstNameOfEachValue)
{
    CTypeInfo* type = DeclareEnum<ETestFlags>("ReflectionTest::CDrawing::ETestFlags")
                          .EnumValue("ReflectionTest::CDrawing::C_FIRST", 0)
                          .EnumValue("C_SECOND", 5)
                          .EnumValue("Other::C_THIRD", 0)
                          .GetTypeInfo();
    ASSERT_NE(type->GetEnumerators(), nullptr);
    ASSERT_EQ(type->GetEnumerators()->size(), 2u);
    EXPECT_EQ(Text(type->GetEnumerators()->at(0)), "C_FIRST");
    EXPECT_EQ(Text(type->GetEnumerators()->at(5)), "C_SECOND");
    EXPECT_EQ(Text(type->GetNamespace()), "ReflectionTest::CDrawing");

    // With no arguments the instance holds zero; the comparator orders by the signed value, so -1
    // comes before 0.
    CValue zero = type->CreateInstance({});
    EXPECT_EQ(zero.GetValue<ETestFlags>(), FLAG_NONE);
    CValue minusOne(static_cast<ETestFlags>(-1));
    EXPECT_TRUE(type->GetComparator()->LessOrEqual(minusOne, zero));
    EXPECT_FALSE(type->GetComparator()->LessOrEqual(zero, minusOne));
    EXPECT_EQ(TypeOf<int>()->GetEnumerators(), nullptr);
}

// Only a lower bound on the declared records is checked, since other tests in the process may
// declare more.
TEST(TypeRegistry, TypeMapListsDeclaredTypesForTheClassDirectory)
{
    int declared = 0;
    bool sawBase = false;
    for (const auto& entry : GetTypeRegistry().GetTypes())
    {
        if (entry.second->IsDeclared())
            ++declared;
        sawBase = sawBase || entry.second == TypeOf<CBase>();
    }
    EXPECT_TRUE(sawBase);
    EXPECT_GE(declared, 3 * 17);
}

// A registry constructs records in its arena and runs each destructor once when it is destroyed.
// FindType with true returns the existing record while it is undeclared; once it is declared it
// makes a fresh undeclared record carrying the same names, which later lookups then return.
TEST(TypeRegistry, DestroyingARegistryRunsTheDestructorOfEveryRecord)
{
    struct SRecord
    {
        explicit SRecord(int* counter) : m_pCounter(counter) {}
        ~SRecord() { ++*m_pCounter; }
        int* m_pCounter;
    };
    int destroyed = 0;
    {
        // A registry of its own, apart from the process-wide one.
        CTypeRegistry registry;
        for (int i = 0; i < 3; ++i)
            registry.New<SRecord>(&destroyed);
        CTypeInfo* first = registry.FindType(typeid(SUndeclared), false);
        // CopyToArena gives the short name storage that lives as long as this registry.
        first->SetNames(CString(), registry.CopyToArena(CString("SUndeclared")));
        EXPECT_EQ(registry.FindType(typeid(SUndeclared), true), first);
        first->SetDeclared(true);
        CTypeInfo* fresh = registry.FindType(typeid(SUndeclared), true);
        EXPECT_NE(fresh, first);
        EXPECT_STREQ(fresh->GetShortName().GetString(), "SUndeclared");
        EXPECT_FALSE(fresh->IsDeclared());
        EXPECT_EQ(registry.FindType(typeid(SUndeclared), false), fresh);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 3);
    // The process-wide registry is untouched.
    EXPECT_EQ(TypeOf<CBase>(), GetTypeRegistry().FindTypeByName("ReflectionTest::CBase"));
}
