#include "placesdk/modifiers/ModifierReflection.h"

#include "engine/reflection/Reflector.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"

namespace PlaceSDK
{

CPlacePropGridEditable::~CPlacePropGridEditable() = default;
CPlacePropGridScale::~CPlacePropGridScale() = default;

namespace
{
// Degrees per radian, as the grid shows the flag's angles.
constexpr float DEGREES_PER_RADIAN = 57.29578f;

template <class T>
Engine::Reflection::CDeclaration<T> DeclareModifier(const char* name)
{
    Engine::Reflection::CDeclaration<T> declaration = Engine::Reflection::Declare<T>(name);
    declaration.template Base<CPlaceBaseMeshModifier>().template Constructor<CPlaceMeshObject*>("pMeshObject");
    return declaration;
}

template <class T, class Setter, class Getter>
void EditableProperty(Engine::Reflection::CDeclaration<T>& declaration, const char* name, Setter setter, Getter getter)
{
    declaration.Property(name, setter, getter).template PropertyAttribute<CPlacePropGridEditable>();
}
} // namespace

void RegisterMeshModifiers()
{
    // Rows of the stage in the order of the application's registration list (the spline modifiers
    // between them join later: highlight and noise after the morph, the ray after the editable mesh).
    auto morph = DeclareModifier<CPlaceMeshMorphModifier>("PlaceSDK::CPlaceMeshMorphModifier");
    EditableProperty(morph, "Sprite", &CPlaceMeshMorphModifier::SetSprite, &CPlaceMeshMorphModifier::GetSprite);

    typedef CPlaceMeshHotelFlagModifier F;
    auto flag = DeclareModifier<F>("PlaceSDK::CPlaceMeshHotelFlagModifier");
    EditableProperty(flag, "Sprite", &F::SetSprite, &F::GetSprite);
    EditableProperty(flag, "FixTop", &F::SetFixTop, &F::GetFixTop);
    EditableProperty(flag, "FixLeft", &F::SetFixLeft, &F::GetFixLeft);
    EditableProperty(flag, "FixRight", &F::SetFixRight, &F::GetFixRight);
    EditableProperty(flag, "FixBottom", &F::SetFixBottom, &F::GetFixBottom);
    EditableProperty(flag, "Speed", &F::SetSpeed, &F::GetSpeed);
    EditableProperty(flag, "WaveAmp", &F::SetWaveAmp, &F::GetWaveAmp);
    EditableProperty(flag, "XAngle", &F::SetXAngle, &F::GetXAngle);
    flag.PropertyAttribute<CPlacePropGridScale>(DEGREES_PER_RADIAN);
    EditableProperty(flag, "YAngle", &F::SetYAngle, &F::GetYAngle);
    flag.PropertyAttribute<CPlacePropGridScale>(DEGREES_PER_RADIAN);
    EditableProperty(flag, "WaveDir", &F::SetWaveDir, &F::GetWaveDir);
    EditableProperty(flag, "Segments", &F::SetSegments, &F::GetSegments);
    EditableProperty(flag, "Size", &F::SetSize, &F::GetSize);
    EditableProperty(flag, "Start", &F::SetStart, &F::GetStart);

    auto editable = DeclareModifier<CPlaceEditableMeshModifier>("PlaceSDK::CPlaceEditableMeshModifier");
    EditableProperty(editable, "Sprite", &CPlaceEditableMeshModifier::SetSprite, &CPlaceEditableMeshModifier::GetSprite);
}

} // namespace PlaceSDK
