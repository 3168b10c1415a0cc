// The declared test hierarchy: creation by name with constructor scoring, properties through const
// and non-const getters, attributes along the bases, conversions along the hierarchy.

#include "tests/engine/reflection/TestHierarchy.h"
#include "tests/engine/reflection/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;
using namespace ReflectionTest;
using Engine::Geometry::CVector2;

namespace
{

// Tests the reflected test hierarchy: creation by registered name with constructor scoring, method
// calls by object form and constness, properties through their accessors, attribute lookup along
// the bases, and pointer conversions. ByName records a test failure when a name is not registered
// but still returns the null result. Adopt hands objects made by CreateInstance to a unique_ptr,
// so each test frees what the registry created. Method searches CDerivedA's methods by name, and
// Outcome turns the two refusal exceptions into enum values so that one table can list expected
// results.
CTypeInfo* ByName(const char* name)
{
    CTypeInfo* type = GetTypeRegistry().FindTypeByName(name);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

// Takes over the object a creation made.
template <class T>
std::unique_ptr<T> Adopt(const CValue& value)
{
    // GetValue<T*> extracts the raw pointer, and the unique_ptr then deletes it when the test
    // ends.
    return std::unique_ptr<T>(value.GetValue<T*>());
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Creation by name

TEST(ReflectedHierarchy, EmptyArgumentListPicksTheConstructorWithoutParameters)
{
    CValue created = ByName("ReflectionTest::CDerivedA")->CreateInstance({});
    // For a class type, CreateInstance gives a value of the pointer type, and it records CDerivedA
    // as the pointee type.
    EXPECT_EQ(created.GetType(), TypeOf<CDerivedA*>());
    EXPECT_EQ(created.GetPointeeType(), TypeOf<CDerivedA>());
    std::unique_ptr<CDerivedA> object = Adopt<CDerivedA>(created);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_pTarget, nullptr);
    // A freshly created object starts with a reference count of 0, so the unique_ptr is its only
    // owner.
    EXPECT_EQ(object->GetRefCount(), 0);
}

TEST(ReflectedHierarchy, TargetArgumentPicksThePTargetConstructor)
{
    ITarget target;
    CValueList arguments{CValue(&target)};
    std::unique_ptr<CDerivedA> a = Adopt<CDerivedA>(ByName("ReflectionTest::CDerivedA")->CreateInstance(arguments));
    EXPECT_EQ(a->m_pTarget, &target);

    // Two constructors take "pTarget" with the same exact score: the one declared first is used.
    std::unique_ptr<CDerivedB> b = Adopt<CDerivedB>(ByName("ReflectionTest::CDerivedB")->CreateInstance(arguments));
    EXPECT_EQ(b->m_pTarget, &target);
    // The flag stays false, which shows that the earlier declaration wins the tie.
    EXPECT_FALSE(b->m_bMadeBySecondConstructor);

    // Arguments beyond the parameters are not looked at.
    arguments.push_back(CValue(3.5f));
    std::unique_ptr<CDerivedB> extra = Adopt<CDerivedB>(ByName("ReflectionTest::CDerivedB")->CreateInstance(arguments));
    // The extra float has no parameter to match, so the same pTarget constructor is chosen.
    EXPECT_EQ(extra->m_pTarget, &target);
}

TEST(ReflectedHierarchy, ConvertibleArgumentScoresZeroButApplies)
{
    CDerivedA owner;
    // A CDerivedA* reaches the "pOwner" parameter (CBase *) only by conversion.
    std::unique_ptr<CDerivedB> b =
        Adopt<CDerivedB>(ByName("ReflectionTest::CDerivedB")->CreateInstance({CValue(&owner)}));
    EXPECT_EQ(b->m_pOwner, static_cast<CBase*>(&owner));
    EXPECT_EQ(b->m_pTarget, nullptr);

    // The constructors' own scores.
    const std::vector<CConstructorInfo*>& constructors = TypeOf<CDerivedB>()->GetConstructors();
    ASSERT_EQ(constructors.size(), 3u);
    // MatchScore reports through an output parameter. An exact type match scores 1, and a match
    // reached only by up-cast scores 0 but still counts as a match.
    float score = -1.0f;
    // Constructor 0 cannot take the owner pointer at all, so it does not match.
    EXPECT_FALSE(constructors[0]->MatchScore({CValue(&owner)}, score));
    EXPECT_TRUE(constructors[2]->MatchScore({CValue(&owner)}, score));
    EXPECT_EQ(score, 0.0f);
    EXPECT_TRUE(constructors[2]->MatchScore({CValue(static_cast<CBase*>(&owner))}, score));
    EXPECT_EQ(score, 1.0f);
    EXPECT_STREQ(constructors[2]->GetParameters()[0].m_Name.GetString(), "pOwner");
}

TEST(ReflectedHierarchy, CreationFailuresThrowTheIntegerOne)
{
    ITarget target;
    float number = 1.0f;
    struct SCase
    {
        const char* name;
        CValueList arguments;
    } cases[] = {
        {"ReflectionTest::CDerivedB", {}},                    // no constructor without parameters
        {"ReflectionTest::CDerivedB", {CValue(&number)}},     // a float * converts to nothing
        {"ReflectionTest::CDerivedA", {CValue(1)}},           // an int is no target
        {"ReflectionTest::CBase", {}},                        // abstract, although it has a constructor
        {"Engine::CReferenced", {}},                          // abstract, no constructor
        {"ReflectionTest::IShape", {}},                       // declared by name only
    };
    // Every failure here throws the integer 1: no constructor matches, the arguments do not
    // convert, the type is abstract, or it is declared by name only.
    for (const SCase& c : cases)
        EXPECT_EQ(ThrownInteger([&] { ByName(c.name)->CreateInstance(c.arguments); }), 1) << c.name;
    (void)target;
}

TEST(ReflectedHierarchy, CreateInstanceAsChecksTheTypeAndAdjustsThePointer)
{
    // CreateInstanceAs checks that the created type converts to the requested one and returns a
    // pointer of that type, so a CDerivedA comes back as a CBase pointer.
    std::unique_ptr<CBase> base(CreateInstanceAs<CBase>(TypeOf<CDerivedA>(), {}));
    EXPECT_NE(dynamic_cast<CDerivedA*>(base.get()), nullptr);
    // IShape is not the first base of CDerivedA: the registered up-cast finds its address.
    IShape* shape = TypeOf<CDerivedA>()->CreateObject<IShape>({});
    // The interface pointer is cast back to the full object, so the owner holds the address the
    // creation made rather than the shifted IShape address.
    std::unique_ptr<CDerivedA> owner(static_cast<CDerivedA*>(shape));
    EXPECT_EQ(shape->m_nSides, 4);
    // CDerivedB does not convert to CDerivedA, and int is not a class, so both requests throw the
    // integer 1.
    EXPECT_EQ(ThrownInteger([] { CreateInstanceAs<CDerivedA>(TypeOf<CDerivedB>(), {}); }), 1);
    EXPECT_EQ(ThrownInteger([] { CreateInstanceAs<CBase>(TypeOf<int>(), {}); }), 1);
}

// -------------------------------------------------------------------------------------------------
// Properties

namespace
{

// Names the result of one call, so the table below can list an expectation for each case.
enum EOutcome
{
    CALLED,
    CONST_IS_CONST,
    INVALID_FUNCTION,
};

// Only CConstIsConstException and CInvalidFunctionPointerException are translated. Any other
// exception escapes and fails the test.
EOutcome Outcome(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const CConstIsConstException&)
    {
        return CONST_IS_CONST;
    }
    catch (const CInvalidFunctionPointerException&)
    {
        return INVALID_FUNCTION;
    }
    return CALLED;
}

CMethodInfo* Method(const char* name)
{
    // A linear search by name over CDerivedA's methods. When no name matches, the function records
    // a failure and returns nullptr.
    for (CMethodInfo* method : TypeOf<CDerivedA>()->GetMethods())
    {
        if (method->GetName().EqualsText(name))
            return method;
    }
    ADD_FAILURE() << name;
    return nullptr;
}

} // namespace

TEST(ReflectedHierarchy, MethodInvocationByObjectFormAndConstness)
{
    CDerivedA object;
    object.SetWidth(2.0f);
    CValue pointer(&object);
    CValue constPointer(static_cast<const CDerivedA*>(&object));
    // CValue(object) holds its own copy, which is why the final checks see the copy and the
    // original change separately.
    CValue held(object);
    enum EForm
    {
        POINTER,
        CONST_POINTER,
        HELD,
    };
    // The array is indexed by EForm, so its order must stay POINTER, CONST_POINTER, HELD.
    const CValue* objects[] = {&pointer, &constPointer, &held};

    struct SCase
    {
        const char* method;
        EForm form;
        bool readOnly;
        EOutcome expected;
    } cases[] = {
        // GetWidth is bound as a const member function.
        {"GetWidth", POINTER, false, CALLED},
        {"GetWidth", POINTER, true, CALLED},
        {"GetWidth", CONST_POINTER, false, CALLED},
        {"GetWidth", CONST_POINTER, true, CALLED},
        {"GetWidth", HELD, false, CALLED},
        {"GetWidth", HELD, true, CALLED},
        // GetVisible is bound as a non-const member function.
        {"GetVisible", POINTER, false, CALLED},
        {"GetVisible", POINTER, true, CALLED},
        {"GetVisible", CONST_POINTER, false, CONST_IS_CONST},
        {"GetVisible", CONST_POINTER, true, CONST_IS_CONST},
        {"GetVisible", HELD, false, CALLED},
        {"GetVisible", HELD, true, CONST_IS_CONST},
        // Setters are non-const.
        {"SetWidth", POINTER, false, CALLED},
        {"SetWidth", POINTER, true, CALLED},
        {"SetWidth", CONST_POINTER, false, CONST_IS_CONST},
        {"SetWidth", CONST_POINTER, true, CONST_IS_CONST},
        {"SetWidth", HELD, false, CALLED},
        {"SetWidth", HELD, true, CONST_IS_CONST},
    };
    // Const-bound methods run on every form. Non-const ones are refused on a const pointer by both
    // calls, and on a held copy only by InvokeConst.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " form " + std::to_string(c.form) + (c.readOnly ? " InvokeConst" : " Invoke"));
        CMethodInfo* method = Method(c.method);
        CValueList arguments;
        // Setters are recognised by a leading 'S' and get one float argument, 5.0f.
        if (c.method[0] == 'S')
            arguments.push_back(CValue(5.0f));
        CValue result;
        EOutcome outcome = Outcome([&] {
            if (c.readOnly)
                method->InvokeConst(result, *objects[c.form], arguments);
            else
                method->Invoke(result, *objects[c.form], arguments);
        });
        EXPECT_EQ(outcome, c.expected);
        if (outcome == CALLED)
        {
            // A setter leaves the result empty, while a getter fills it.
            EXPECT_EQ(result.IsEmpty(), c.method[0] == 'S');
        }
    }
    // Setting through the pointer changed the object; setting the held copy changed only the copy.
    EXPECT_EQ(object.GetWidth(), 5.0f);
    EXPECT_EQ(held.GetValue<const CDerivedA&>().GetWidth(), 5.0f);
    object.SetWidth(7.0f);
    EXPECT_EQ(held.GetValue<const CDerivedA&>().GetWidth(), 5.0f);
}

