/*
 * Declares every wrapper class to reflection with its name, ref_ptr handling, void-pointer
 * converter, base, constructor from a target, and its properties as setter and getter pairs. Base
 * classes are declared before the classes that name them. Registration ends by handing the place
 * SDK two callbacks, so that each new modifier wrapper joins its mesh wrapper's list and each new
 * morph target wrapper joins its morph wrapper. AddAnimatablePlaceObjectRegistrations enters the
 * whole registration under the animatable-objects stage.
 */
#include "placesdk/ani/AniReflection.h"

#include "engine/reflection/Reflector.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/ani/AniMeshModifierList.h"
#include "placesdk/ani/AniMeshModifiers.h"
#include "placesdk/ani/AniPlaceObjects.h"

using Engine::Reflection::Declare;
using Engine::Reflection::REFLECT_REF_PTR;
using Engine::Scene::CAnimatable;
using Engine::Scene::IAnimatableTarget;

namespace
{

// A new modifier wrapper joins the modifier list of its mesh object's wrapper.
void AttachModifierWrapper(CAnimatable* meshWrapper, CAnimatable* modifierWrapper)
{
    // An owner that is not a mesh wrapper, or that has no list, leaves the new wrapper unattached.
    auto* mesh = dynamic_cast<CAniMeshObject*>(meshWrapper);
    if (mesh && mesh->GetModifierList())
        mesh->GetModifierList()->AttachModifier(modifierWrapper);
}

// A new morph target wrapper joins the sub-anims of its morph modifier's wrapper.
void AttachTargetWrapper(CAnimatable* modifierWrapper, CAnimatable* targetWrapper)
{
    // Any other class of owner is ignored, so the target wrapper stays unlisted.
    if (auto* morph = dynamic_cast<CAniMeshMorphModifier*>(modifierWrapper))
        morph->AttachTarget(targetWrapper);
}

// A modifier wrapper class: its name, the base and then the constructor from a target.
template <class T>
Engine::Reflection::CDeclaration<T> DeclareModifierWrapper(const char* name)
{
    auto declaration = Declare<T>(name, REFLECT_REF_PTR);
    declaration.VoidPointerConverter().template Base<CAniMeshBaseModifier>().template Constructor<IAnimatableTarget*>("pTarget");
    return declaration;
}

// A place-object wrapper class: its name, base and constructor from a target.
template <class T>
Engine::Reflection::CDeclaration<T> DeclarePlaceWrapper(const char* name)
{
    auto declaration = Declare<T>(name, REFLECT_REF_PTR);
    declaration.VoidPointerConverter().template Constructor<IAnimatableTarget*>("pTarget").template Base<CAniPlaceBaseObject>();
    return declaration;
}

} // namespace

