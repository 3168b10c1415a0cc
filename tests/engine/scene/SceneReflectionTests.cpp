// The reflection declarations of the scene classes and controllers: names, bases, the default
// controllers they give, creation by name, conversions along the bases, and the noise controller's
// reflected strength.

#include "tests/engine/scene/SceneTestClasses.h"

#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/CompositeControllers.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CTypeInfo;
using Engine::Reflection::CValue;
using Engine::Reflection::TypeOf;
using namespace SceneTest;

namespace
{

// Gathers the short names of a type's direct bases in the order the type reports them, so a case's
// base list is compared as an ordered vector; a type without bases gives an empty vector.
std::vector<std::string> BaseNames(const CTypeInfo* type)
{
    std::vector<std::string> names;
    for (const CTypeInfo* base : type->GetBases())
        names.push_back(base->GetShortName().GetString());
    return names;
}

// Returns the int that the call throws, or -1 when it returns normally, so a test that expects 1
// fails if nothing is thrown; exceptions of any other type are left to the test framework.
int ThrownInteger(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (int value)
    {
        return value;
    }
    return -1;
}

} // namespace

TEST(SceneReflection, DeclaredNamesAndBases)
{
    typedef std::vector<std::string> CNames;
    struct SCase
    {
        const char* name;
        CNames bases;
        bool refPtr;
    };
    // Each case names a class under Engine::Scene, its direct bases only and in order, and whether
    // it has a ref_ptr form. That is why CRGBAController lists just CVector4Controller, and why
    // every key controller's list starts with IKeyControl.
    const SCase cases[] = {
        {"IReflectionAnimObject", {"CReferenceTarget"}, false},
        {"IKeyControl", {}, false},
        {"CStdController", {"CController"}, false},
        {"CEaseCurveList", {"CAnimatable"}, true},
        {"CTimeValue", {}, false},
        {"CMultCurveList", {"CAnimatable"}, true},
        {"IFloatController", {}, false},
        {"IBoolController", {}, false},
        {"IVector2Controller", {}, false},
        {"IVector3Controller", {}, false},
        {"IVector4Controller", {}, false},
        {"IAXYZController", {}, false},
        {"ISupportGetORTControllerValue", {}, false},
        {"CReferenceTarget", {}, true},
        {"CAnimatable", {"IReflectionAnimObject"}, true},
        {"CController", {"CAnimatable"}, false},
        {"CSubScene", {"CAnimatable"}, true},
        {"CVector2Controller", {"CController", "IVector2Controller"}, true},
        {"CVector3Controller", {"CController", "IVector3Controller"}, true},
        {"CEuler3Controller", {"CController", "IAXYZController"}, true},
        {"CVector4Controller", {"CController", "IVector4Controller"}, true},
        {"CRGBAController", {"CVector4Controller"}, true},
        {"CStepFloatCtrl", {"IKeyControl", "CController", "IFloatController", "ISupportGetORTControllerValue"}, true},
        {"CStepBoolCtrl", {"IKeyControl", "CController", "IBoolController", "ISupportGetORTControllerValue"}, true},
        {"CConstFloatController", {"IKeyControl", "CController", "IFloatController"}, true},
        {"CLinearFloatCtrl", {"IKeyControl", "CController", "IFloatController", "ISupportGetORTControllerValue"}, true},
        {"CBezierFloatCtrl", {"IKeyControl", "CController", "IFloatController", "ISupportGetORTControllerValue"}, true},
        {"CNoiseFloatControl", {"CController", "IFloatController"}, true},
    };
    for (const SCase& c : cases)
    {
        std::string fullName = std::string("Engine::Scene::") + c.name;
        CTypeInfo* type = CClassDir::FindClass(fullName.c_str());
        // ASSERT ends this test at the first missing class, because the lines below dereference
        // type.
        ASSERT_NE(type, nullptr) << fullName;
        EXPECT_STREQ(type->GetFullName().GetString(), fullName.c_str());
        EXPECT_STREQ(type->GetNamespace().GetString(), "Engine::Scene");
        EXPECT_EQ(BaseNames(type), c.bases) << c.name;
        EXPECT_EQ(type->HasRefPtrForm(), c.refPtr) << c.name;
        EXPECT_TRUE(type->IsDeclared());
    }
    // CScene is not reachable through this lookup, even though Scene.h is included.
    EXPECT_EQ(CClassDir::FindClass("Engine::Scene::CScene"), nullptr);
    // Properties in sub-anim order.
    struct SProperties
    {
        const char* name;
        CNames properties;
    };
    // Expected in sub-anim order, so the RGBA controller's components read X, Y, Z, W. "Strenght"
    // is the spelling the noise controller declares, and the property lookup further down uses
    // that same spelling.
    const SProperties properties[] = {{"CRGBAController", {"X", "Y", "Z", "W"}},
                                      {"CVector2Controller", {"X", "Y"}},
                                      {"CEuler3Controller", {"X", "Y", "Z"}},
                                      {"CNoiseFloatControl", {"Strenght"}},
                                      {"CAnimatable", {}},
                                      {"CSubScene", {}},
                                      {"CEaseCurveList", {}}};
    for (const SProperties& p : properties)
    {
        std::vector<Reflection::CPropertyInfo*> found;
        // The names are taken in the order CollectProperties fills the vector; an empty list is
        // expected for classes that reflect no properties.
        CClassDir::FindClass((std::string("Engine::Scene::") + p.name).c_str())->CollectProperties(found);
        CNames names;
        for (Reflection::CPropertyInfo* property : found)
            names.push_back(property->GetName().GetString());
        EXPECT_EQ(names, p.properties) << p.name;
    }
}