TEST(ReflectedHierarchy, MethodWithoutBoundFunctionsAndUnprovidedFormsRefuse)
{
    CDerivedA object;
    CValue pointer(&object);
    CValue result;
    // A method info built with a null function pointer reports itself as non-const, and both
    // invoke forms refuse it.
    CMethodInfo0<CDerivedA, float> unbound(CString("GetNothing"), CParameterList(),
                                            static_cast<CMethodInfo0<CDerivedA, float>::Function>(nullptr));
    EXPECT_FALSE(unbound.IsConst());
    EXPECT_THROW(unbound.Invoke(result, pointer, {}), CInvalidFunctionPointerException);
    EXPECT_THROW(unbound.InvokeConst(result, pointer, {}), CInvalidFunctionPointerException);
    // A member method has no static form, so InvokeStatic throws CInvokeNotImplementedException
    // rather than running without an object.
    EXPECT_THROW(Method("GetWidth")->InvokeStatic(result, {}), CInvokeNotImplementedException);
    EXPECT_FALSE(Method("GetWidth")->IsStatic());
    // No object to run on, and no argument for a setter.
    EXPECT_THROW(Method("GetWidth")->Invoke(result, CValue(static_cast<CDerivedA*>(nullptr)), {}), CEmptyValueException);
    EXPECT_THROW(Method("SetWidth")->Invoke(result, pointer, {}), CEmptyValueException);
    EXPECT_THROW(Method("GetWidth")->Invoke(result, CValue(), {}), CEmptyValueException);
}

