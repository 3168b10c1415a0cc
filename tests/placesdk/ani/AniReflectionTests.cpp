// The wrappers' reflection: the registry's view of every class against one table, creation by
// class name, method invocation by object form and const-ness, the pointer types with their
// names, conversions, comparator and value boxes.
#include "AniTestSupport.h"

#include "engine/reflection/Comparator.h"
#include "engine/reflection/Exceptions.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "placesdk/ani/AniMeshModifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AniTest
{
namespace
{

using Engine::Reflection::CMethodInfo;
using Engine::Reflection::CTypeInfo;
using Engine::Reflection::CValue;
using Engine::Reflection::CValueList;
using Engine::Reflection::TypeOf;
using namespace PlaceSDK;

CTypeInfo* ByName(const char* name)
{
    // Looks a type up by the name it was registered under. The null result for unregistered names
    // is what the pointer-name checks further down rely on.
    return Engine::Reflection::GetTypeRegistry().FindTypeByName(name);
}

// A property as the registry shows it: "Name:Type" with "const" after a const getter.
std::string Describe(const Engine::Reflection::CPropertyInfo& property)
{
    // Builds the "Name:Type" text, then checks the accessor naming rule. The setter is "Set" plus
    // the name, non-const, with its first parameter called "value"; the getter is "Get" plus the
    // name.
    std::string text = property.GetName().GetString() + std::string(":") + property.GetValueType()->GetFullName().GetString();
    EXPECT_STREQ(property.GetSetter()->GetName().GetString(), ("Set" + std::string(property.GetName().GetString())).c_str());
    EXPECT_STREQ(property.GetGetter()->GetName().GetString(), ("Get" + std::string(property.GetName().GetString())).c_str());
    EXPECT_FALSE(property.GetSetter()->IsConst());
    EXPECT_STREQ(property.GetSetter()->GetParameters().at(0).m_Name.GetString(), "value");
    // Only the getter's const-ness appears in the text, because setters are checked above to be
    // always non-const.
    return text + (property.GetGetter()->IsConst() ? " const" : "");
}

TEST(AniReflection, RegistryHoldsEveryClassAsDeclared)
{
    struct SClass
    {
        const char* m_Name;
        const char* m_Base;
        bool m_bConstructor;
        std::vector<std::string> m_Properties;
    };
    const std::vector<std::string> none;
    // Expected view of each class: short name, single base by full name, whether it has one
    // constructor, and its own properties in order. The getters on CAniPlaceBaseObject and the
    // camera's FOV are const; the other classes' getters are not, which the invocation test below
    // depends on.
    const SClass classes[] = {
        {"CAniMeshBaseModifier", "Engine::Scene::CAnimatable", false, none},
        {"CAniMeshMorphModifierTarget", "CAniMeshBaseModifier", true, {"Weight:float"}},
        {"CAniMeshSplineNoiseModifier", "CAniMeshBaseModifier", true, none},
        {"CAniMeshMorphModifier", "CAniMeshBaseModifier", true, none},
        {"CAniMeshEditableMeshModifier", "CAniMeshBaseModifier", true, none},
        {"CAniMeshHotelFlagModifier", "CAniMeshBaseModifier", true, none},
        {"CAniMeshModifierList", "Engine::Scene::CAnimatable", false, none},
        {"CAniPlaceBaseObject", "Engine::Scene::CAnimatable", false,
         {"Angle:float const", "Position:Engine::Geometry::CVector2 const", "Position3D:Engine::Geometry::CVector3 const",
          "Rotation3D:Engine::Geometry::CAXYZ const", "Zoom:Engine::Geometry::CVector2 const",
          "Zoom3D:Engine::Geometry::CVector3 const", "Size:Engine::Geometry::CVector2 const",
          "Color:Engine::Geometry::CVector4 const", "Hide:bool const"}},
        {"CAniPlaceObject", "CAniPlaceBaseObject", true, none},
        {"CAniGroupObject", "CAniPlaceBaseObject", true, none},
        {"CAniSplineObject", "CAniPlaceBaseObject", true, none},
        {"CAniPointObject", "CAniPlaceBaseObject", true, none},
        {"CAniMeshObject", "CAniPlaceBaseObject", true, {"Opacity:float"}},
        {"CAniCameraObject", "CAniPlaceBaseObject", true, {"FOV:float const"}},
        {"CAniMeshSplineHighlightModifier", "CAniMeshBaseModifier", true, {"Length:float", "Offset:float"}},
        {"CAniMeshSplineRayModifier", "CAniMeshBaseModifier", true, {"Length:float", "Offset:float", "Width:float"}},
        {"CAniSpriteObject", "CAniPlaceBaseObject", true,
         {"Frame:float", "SpriteOffset:Engine::Geometry::CVector2", "SpriteTile:Engine::Geometry::CVector2", "Opacity:float",
          "FlipX:bool", "FlipY:bool"}},
        {"CAniZeltObject", "CAniPlaceBaseObject", true,
         {"Time:float", "IsEmitting:bool", "TintColor:Engine::Geometry::CVector4", "Opacity:float", "EmitterShapeOffset:float",
          "NumMultipleEmitters:float"}},
    };
    for (const SClass& c : classes)
    {
        SCOPED_TRACE(c.m_Name);
        CTypeInfo* type = ByName(c.m_Name);
        ASSERT_NE(type, nullptr);
        // Each wrapper is registered in the global namespace, so short and full names agree.
        EXPECT_STREQ(type->GetNamespace().GetString(), "");
        EXPECT_STREQ(type->GetShortName().GetString(), c.m_Name);
        EXPECT_FALSE(type->IsAbstract());
        EXPECT_TRUE(type->HasRefPtrForm());
        // Exactly one base each, which makes the down-casts through registered bases below a
        // single chain.
        ASSERT_EQ(type->GetBases().size(), 1u);
        EXPECT_STREQ(type->GetBases()[0]->GetFullName().GetString(), c.m_Base);
        // Concrete wrappers have exactly one constructor, taking an IAnimatableTarget* named
        // pTarget. The two bases marked false have none, so creation by name must fail for them.
        ASSERT_EQ(type->GetConstructors().size(), c.m_bConstructor ? 1u : 0u);
        if (c.m_bConstructor)
        {
            const Engine::Reflection::CParameterList& parameters = type->GetConstructors()[0]->GetParameters();
            ASSERT_EQ(parameters.size(), 1u);
            EXPECT_STREQ(parameters[0].m_Name.GetString(), "pTarget");
            EXPECT_EQ(parameters[0].m_pType, TypeOf<Engine::Scene::IAnimatableTarget*>());
        }
        std::vector<std::string> properties;
        for (const auto* property : type->GetProperties())
            properties.push_back(Describe(*property));
        EXPECT_EQ(properties, c.m_Properties);
        // Two methods per property means the registry holds only the property accessors, with no
        // further methods.
        EXPECT_EQ(type->GetMethods().size(), 2 * c.m_Properties.size());
    }
    // A mesh wrapper's bindings: the common properties first, then its own.
    ref_ptr<CAnimatable> mesh(new CAniMeshObject(nullptr));
    // Bindings list inherited properties first, in the base table's order, then the class's own
    // Opacity.
    std::vector<std::string> bindings;
    for (int i = 0; i < mesh->GetBindingCount(); ++i)
        bindings.push_back(mesh->GetSubAnimName(i).GetString());
    EXPECT_EQ(bindings, (std::vector<std::string>{"Angle", "Position", "Position3D", "Rotation3D", "Zoom", "Zoom3D", "Size",
                                                  "Color", "Hide", "Opacity"}));
    Release(mesh);
}

TEST(AniReflection, CreationByClassName)
{
    SLayout layout;
    auto* sprite = layout.Add<CPlaceSpriteObject>(KIND_SPRITE);
    // The argument is boxed as IAnimatableTarget*, the constructor's declared parameter type.
    CValueList arguments{CValue(static_cast<Engine::Scene::IAnimatableTarget*>(sprite))};
    ref_ptr<CAnimatable> bound(ByName("CAniSpriteObject")->CreateObject<CAnimatable>(arguments));
    ASSERT_NE(dynamic_cast<CAniSpriteObject*>(bound.Get()), nullptr);
    EXPECT_EQ(static_cast<CAniSpriteObject*>(bound.Get())->GetSpriteObject(), sprite);
    // Creating a bound wrapper attaches it to its target: the sprite's animatable is now this
    // wrapper, and the target's reference is one of the two counted next.
    EXPECT_EQ(sprite->GetAnimatable(), bound);
    // The target and this test.
    EXPECT_EQ(bound->GetRefCount(), 2);

    CValueList none{CValue(static_cast<Engine::Scene::IAnimatableTarget*>(nullptr))};
    ref_ptr<CAnimatable> unbound(ByName("CAniSpriteObject")->CreateObject<CAnimatable>(none));
    EXPECT_EQ(static_cast<CAniSpriteObject*>(unbound.Get())->GetTarget(), nullptr);
    // A null target takes no reference, so the test's ref_ptr is the only owner.
    EXPECT_EQ(unbound->GetRefCount(), 1);

    // The bases are not made by name, and a float is no target: the integer 1, nothing made.
    for (const char* name : {"CAniPlaceBaseObject", "CAniMeshModifierList", "CAniMeshBaseModifier"})
    {
        SCOPED_TRACE(name);
        int thrown = 0;
        try
        {
            // Fails with the integer 1, which the catch below records. The result is never used.
            CValue result = ByName(name)->CreateInstance(arguments);
        }
        catch (int value)
        {
            thrown = value;
        }
        EXPECT_EQ(thrown, 1);
    }
    // Given a float, neither creation by name nor the constructor itself makes an object.
    for (bool direct : {false, true})
    {
        SCOPED_TRACE(direct ? "constructor" : "by name");
        int thrown = 0;
        try
        {
            CValue result;
            if (direct)
                ByName("CAniSpriteObject")->GetConstructors()[0]->Invoke(result, CValueList{CValue(1.5f)});
            else
                result = ByName("CAniSpriteObject")->CreateInstance(CValueList{CValue(1.5f)});
        }
        catch (int value)
        {
            thrown = value;
        }
        EXPECT_EQ(thrown, 1);
    }
    // The failed attempts left the sprite bound to the wrapper created first.
    EXPECT_EQ(sprite->GetAnimatable(), bound);
}

// A value that holds the wrapper itself (by reference: wrappers are not copied).
template <class T>
class CHeldBox final : public CValue::CInstanceBoxBase
{
public:
    // The box presents the wrapper as an object of type T rather than as a pointer. Clone points
    // at the same wrapper, so every copy of the CValue refers to one object.
    explicit CHeldBox(T& object) : m_pObject(&object)
    {
        m_pReferenceView = new CValue::CInstance<T&>(object);
        m_pConstReferenceView = new CValue::CInstance<const T&>(object);
    }
    CInstanceBoxBase* Clone() const override { return new CHeldBox(*m_pObject); }
    CTypeInfo* GetType() const override { return TypeOf<T>(); }
    bool IsNull() const override { return false; }

private:
    T* m_pObject;
};

enum EOutcome
{
    // No exception was thrown.
    CALLED,
    // The reflection's refusal to run a non-const method on a const object.
    CONST_IS_CONST,
    // Any other exception, including the integer throws from failed conversions.
    OTHER,
};

template <class CALL>
EOutcome Outcome(CALL&& call)
{
    try
    {
        call();
        return CALLED;
    }
    catch (const Engine::Reflection::CConstIsConstException&)
    {
        return CONST_IS_CONST;
    }
    catch (...)
    {
        return OTHER;
    }
}

CMethodInfo* Method(const char* className, const char* name)
{
    // Searches the methods registered on that class. An unknown name fails the test and returns
    // null.
    for (CMethodInfo* method : ByName(className)->GetMethods())
        if (method->GetName().EqualsText(name))
            return method;
    ADD_FAILURE() << name;
    return nullptr;
}

TEST(AniReflection, InvocationByObjectFormAndConstness)
{
    SLayout layout;
    CPlaceSpriteObject* sprite = layout.Sprite(10);
    sprite->CreateAnimatable();
    auto* wrapper = static_cast<CAniSpriteObject*>(sprite->GetAnimatable().Get());
    // The same wrapper in three forms: writable pointer, const pointer, and held object boxed as a
    // sprite or as its base class.
    const CValue pointer(wrapper);
    const CValue constPointer(static_cast<const CAniSpriteObject*>(wrapper));
    // A held object is taken only as the method's own class, which no conversion reaches.
    const CValue held = CValue::FromBox(new CHeldBox<CAniSpriteObject>(*wrapper));
    const CValue heldBase = CValue::FromBox(new CHeldBox<CAniPlaceBaseObject>(*wrapper));
    const char* formNames[] = {"const pointer", "pointer", "held"};

    struct SCase
    {
        const char* m_Class;
        const char* m_Method;
        // Outcomes by form (const pointer, pointer, held) for Invoke, then for InvokeConst.
        EOutcome m_Invoke[3];
        EOutcome m_InvokeConst[3];
    };
    // GetAngle is a const getter, so it runs in every form under both calls. The non-const methods
    // are refused through a const pointer under both calls, and through a held object only under
    // InvokeConst. A pointer's const-ness comes from its type; a held object is treated as const
    // only when InvokeConst is used.
    const SCase cases[] = {
        {"CAniPlaceBaseObject", "GetAngle", {CALLED, CALLED, CALLED}, {CALLED, CALLED, CALLED}},
        {"CAniSpriteObject", "GetFrame", {CONST_IS_CONST, CALLED, CALLED}, {CONST_IS_CONST, CALLED, CONST_IS_CONST}},
        {"CAniSpriteObject", "SetFrame", {CONST_IS_CONST, CALLED, CALLED}, {CONST_IS_CONST, CALLED, CONST_IS_CONST}},
        {"CAniPlaceBaseObject", "SetAngle", {CONST_IS_CONST, CALLED, CALLED}, {CONST_IS_CONST, CALLED, CONST_IS_CONST}},
    };
    for (const SCase& c : cases)
    {
        for (int form = 0; form < 3; ++form)
        {
            for (bool readOnly : {false, true})
            {
                SCOPED_TRACE(std::string(c.m_Method) + ", " + formNames[form] + (readOnly ? ", InvokeConst" : ", Invoke"));
                CMethodInfo* method = Method(c.m_Class, c.m_Method);
                const bool base = std::string(c.m_Class) == "CAniPlaceBaseObject";
                // Sprite methods get the box typed as the sprite and base methods get the
                // base-typed box, because a held object matches only the method's own class.
                const CValue* objects[] = {&constPointer, &pointer, base ? &heldBase : &held};
                const bool setter = c.m_Method[0] == 'S';
                // Resets frame and angle so that changed reflects only this call.
                sprite->SetFrame(0);
                sprite->GetRect().m_fAngle = 0.0f;
                CValue result;
                CValueList arguments;
                if (setter)
                    arguments.push_back(CValue(50.0f));
                const EOutcome outcome = Outcome([&] {
                    if (readOnly)
                        method->InvokeConst(result, *objects[form], arguments);
                    else
                        method->Invoke(result, *objects[form], arguments);
                });
                EXPECT_EQ(outcome, readOnly ? c.m_InvokeConst[form] : c.m_Invoke[form]);
                // A call changes the object (setters) or answers a float (getters); a refusal
                // leaves the object as it was.
                const bool changed = sprite->GetFrame() == 5 || sprite->GetRect().m_fAngle != 0.0f;
                EXPECT_EQ(changed, outcome == CALLED && setter);
                // Getters answer a float only when they actually ran; a refused or setter call
                // leaves the result's type something else.
                EXPECT_EQ(result.GetType() == TypeOf<float>(), outcome == CALLED && !setter);
            }
        }
    }

    CValue result;
    int heldThrown = 0;
    try
    {
        // The box typed as the sprite is not converted to the base class GetAngle expects, so the
        // call fails with the integer 1 rather than running.
        Method("CAniPlaceBaseObject", "GetAngle")->InvokeConst(result, held, CValueList());
    }
    catch (int value)
    {
        heldThrown = value;
    }
    EXPECT_EQ(heldThrown, 1);

    // The function is chosen before the argument is converted: a vector is no float, yet the
    // const refusal comes first.
    EXPECT_EQ(Outcome([&] {
                  // InvokeConst on a held object refuses the non-const SetFrame before the
                  // CVector2 argument is ever checked.
                  Method("CAniSpriteObject", "SetFrame")->InvokeConst(result, held, CValueList{CValue(Engine::Geometry::CVector2())});
              }),
              CONST_IS_CONST);
    int thrown = 0;
    try
    {
        // Through a writable pointer the const check passes, and it is the CVector2-to-float
        // conversion that fails with the integer 1.
        Method("CAniSpriteObject", "SetFrame")->Invoke(result, pointer, CValueList{CValue(Engine::Geometry::CVector2())});
    }
    catch (int value)
    {
        thrown = value;
    }
    EXPECT_EQ(thrown, 1);

    // A setter reached through a CAnimatable pointer: down-cast through the registered bases.
    ByName("CAniSpriteObject")->FindProperty("Frame")->SetValue(CValue(static_cast<CAnimatable*>(wrapper)), CValue(90.0f));
    // The reflection takes the CAnimatable* down to the sprite wrapper; 90 percent of 10 frames
    // selects frame 9.
    EXPECT_EQ(sprite->GetFrame(), 9);
}

TEST(AniReflection, ModifierWrapperGettersNeedAWritableWrapper)
{
    SLayout layout;
    auto* mesh = layout.Add<CPlaceMeshObject>(KIND_MESH, "mesh");
    // Registers the modifier on the mesh through the layout's factory and returns it, so the
    // caller can cast it to its concrete class.
    const auto add = [&](CPlaceBaseMeshModifier* modifier) {
        layout.m_Factory.AddModifier(mesh, modifier);
        return modifier;
    };
    auto* highlight = static_cast<CPlaceMeshSplineHighlightModifier*>(add(new CPlaceMeshSplineHighlightModifier(mesh)));
    auto* ray = static_cast<CPlaceMeshSplineRayModifier*>(add(new CPlaceMeshSplineRayModifier(mesh)));
    auto* morph = static_cast<CPlaceMeshMorphModifier*>(add(new CPlaceMeshMorphModifier(mesh)));
    // A width of 0.25 reads back as 25, and the weight of 0.75 as 75: these getters report
    // percent.
    ray->SetWidth(0.25f);
    CPlaceMeshMorphModifier::CMorphTarget* target = morph->AddTarget();
    target->m_fWeight = 0.75f;
    // Each wrapper is held by its target from here on.
    auto* highlightWrapper = new CAniMeshSplineHighlightModifier(highlight);
    // Each wrapper is bound to a modifier or morph target directly, not through the mesh.
    auto* rayWrapper = new CAniMeshSplineRayModifier(ray);
    auto* targetWrapper = new CAniMeshMorphModifierTarget(target);

    struct SCase
    {
        const char* m_Class;
        const char* m_Method;
        CValue m_Pointer;
        CValue m_ConstPointer;
        float m_fValue;
    };
    // Expected getter values in percent. Length 50 and offset 0 are the values these modifiers
    // hold without being set here.
    const SCase cases[] = {
        {"CAniMeshSplineHighlightModifier", "GetLength", CValue(highlightWrapper),
         CValue(static_cast<const CAniMeshSplineHighlightModifier*>(highlightWrapper)), 50.0f},
        {"CAniMeshSplineHighlightModifier", "GetOffset", CValue(highlightWrapper),
         CValue(static_cast<const CAniMeshSplineHighlightModifier*>(highlightWrapper)), 0.0f},
        {"CAniMeshSplineRayModifier", "GetLength", CValue(rayWrapper),
         CValue(static_cast<const CAniMeshSplineRayModifier*>(rayWrapper)), 50.0f},
        {"CAniMeshSplineRayModifier", "GetOffset", CValue(rayWrapper),
         CValue(static_cast<const CAniMeshSplineRayModifier*>(rayWrapper)), 0.0f},
        {"CAniMeshSplineRayModifier", "GetWidth", CValue(rayWrapper),
         CValue(static_cast<const CAniMeshSplineRayModifier*>(rayWrapper)), 25.0f},
        {"CAniMeshMorphModifierTarget", "GetWeight", CValue(targetWrapper),
         CValue(static_cast<const CAniMeshMorphModifierTarget*>(targetWrapper)), 75.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Class) + "::" + c.m_Method);
        CMethodInfo* method = Method(c.m_Class, c.m_Method);
        ASSERT_NE(method, nullptr);
        // These getters are registered non-const, so even reading needs a writable object.
        EXPECT_FALSE(method->IsConst());
        for (bool readOnly : {false, true})
        {
            CValue result;
            const auto call = [&](const CValue& object) {
                return Outcome([&] {
                    if (readOnly)
                        method->InvokeConst(result, object, CValueList());
                    else
                        method->Invoke(result, object, CValueList());
                });
            };
            // The const pointer is refused under both Invoke and InvokeConst, and the refusal
            // leaves the result empty.
            EXPECT_EQ(call(c.m_ConstPointer), CONST_IS_CONST);
            EXPECT_TRUE(result.IsEmpty());
            EXPECT_EQ(call(c.m_Pointer), CALLED);
            // The writable pointer runs the getter and yields the percent value.
            EXPECT_EQ(result.GetValue<float>(), c.m_fValue);
        }
    }
    // The scene reads a property through the wrapper's own writable self value.
    EXPECT_EQ(ByName("CAniMeshSplineRayModifier")->FindProperty("Width")->GetValue(CValue(static_cast<CAnimatable*>(rayWrapper))).GetValue<float>(),
              25.0f);
}

TEST(AniReflection, PointerTypesConversionsAndComparator)
{
    SLayout layout;
    auto* sprite = layout.Wrapped<CAniSpriteObject>(KIND_SPRITE);
    auto* camera = layout.Wrapped<CAniCameraObject>(KIND_CAMERA);
    auto* other = layout.Wrapped<CAniSpriteObject>(KIND_SPRITE);

    // Names: the class by name, its pointer types by identity only.
    CTypeInfo* type = TypeOf<CAniSpriteObject>();
    // The registry finds the class itself by name, and TypeOf returns that same type object.
    EXPECT_EQ(ByName("CAniSpriteObject"), type);
    // Pointer types have printable full names, but the two lookups that follow show the registry
    // does not index them.
    EXPECT_STREQ(TypeOf<CAniSpriteObject*>()->GetFullName().GetString(), "CAniSpriteObject *");
    EXPECT_STREQ(TypeOf<const CAniSpriteObject*>()->GetFullName().GetString(), "const CAniSpriteObject *");
    EXPECT_EQ(ByName("CAniSpriteObject *"), nullptr);
    EXPECT_EQ(ByName("const CAniSpriteObject *"), nullptr);
    // The class's pointer type is the same object TypeOf returns for the pointer, so the two can
    // be compared by identity.
    EXPECT_EQ(type->GetPointerType(), TypeOf<CAniSpriteObject*>());

    // The pointee is the run-time class, also for a base pointer.
    const CValue asBase(static_cast<CAniPlaceBaseObject*>(sprite));
    // The static type stays the base pointer, while the pointee reports the sprite class.
    EXPECT_EQ(asBase.GetType(), TypeOf<CAniPlaceBaseObject*>());
    EXPECT_EQ(asBase.GetPointeeType(), type);
    // Converting up to CAnimatable* keeps the run-time pointee.
    EXPECT_EQ(asBase.ConvertTo(TypeOf<CAnimatable*>()).GetPointeeType(), type);

    // Down-casts test the run-time class: a camera is no sprite.
    EXPECT_EQ(asBase.ConvertTo(TypeOf<CAniSpriteObject*>()).GetValue<CAniSpriteObject*>(), sprite);
    const CValue cameraAsBase(static_cast<CAniPlaceBaseObject*>(camera));
    // A down-cast to the wrong run-time class gives a typed null rather than throwing.
    const CValue down = cameraAsBase.ConvertTo(TypeOf<CAniSpriteObject*>());
    EXPECT_EQ(down.GetType(), TypeOf<CAniSpriteObject*>());
    EXPECT_EQ(down.GetValue<CAniSpriteObject*>(), nullptr);
    // A null pointer up-casts to a null of the base pointer type.
    EXPECT_EQ(CValue(static_cast<CAniSpriteObject*>(nullptr)).ConvertTo(TypeOf<CAniPlaceBaseObject*>()).GetValue<CAniPlaceBaseObject*>(),
              nullptr);
    // Pointers to const never become pointers to non-const.
    int thrown = 0;
    try
    {
        // Asking a const pointer for a non-const pointer throws the integer 1.
        CValue(static_cast<const CAniSpriteObject*>(sprite)).GetValue<CAniSpriteObject*>();
    }
    catch (int value)
    {
        thrown = value;
    }
    EXPECT_EQ(thrown, 1);
    // A pointer type made without arguments holds null and no pointee.
    const CValue null = TypeOf<CAniSpriteObject*>()->CreateInstance(CValueList());
    // An empty argument list creates a null pointer with no pointee type.
    EXPECT_EQ(null.GetValue<CAniSpriteObject*>(), nullptr);
    EXPECT_EQ(null.GetPointeeType(), nullptr);

    // Const pointers compare by address.
    const CValue a(static_cast<const CAniSpriteObject*>(sprite));
    const CValue b(static_cast<const CAniSpriteObject*>(other));
    EXPECT_TRUE(a == CValue(static_cast<const CAniSpriteObject*>(sprite)));
    EXPECT_FALSE(a == b);
    auto* comparator = TypeOf<const CAniSpriteObject*>()->GetComparator();
    ASSERT_NE(comparator, nullptr);
    // LessOrEqual gives a strict order between distinct wrappers that follows raw pointer order,
    // and a null pointer orders before any wrapper.
    EXPECT_NE(comparator->LessOrEqual(a, b), comparator->LessOrEqual(b, a));
    EXPECT_EQ(comparator->LessOrEqual(a, b), sprite < other);
    EXPECT_TRUE(comparator->LessOrEqual(CValue(static_cast<const CAniSpriteObject*>(nullptr)), a));
    // Only the const pointer type registers a comparator; the non-const pointer type has none.
    EXPECT_EQ(TypeOf<CAniSpriteObject*>()->GetComparator(), nullptr);
}

TEST(AniReflection, CountedBoxesHoldOneReferenceEach)
{
    SLayout layout;
    auto* sprite = layout.Wrapped<CAniSpriteObject>(KIND_SPRITE);
    // The baseline includes whatever references the layout already holds, so the checks below
    // compare against it rather than a fixed count.
    const int before = sprite->GetRefCount();
    // A plain pointer value takes no reference.
    const CValue pointer(sprite);
    EXPECT_EQ(sprite->GetRefCount(), before);
    // CreateRefPtrBox makes a box typed as ref_ptr to the wrapper, which adds one reference.
    CValue counted = CValue::FromBox(pointer.GetBox()->CreateRefPtrBox());
    EXPECT_EQ(sprite->GetRefCount(), before + 1);
    EXPECT_EQ(counted.GetType(), TypeOf<Engine::ref_ptr<CAniSpriteObject>>());
    {
        // Copying the CValue copies the counted box, which takes another reference to the same
        // wrapper.
        const CValue clone(counted);
        EXPECT_EQ(sprite->GetRefCount(), before + 2);
        EXPECT_EQ(clone.GetBox()->GetPointer(), static_cast<void*>(sprite));
    }
    // Destroying the copy at the end of the block returns its reference.
    EXPECT_EQ(sprite->GetRefCount(), before + 1);
    // Replacing the counted value with an empty one releases the last reference the test took.
    counted = CValue();
    EXPECT_EQ(sprite->GetRefCount(), before);
    // Const pointers make no counted box.
    EXPECT_EQ(CValue(static_cast<const CAniSpriteObject*>(sprite)).GetBox()->CreateRefPtrBox(), nullptr);
}

} // namespace
} // namespace AniTest
