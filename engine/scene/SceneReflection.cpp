/*
 * Registers the scene's reflected types: each Declare gives a type its name string, a void-pointer
 * converter, its reflected bases and interfaces, and for creatable classes a constructor taking
 * one IAnimatableTarget*. Controller interfaces carry IValueTypeAttribute with the value type they
 * produce, and a controller class carrying IDefaultController is linked to a value type through
 * the interface it declares or inherits. In this file each value type gets at most one such marked
 * class, which the class directory uses to pick the controller for a property.
 * AddSceneRegistrations hands both registering functions to a registration list, each under its
 * own stage.
 */
#include "engine/scene/SceneReflection.h"

#include "engine/core/GeometryTypes.h"
#include "engine/reflection/Reflector.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/CompositeControllers.h"
#include "engine/scene/ControllerInterfaces.h"
#include "engine/scene/CurveLists.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/NoiseController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAttributes.h"

namespace Engine
{
namespace Scene
{

using Reflection::Declare;
using Reflection::REFLECT_REF_PTR;
using Reflection::TypeOf;

namespace
{
// The parameter name shared by every constructor declared in this file, each of which takes a
// single IAnimatableTarget*.
constexpr char TARGET_PARAMETER[] = "pTarget";
} // namespace

// Types with no Constructor entry get none registered: the interfaces, CReferenceTarget,
// CAnimatable, CController, CStdController and CTimeValue. Only the curve lists, the sub-scene and
// the vector controllers get the IAnimatableTarget* constructor.
void RegisterSceneClasses()
{
    Declare<IReflectionAnimObject>("Engine::Scene::IReflectionAnimObject").VoidPointerConverter().Base<CReferenceTarget>();
    Declare<IKeyControl>("Engine::Scene::IKeyControl").VoidPointerConverter();
    // CStdController is abstract, since GetRawValue is pure, so it is declared with no
    // constructor.
    Declare<CStdController>("Engine::Scene::CStdController").VoidPointerConverter().Base<CController>();
    Declare<CEaseCurveList>("Engine::Scene::CEaseCurveList", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CAnimatable>();
    Declare<CTimeValue>("Engine::Scene::CTimeValue").VoidPointerConverter();
    Declare<CMultCurveList>("Engine::Scene::CMultCurveList", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CAnimatable>();
    // Each controller interface names the value type its controllers produce: float here, then
    // bool, CVector2, CVector3, CVector4 and CAXYZ. A controller class meets that value type
    // through its Interface<...> entry.
    Declare<IFloatController>("Engine::Scene::IFloatController")
        .VoidPointerConverter()
        .Attribute<IValueTypeAttribute>(TypeOf<float>());
    Declare<IBoolController>("Engine::Scene::IBoolController")
        .VoidPointerConverter()
        .Attribute<IValueTypeAttribute>(TypeOf<bool>());
    Declare<IVector2Controller>("Engine::Scene::IVector2Controller")
        .VoidPointerConverter()
        .Attribute<IValueTypeAttribute>(TypeOf<Geometry::CVector2>());
    Declare<IVector3Controller>("Engine::Scene::IVector3Controller")
        .VoidPointerConverter()
        .Attribute<IValueTypeAttribute>(TypeOf<Geometry::CVector3>());
    Declare<IVector4Controller>("Engine::Scene::IVector4Controller")
        .VoidPointerConverter()
        .Attribute<IValueTypeAttribute>(TypeOf<Geometry::CVector4>());
    // CAXYZ is the value type of IAXYZController, which the Euler controller below implements, so
    // CEuler3Controller is marked for CAXYZ properties and not for CVector3.
    Declare<IAXYZController>("Engine::Scene::IAXYZController")
        .VoidPointerConverter()
        .Attribute<IValueTypeAttribute>(TypeOf<Geometry::CAXYZ>());
    Declare<ISupportGetORTControllerValue>("Engine::Scene::ISupportGetORTControllerValue").VoidPointerConverter();
    Declare<CReferenceTarget>("Engine::Scene::CReferenceTarget", REFLECT_REF_PTR).VoidPointerConverter();
    Declare<CAnimatable>("Engine::Scene::CAnimatable", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<IReflectionAnimObject>();
    Declare<CController>("Engine::Scene::CController").VoidPointerConverter().Base<CAnimatable>();
    // The sub-scene declares its base before its constructor.
    Declare<CSubScene>("Engine::Scene::CSubScene", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<CAnimatable>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER);
    // Marked for CVector2 through IVector2Controller. X and Y are reflected by instantiating
    // SetComponent and GetComponent with component index 0 or 1.
    Declare<CVector2Controller>("Engine::Scene::CVector2Controller", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CController>()
        .Interface<IVector2Controller>()
        .Property("X", &CVector2Controller::SetComponent<0>, &CVector2Controller::GetComponent<0>)
        .Property("Y", &CVector2Controller::SetComponent<1>, &CVector2Controller::GetComponent<1>);
    // Marked for CVector3 through IVector3Controller. X, Y and Z map to components 0, 1 and 2 in
    // the same way.
    Declare<CVector3Controller>("Engine::Scene::CVector3Controller", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CController>()
        .Interface<IVector3Controller>()
        .Property("X", &CVector3Controller::SetComponent<0>, &CVector3Controller::GetComponent<0>)
        .Property("Y", &CVector3Controller::SetComponent<1>, &CVector3Controller::GetComponent<1>)
        .Property("Z", &CVector3Controller::SetComponent<2>, &CVector3Controller::GetComponent<2>);
    Declare<CEuler3Controller>("Engine::Scene::CEuler3Controller", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CController>()
        .Interface<IAXYZController>()
        .Property("X", &CEuler3Controller::SetComponent<0>, &CEuler3Controller::GetComponent<0>)
        .Property("Y", &CEuler3Controller::SetComponent<1>, &CEuler3Controller::GetComponent<1>)
        .Property("Z", &CEuler3Controller::SetComponent<2>, &CEuler3Controller::GetComponent<2>);
    // No default-controller mark here: the colour controller below would inherit it and claim
    // CVector4 a second time.
    Declare<CVector4Controller>("Engine::Scene::CVector4Controller", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CController>()
        .Interface<IVector4Controller>()
        .Property("X", &CVector4Controller::SetComponent<0>, &CVector4Controller::GetComponent<0>)
        .Property("Y", &CVector4Controller::SetComponent<1>, &CVector4Controller::GetComponent<1>)
        .Property("Z", &CVector4Controller::SetComponent<2>, &CVector4Controller::GetComponent<2>)
        .Property("W", &CVector4Controller::SetComponent<3>, &CVector4Controller::GetComponent<3>);
    // Carries the CVector4 mark in place of its base. It declares no interface or property of its
    // own, so IVector4Controller and X, Y, Z and W come from Base<CVector4Controller>.
    Declare<CRGBAController>("Engine::Scene::CRGBAController", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CVector4Controller>();
}

// Five classes here implement IFloatController, and only CLinearFloatCtrl carries
// IDefaultController. CStepBoolCtrl is the only bool controller and carries it too.
void RegisterSceneControllers()
{
    // The key controllers list two reflected bases, IKeyControl and CController. Step float, step
    // bool, linear and Bezier also declare ISupportGetORTControllerValue, the interface
    // CStdController::GetValue checks before applying out-of-range types itself.
    Declare<CStepFloatCtrl>("Engine::Scene::CStepFloatCtrl", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<IKeyControl>()
        .Base<CController>()
        .Interface<IFloatController>()
        .Interface<ISupportGetORTControllerValue>();
    Declare<CStepBoolCtrl>("Engine::Scene::CStepBoolCtrl", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<IKeyControl>()
        .Base<CController>()
        .Interface<IBoolController>()
        .Interface<ISupportGetORTControllerValue>();
    // The one key controller here without ISupportGetORTControllerValue.
    Declare<CConstFloatController>("Engine::Scene::CConstFloatController", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<IKeyControl>()
        .Base<CController>()
        .Interface<IFloatController>();
    Declare<CLinearFloatCtrl>("Engine::Scene::CLinearFloatCtrl", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IDefaultController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<IKeyControl>()
        .Base<CController>()
        .Interface<IFloatController>()
        .Interface<ISupportGetORTControllerValue>();
    Declare<CBezierFloatCtrl>("Engine::Scene::CBezierFloatCtrl", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Attribute<IBezFloatKeyController>()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<IKeyControl>()
        .Base<CController>()
        .Interface<IFloatController>()
        .Interface<ISupportGetORTControllerValue>();
    // The only controller in this function without IKeyControl. It reflects one property,
    // Strenght, through SetStrenght and GetStrenght.
    Declare<CNoiseFloatControl>("Engine::Scene::CNoiseFloatControl", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Constructor<IAnimatableTarget*>(TARGET_PARAMETER)
        .Base<CController>()
        .Interface<IFloatController>()
        .Property("Strenght", &CNoiseFloatControl::SetStrenght, &CNoiseFloatControl::GetStrenght);
}

// Each Add pairs a stage with its function; the result is whatever the second Add returns, so a
// caller can keep chaining.
Reflection::CRegistrationList& AddSceneRegistrations(Reflection::CRegistrationList& registrations)
{
    return registrations.Add(Reflection::REGISTRATION_SCENE, &RegisterSceneClasses)
        .Add(Reflection::REGISTRATION_SCENE_CONTROLLERS, &RegisterSceneControllers);
}

} // namespace Scene
} // namespace Engine