TEST(ReflectedHierarchy, PropertiesReadAndWriteThroughTheirAccessors)
{
    CDerivedA object;
    CValue self(&object);
    CTypeInfo* type = TypeOf<CDerivedA>();

    // SetValue and GetValue go through the property's setter and getter, and a CVector2 travels
    // inside the CValue.
    type->FindProperty("Position")->SetValue(self, CValue(CVector2(1.5f, -2.0f)));
    EXPECT_EQ(object.m_Position.x, 1.5f);
    CVector2 position = type->FindProperty("Position")->GetValue(self).GetValue<CVector2>();
    EXPECT_EQ(position.y, -2.0f);

    type->FindProperty("Visible")->SetValue(self, CValue(false));
    EXPECT_FALSE(object.m_bVisible);
    EXPECT_EQ(type->FindProperty("Visible")->GetValue(self).GetValue<bool>(), false);

    // A base's property works on a derived object through the registered up-cast.
    CPropertyInfo* baseWidth = TypeOf<CBase>()->FindProperty("Width");
    // The base's property is applied to a CDerivedA pointer by up-casting the object first.
    baseWidth->SetValue(self, CValue(0.25f));
    EXPECT_EQ(object.GetWidth(), 0.25f);
    EXPECT_EQ(baseWidth->GetValue(self).GetValue<float>(), 0.25f);

    // No conversion between number types: an int is refused as a float.
    EXPECT_EQ(ThrownInteger([&] { baseWidth->SetValue(self, CValue(1)); }), 1);
    // Read-only access to a non-const getter.
    EXPECT_THROW(type->FindProperty("Visible")->GetValue(CValue(static_cast<const CDerivedA*>(&object))),
                 CConstIsConstException);
    // A held copy counts as read-only for property reads, so the non-const Visible getter is
    // refused. The const Width getter below still works on the same copy.
    EXPECT_THROW(type->FindProperty("Visible")->GetValue(CValue(object)), CConstIsConstException);
    EXPECT_EQ(type->FindProperty("Width")->GetValue(CValue(object)).GetValue<float>(), 0.25f);
}