void RegisterAnimatablePlaceObjects()
{
    // No constructor is declared, since the class is abstract through its pure virtual Fits.
    Declare<CAniMeshBaseModifier>("CAniMeshBaseModifier", REFLECT_REF_PTR).VoidPointerConverter().Base<CAnimatable>();
    DeclareModifierWrapper<CAniMeshMorphModifierTarget>("CAniMeshMorphModifierTarget")
        .Property("Weight", &CAniMeshMorphModifierTarget::SetWeight, &CAniMeshMorphModifierTarget::GetWeight);
    DeclareModifierWrapper<CAniMeshSplineNoiseModifier>("CAniMeshSplineNoiseModifier");
    DeclareModifierWrapper<CAniMeshMorphModifier>("CAniMeshMorphModifier");
    DeclareModifierWrapper<CAniMeshEditableMeshModifier>("CAniMeshEditableMeshModifier");
    DeclareModifierWrapper<CAniMeshHotelFlagModifier>("CAniMeshHotelFlagModifier");
    // The list also gets no constructor, because the mesh wrapper creates its own list.
    Declare<CAniMeshModifierList>("CAniMeshModifierList", REFLECT_REF_PTR).VoidPointerConverter().Base<CAnimatable>();

    typedef CAniPlaceBaseObject B;
    // The common properties are declared once on the base, and every place wrapper reaches them
    // through its Base declaration.
    Declare<B>("CAniPlaceBaseObject", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<CAnimatable>()
        .Property("Angle", &B::SetAngle, &B::GetAngle)
        .Property("Position", &B::SetPosition, &B::GetPosition)
        .Property("Position3D", &B::SetPosition3D, &B::GetPosition3D)
        .Property("Rotation3D", &B::SetRotation3D, &B::GetRotation3D)
        .Property("Zoom", &B::SetZoom, &B::GetZoom)
        .Property("Zoom3D", &B::SetZoom3D, &B::GetZoom3D)
        .Property("Size", &B::SetSize, &B::GetSize)
        .Property("Color", &B::SetColor, &B::GetColor)
        .Property("Hide", &B::SetHide, &B::GetHide);

    DeclarePlaceWrapper<CAniPlaceObject>("CAniPlaceObject");
    DeclarePlaceWrapper<CAniGroupObject>("CAniGroupObject");
    DeclarePlaceWrapper<CAniSplineObject>("CAniSplineObject");
    DeclarePlaceWrapper<CAniPointObject>("CAniPointObject");
    DeclarePlaceWrapper<CAniMeshObject>("CAniMeshObject")
        .Property("Opacity", &CAniMeshObject::SetOpacity, &CAniMeshObject::GetOpacity);
    DeclarePlaceWrapper<CAniCameraObject>("CAniCameraObject")
        .Property("FOV", &CAniCameraObject::SetFOV, &CAniCameraObject::GetFOV);

    typedef CAniMeshSplineHighlightModifier H;
    DeclareModifierWrapper<H>("CAniMeshSplineHighlightModifier")
        .Property("Length", &H::SetLength, &H::GetLength)
        .Property("Offset", &H::SetOffset, &H::GetOffset);
    typedef CAniMeshSplineRayModifier R;
    DeclareModifierWrapper<R>("CAniMeshSplineRayModifier")
        .Property("Length", &R::SetLength, &R::GetLength)
        .Property("Offset", &R::SetOffset, &R::GetOffset)
        .Property("Width", &R::SetWidth, &R::GetWidth);

    typedef CAniSpriteObject S;
    DeclarePlaceWrapper<S>("CAniSpriteObject")
        .Property("Frame", &S::SetFrame, &S::GetFrame)
        .Property("SpriteOffset", &S::SetSpriteOffset, &S::GetSpriteOffset)
        .Property("SpriteTile", &S::SetSpriteTile, &S::GetSpriteTile)
        .Property("Opacity", &S::SetOpacity, &S::GetOpacity)
        .Property("FlipX", &S::SetFlipX, &S::GetFlipX)
        .Property("FlipY", &S::SetFlipY, &S::GetFlipY);

    typedef CAniZeltObject Z;
    // The cast picks the float SetTime. The using-declaration also makes the base's double
    // overload visible, and without the cast the member pointer would be ambiguous.
    DeclarePlaceWrapper<Z>("CAniZeltObject")
        .Property("Time", static_cast<void (Z::*)(float)>(&Z::SetTime), &Z::GetTime)
        .Property("IsEmitting", &Z::SetIsEmitting, &Z::GetIsEmitting)
        .Property("TintColor", &Z::SetTintColor, &Z::GetTintColor)
        .Property("Opacity", &Z::SetOpacity, &Z::GetOpacity)
        .Property("EmitterShapeOffset", &Z::SetEmitterShapeOffset, &Z::GetEmitterShapeOffset)
        .Property("NumMultipleEmitters", &Z::SetNumMultipleEmitters, &Z::GetNumMultipleEmitters);

    // These hooks are installed after every wrapper class is declared.
    PlaceSDK::CPlaceBaseMeshModifier::SetAttachWrapperFunction(&AttachModifierWrapper);
    PlaceSDK::CPlaceMeshMorphModifier::SetAttachTargetFunction(&AttachTargetWrapper);
}

Engine::Reflection::CRegistrationList& AddAnimatablePlaceObjectRegistrations(Engine::Reflection::CRegistrationList& registrations)
{
    // This only adds the registration function to the list under its stage; it does not call it.
    return registrations.Add(Engine::Reflection::REGISTRATION_ANIMATABLE_OBJECTS, &RegisterAnimatablePlaceObjects);
}