TEST(SceneReflection, DefaultControllersByValueType)
{
    CClassDir& directory = CClassDir::GetInstance();
    // Each value type is paired with the controller the directory gives as its default. The int
    // row exists only because this test program declares CTestIntController with
    // IDefaultController, which makes the count below 7: six engine pairs plus that one.
    const std::pair<CTypeInfo*, CTypeInfo*> expected[] = {
        {TypeOf<float>(), TypeOf<CLinearFloatCtrl>()},
        {TypeOf<bool>(), TypeOf<CStepBoolCtrl>()},
        {TypeOf<Geometry::CVector2>(), TypeOf<CVector2Controller>()},
        {TypeOf<Geometry::CVector3>(), TypeOf<CVector3Controller>()},
        {TypeOf<Geometry::CAXYZ>(), TypeOf<CEuler3Controller>()},
        {TypeOf<Geometry::CVector4>(), TypeOf<CRGBAController>()},
        // The test program's own int controller.
        {TypeOf<int>(), TypeOf<CTestIntController>()},
    };
    for (const auto& entry : expected)
        EXPECT_EQ(directory.FindDefaultController(entry.first), entry.second) << entry.first->GetFullName().GetString();
    EXPECT_EQ(directory.GetDefaultControllerCount(), 7);
    // The default for CVector4 is CRGBAController, not the base CVector4Controller, which carries
    // no IDefaultController attribute.
    EXPECT_EQ(TypeOf<CVector4Controller>()->GetCustomAttribute<IDefaultController>(), nullptr);
    // The value type is also found for a derived controller, here CRGBAController through its
    // CVector4Controller base.
    EXPECT_EQ(CClassDir::GetValueTypeOfController(TypeOf<CRGBAController>()), TypeOf<Geometry::CVector4>());
    EXPECT_EQ(CClassDir::GetValueTypeOfController(TypeOf<CStepBoolCtrl>()), TypeOf<bool>());
    EXPECT_EQ(CClassDir::GetValueTypeOfController(TypeOf<CNoiseFloatControl>()), TypeOf<float>());
}

TEST(SceneReflection, CreatableClassesByName)
{
    struct SCase
    {
        const char* name;
        int keys;
        int subAnims;
    };
    // keys is the key count of a newly created object and subAnims its sub-anim count. Vector
    // controllers get one sub-anim per component (2, 3, 3, 4, 4), the constant, linear and Bezier
    // float controllers start with one key, and the noise controller has one sub-anim.
    const SCase cases[] = {
        {"CEaseCurveList", 0, 0},    {"CMultCurveList", 0, 0},      {"CSubScene", 0, 0},
        {"CVector2Controller", 0, 2}, {"CVector3Controller", 0, 3}, {"CEuler3Controller", 0, 3},
        {"CVector4Controller", 0, 4}, {"CRGBAController", 0, 4},    {"CStepFloatCtrl", 0, 0},
        {"CStepBoolCtrl", 0, 0},      {"CConstFloatController", 1, 0}, {"CLinearFloatCtrl", 1, 0},
        {"CBezierFloatCtrl", 1, 0},   {"CNoiseFloatControl", 0, 1},
    };
    for (const SCase& c : cases)
    {
        std::string fullName = std::string("Engine::Scene::") + c.name;
        // Created with a null target; if the name lookup gave null, the assert below stops the
        // loop.
        ref_ptr<CAnimatable> object = CClassDir::CreateObject(CClassDir::FindClass(fullName.c_str()), nullptr);
        ASSERT_NE(object.Get(), nullptr) << c.name;
        EXPECT_STREQ(object->GetClassName().GetString(), fullName.c_str());
        EXPECT_EQ(object->GetKeyCount(), c.keys) << c.name;
        EXPECT_EQ(object->GetSubAnimCount(), c.subAnims) << c.name;
        // Cuts the object's links before its ref_ptr is released, as the shared SHeld helper does
        // for the same reason: the object's own links hold it.
        object->DeleteAllReferences();
    }
    ref_ptr<CConstFloatController> constant(new CConstFloatController());
    // A new constant controller's single key has value 0 at time 0.
    EXPECT_EQ(constant->GetTypedKey(0)->m_fValue, 0.0f);
    EXPECT_EQ(constant->GetKeyTime(0), 0.0);
    constant->DeleteAllReferences();
    // Classes without a constructor, and classes that are no animatables, are refused.
    for (const char* name : {"Engine::Scene::CController", "Engine::Scene::CStdController", "Engine::Scene::CTimeValue"})
        EXPECT_EQ(ThrownInteger([&] { CClassDir::CreateObject(CClassDir::FindClass(name), nullptr); }), 1) << name;
}