// -------------------------------------------------------------------------------------------------
// Attributes

TEST(ReflectedHierarchy, AttributesAreFoundOnTheTypeThenAlongItsBases)
{
    struct SCase
    {
        CTypeInfo* type;
        // The style field holds 0 when the type has no style attribute.
        unsigned style; // 0: none
    } styles[] = {
        {TypeOf<CBase>(), 1},
        {TypeOf<CDerivedA>(), 2},
        // CDerivedB has only a subclass of the style attribute: the search goes on to the base.
        {TypeOf<CDerivedB>(), 1},
        {TypeOf<IShape>(), 0},
        {TypeOf<int>(), 0},
    };
    for (const SCase& c : styles)
    {
        CStyleAttribute* style = c.type->GetCustomAttribute<CStyleAttribute>();
        // A missing attribute comes back as null and is counted as style 0.
        EXPECT_EQ(style ? style->m_nStyle : 0u, c.style) << c.type->GetFullName().GetString();
    }
    ASSERT_NE(TypeOf<CDerivedB>()->GetCustomAttribute<CSpecialStyleAttribute>(), nullptr);
    // Asking for the subclass itself finds the attribute directly on CDerivedB.
    EXPECT_EQ(TypeOf<CDerivedB>()->GetCustomAttribute<CSpecialStyleAttribute>()->m_nStyle, 3u);
    // The first base's chain is searched before the second base.
    EXPECT_EQ(TypeOf<CDerivedA>()->GetCustomAttribute<CMarkAttribute>()->m_Mark, "base");
    // IShape carries its own mark, which the first-base search from CDerivedA never reaches.
    EXPECT_EQ(TypeOf<IShape>()->GetCustomAttribute<CMarkAttribute>()->m_Mark, "shape");
}

