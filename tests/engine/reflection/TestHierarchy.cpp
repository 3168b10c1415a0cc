/*
 * Runs the test program's single registration pass from a global gtest environment before any
 * test, and declares the test hierarchy from the game-classes stage. Each stage function logs
 * whether int is already declared, which tells whether it ran before or after the core types;
 * RegistryTests reads that log. Derived classes are declared before CBase, so CBase's record,
 * already listed as their base, must be completed in place. CDerivedB also gets a second
 * constructor with the same parameter list, built by a creator that marks the objects it makes.
 */
#include "tests/engine/reflection/TestHierarchy.h"

#include <gtest/gtest.h>

using namespace Engine::Reflection;

namespace ReflectionTest
{

namespace
{

// The creator of CDerivedB's second "pTarget" constructor, which marks what it makes.
struct CMarkingCreator
{
    // A template over the argument type; it builds through CDerivedB's ITarget* constructor.
    template <class A>
    static void Create(CValue& result, const CValue& argument)
    {
        CDerivedB* object = new CDerivedB(argument.GetValue<A>());
        object->m_bMadeBySecondConstructor = true;
        result = CValue(object);
    }
};

void RegisterGameStage()
{
    RegistrationLog().push_back(TypeOf<int>()->IsDeclared() ? "game stage after core" : "game stage before core");
    RegisterTestHierarchy();
}

void RegisterSceneStage()
{
    RegistrationLog().push_back(TypeOf<int>()->IsDeclared() ? "scene stage after core" : "scene stage before core");
}

class CRegistrationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The stages run in their fixed order, not the order added: the test expects game before
        // scene.
        RegisterAll(CRegistrationList()
                        .Add(REGISTRATION_SCENE, &RegisterSceneStage)
                        .Add(REGISTRATION_GAME_CLASSES, &RegisterGameStage));
    }
};

// The test program's one registration pass, before any test runs.
::testing::Environment* const g_pEnvironment = ::testing::AddGlobalTestEnvironment(new CRegistrationEnvironment());

} // namespace

// A function-local static, so it exists before the environment's SetUp appends to it.
std::vector<std::string>& RegistrationLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

void RegisterTestHierarchy()
{
    Declare<CDerivedA>("ReflectionTest::CDerivedA", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<CStyleAttribute>(2u)
        .Base<CBase>()
        .Interface<IShape>()
        .DefaultConstructor()
        .Constructor<ITarget*>("pTarget")
        .Property("Width", &CDerivedA::SetWidth, &CDerivedA::GetWidth)
        .Property("Visible", &CDerivedA::SetVisible, &CDerivedA::GetVisible)
        .Property("Position", &CDerivedA::SetPosition, &CDerivedA::GetPosition);

    CDeclaration<CDerivedB> derivedB = Declare<CDerivedB>("ReflectionTest::CDerivedB", REFLECT_REF_PTR);
    derivedB.Attribute<CSpecialStyleAttribute>(3u).Base<CBase>().Constructor<ITarget*>("pTarget");
    CParameterList second(1);
    second[0].m_Name = "pTarget";
    second[0].m_pType = TypeOf<ITarget*>();
    // Added through CReflector, so CDerivedB ends with two constructors sharing the signature
    // pTarget of ITarget*.
    CReflector<CDerivedB>::AddConstructor(
        GetTypeRegistry().New<CConstructorInfo1<CDerivedB, CMarkingCreator, ITarget*>>(TypeOf<CDerivedB>(), second));
    derivedB.Constructor<CBase*>("pOwner");

    Declare<IShape>("ReflectionTest::IShape").Attribute<CMarkAttribute>("shape");

    // The base comes last: its type info, already listed as the derived classes' base, is completed
    // in place. It is abstract although it has a constructor.
    CDeclaration<CBase> base = Declare<CBase>("ReflectionTest::CBase", REFLECT_REF_PTR | REFLECT_ABSTRACT);
    base.Attribute<CStyleAttribute>(1u)
        .Attribute<CMarkAttribute>("base")
        .Base<Engine::CReferenced>()
        .DefaultConstructor()
        .Property("Width", &CBase::SetWidth, &CBase::GetWidth)
        .PropertyAttribute<CMarkAttribute>("width")
        .Property("Visible", &CBase::SetVisible, &CBase::GetVisible);
    // Index 0 is the default constructor, the only one declared for CBase.
    base.GetTypeInfo()->GetConstructors()[0]->AddAttribute(GetTypeRegistry().New<CMarkAttribute>("base constructor"));
    CParameterList none;
    // An empty parameter list finds the getter that the Width property declared.
    base.GetTypeInfo()->FindMethod("GetWidth", none, false)->AddAttribute(GetTypeRegistry().New<CMarkAttribute>("getter"));
}

} // namespace ReflectionTest