TEST(SceneReflection, ConversionsAlongTheBases)
{
    ref_ptr<CBezierFloatCtrl> bezier(new CBezierFloatCtrl());
    CValue value(bezier.Get());
    IKeyControl* keys = value.GetValue<IKeyControl*>();
    EXPECT_EQ(keys, static_cast<IKeyControl*>(bezier.Get()));
    // IKeyControl is the first base, yet its address differs from the object's, so the conversion
    // adjusts the pointer rather than reinterpreting it.
    EXPECT_NE(static_cast<void*>(keys), static_cast<void*>(bezier.Get()));
    EXPECT_EQ(value.GetValue<CController*>(), bezier.Get());
    EXPECT_EQ(value.GetValue<IFloatController*>(), static_cast<IFloatController*>(bezier.Get()));
    EXPECT_EQ(value.GetValue<ISupportGetORTControllerValue*>(),
              static_cast<ISupportGetORTControllerValue*>(bezier.Get()));
    CValue keyValue(keys);
    // Built from the IKeyControl pointer, the value reports CBezierFloatCtrl as its pointee type,
    // so it converts back to the full object, while the unrelated CStepFloatCtrl yields null.
    EXPECT_EQ(keyValue.GetPointeeType(), TypeOf<CBezierFloatCtrl>());
    EXPECT_EQ(keyValue.GetValue<CBezierFloatCtrl*>(), bezier.Get());
    EXPECT_EQ(keyValue.GetValue<CStepFloatCtrl*>(), nullptr);
    CValue floatValue(static_cast<IFloatController*>(bezier.Get()));
    // Built from an IFloatController pointer, the pointee type stays IFloatController, unlike the
    // IKeyControl value above.
    EXPECT_EQ(floatValue.GetPointeeType(), TypeOf<IFloatController>());
    IKeyControl* nullKeys = nullptr;
    // A null pointer converts to null rather than throwing.
    EXPECT_EQ(CValue(nullKeys).GetValue<CBezierFloatCtrl*>(), nullptr);
    bezier->DeleteAllReferences();

    ref_ptr<CNoiseFloatControl> noise(new CNoiseFloatControl());
    // No key interface: the registered conversions only reach one through a down-cast that fails.
    EXPECT_EQ(CValue(noise.Get()).GetValue<IKeyControl*>(), nullptr);
    // The reflected strength of the noise controller.
    Reflection::CPropertyInfo* strength = CClassDir::FindProperty(TypeOf<CNoiseFloatControl>(), "Strenght");
    ASSERT_NE(strength, nullptr);
    // Writing through the reflected property reaches the object's setter, as the GetStrenght check
    // confirms.
    strength->SetValue(CValue(noise.Get()), CValue(2.5f));
    EXPECT_EQ(strength->GetValue(CValue(noise.Get())).GetValue<float>(), 2.5f);
    EXPECT_EQ(noise->GetStrenght(), 2.5f);
    noise->DeleteAllReferences();

    ref_ptr<CRGBAController> colour(new CRGBAController());
    CValue colourValue(colour.Get());
    EXPECT_EQ(colourValue.GetValue<CAnimatable*>(), colour.Get());
    EXPECT_EQ(colourValue.GetValue<IVector4Controller*>(), static_cast<IVector4Controller*>(colour.Get()));
    EXPECT_EQ(colourValue.GetValue<CVector4Controller*>(), colour.Get());
    Reflection::CPropertyInfo* w = CClassDir::FindProperty(TypeOf<CRGBAController>(), "W");
    // Component 2 is set directly first, so the later checks show that writing W changes component
    // 3 and leaves component 2 (Z) at 0.25.
    colour->SetComponentAt(2, 0.25f);
    w->SetValue(colourValue, CValue(0.5f));
    EXPECT_EQ(colour->GetComponentAt(3), 0.5f);
    EXPECT_EQ(colour->GetComponentAt(2), 0.25f);
    colour->DeleteAllReferences();

    ref_ptr<CVector2Controller> pair(new CVector2Controller());
    CValue asController(static_cast<CController*>(pair.Get()));
    // The value holds a CController pointer to a CVector2Controller, so a down-cast to
    // CVector3Controller gives null instead of a wrong pointer.
    EXPECT_EQ(asController.GetValue<CVector3Controller*>(), nullptr);
    CValue constPair(static_cast<const CVector2Controller*>(pair.Get()));
    // Const is kept through conversions: a const pointer converts to a const base pointer, but
    // asking for a non-const CController pointer throws 1.
    EXPECT_EQ(constPair.GetValue<const CController*>(), pair.Get());
    EXPECT_EQ(ThrownInteger([&] { constPair.GetValue<CController*>(); }), 1);
    pair->DeleteAllReferences();
}