TEST(ReflectedHierarchy, MemberAttributesAreInheritedFromTheMatchingBaseMembers)
{
    CPropertyInfo* width = nullptr;
    // The property is searched in CDerivedA's own list, so its attribute can only come from the
    // matching base member.
    for (CPropertyInfo* property : TypeOf<CDerivedA>()->GetProperties())
    {
        if (property->GetName().EqualsText("Width"))
            width = property;
    }
    ASSERT_NE(width, nullptr);
    ASSERT_NE(width->GetCustomAttribute<CMarkAttribute>(), nullptr);
    EXPECT_EQ(width->GetCustomAttribute<CMarkAttribute>()->m_Mark, "width");
    EXPECT_EQ(Method("GetWidth")->GetCustomAttribute<CMarkAttribute>()->m_Mark, "getter");
    // SetWidth and Position have no mark on either level, so nothing is inherited for them.
    EXPECT_EQ(Method("SetWidth")->GetCustomAttribute<CMarkAttribute>(), nullptr);
    EXPECT_EQ(TypeOf<CDerivedA>()->FindProperty("Position")->GetCustomAttribute<CMarkAttribute>(), nullptr);
    // The default constructor inherits from the base's constructor with the same (empty) list.
    CConstructorInfo* defaultConstructor = TypeOf<CDerivedA>()->GetConstructors()[0];
    ASSERT_NE(defaultConstructor->GetCustomAttribute<CMarkAttribute>(), nullptr);
    EXPECT_EQ(defaultConstructor->GetCustomAttribute<CMarkAttribute>()->m_Mark, "base constructor");
    EXPECT_EQ(TypeOf<CDerivedA>()->GetConstructors()[1]->GetCustomAttribute<CMarkAttribute>(), nullptr);
}

// -------------------------------------------------------------------------------------------------
// Conversions

TEST(ReflectedHierarchy, UpCastsKeepTheObjectAndAdjustTheAddress)
{
    CDerivedA object;
    CValue value(&object);

    // The address changes to the CBase part, but the pointee type stays CDerivedA because the
    // value keeps the object's run-time class.
    CValue asBase = value.ConvertTo(TypeOf<CBase*>());
    EXPECT_EQ(asBase.GetType(), TypeOf<CBase*>());
    EXPECT_EQ(asBase.GetValue<CBase*>(), static_cast<CBase*>(&object));
    EXPECT_EQ(asBase.GetPointeeType(), TypeOf<CDerivedA>());

    // Two up-casts: CDerivedA * to CBase * to CReferenced *.
    EXPECT_EQ(value.GetValue<CReferenced*>(), static_cast<CReferenced*>(&object));
    EXPECT_EQ(value.GetValue<const CBase*>(), static_cast<const CBase*>(&object));
    // The interface part lies elsewhere in the object.
    IShape* shape = value.GetValue<IShape*>();
    EXPECT_EQ(shape, static_cast<IShape*>(&object));
    EXPECT_NE(static_cast<void*>(shape), static_cast<void*>(&object));
    EXPECT_EQ(CValue(shape).GetPointeeType(), TypeOf<IShape>());
}

TEST(ReflectedHierarchy, DownCastsTestTheRunTimeClass)
{
    CDerivedA a(nullptr);
    CDerivedB b(static_cast<ITarget*>(nullptr));
    CValue baseOfA(static_cast<CBase*>(&a));
    CValue countedOfB(static_cast<CReferenced*>(&b));

    // Down-casts check the run-time class, so a CBase pointer to a CDerivedA object converts back
    // to it, with or without const.
    EXPECT_EQ(baseOfA.GetValue<CDerivedA*>(), &a);
    EXPECT_EQ(baseOfA.GetValue<const CDerivedA*>(), &a);
    EXPECT_EQ(countedOfB.GetValue<CDerivedB*>(), &b);

    // The wrong class gives a value holding a null pointer, not a failure.
    struct SCase
    {
        const CValue* value;
        CTypeInfo* target;
    } failing[] = {
        {&baseOfA, TypeOf<CDerivedB*>()},
        {&countedOfB, TypeOf<CDerivedA*>()},
        {&countedOfB, TypeOf<const CDerivedA*>()},
    };
    for (const SCase& c : failing)
    {
        // A wrong class gives a value of the target type holding a null pointer and no pointee
        // type, not an exception.
        CValue converted = c.value->ConvertTo(c.target);
        EXPECT_EQ(converted.GetType(), c.target);
        EXPECT_TRUE(converted.GetBox()->IsNull());
        EXPECT_EQ(converted.GetPointeeType(), nullptr);
    }
}

TEST(ReflectedHierarchy, ConstIsNeverRemovedAndInterfacesAreNotDownCast)
{
    CDerivedA object;
    CValue constValue(static_cast<const CDerivedA*>(&object));
    // TryConvertTo signals failure with an empty value of type void. ConvertTo and GetValue throw
    // the integer 1 for the same request.
    EXPECT_TRUE(constValue.TryConvertTo(TypeOf<CDerivedA*>()).IsEmpty());
    EXPECT_EQ(constValue.TryConvertTo(TypeOf<CDerivedA*>()).GetType(), TypeOf<void>());
    EXPECT_TRUE(constValue.TryConvertTo(TypeOf<CBase*>()).IsEmpty());
    EXPECT_EQ(ThrownInteger([&] { constValue.ConvertTo(TypeOf<CBase*>()); }), 1);
    EXPECT_EQ(ThrownInteger([&] { constValue.GetValue<CDerivedA*>(); }), 1);
    // Adding or keeping const is allowed, so converting to a const base pointer succeeds.
    EXPECT_EQ(constValue.GetValue<const CBase*>(), static_cast<const CBase*>(&object));

    CValue shape(static_cast<IShape*>(&object));
    // An interface pointer is not down-cast, even when the object really is a CDerivedA.
    EXPECT_TRUE(shape.TryConvertTo(TypeOf<CDerivedA*>()).IsEmpty());
    // No edge leads to or from void *.
    EXPECT_TRUE(CValue(&object).TryConvertTo(TypeOf<void*>()).IsEmpty());
    // The void pointer table holds the declared classes' entries but is not searched.
    EXPECT_TRUE(CValue(static_cast<void*>(&object)).TryConvertTo(TypeOf<CDerivedA*>()).IsEmpty());
    // The table is keyed by the void pointer type and has an entry for each declared class
    // pointer, yet the TryConvertTo calls above ignore it.
    const auto& voidTable = GetTypeRegistry().GetVoidPointerConversions();
    ASSERT_EQ(voidTable.count(TypeOf<void*>()), 1u);
    EXPECT_EQ(voidTable.at(TypeOf<void*>()).count(TypeOf<CDerivedA*>()), 1u);
}
