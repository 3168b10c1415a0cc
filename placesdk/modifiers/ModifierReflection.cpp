/*
 * Registers the six concrete mesh modifiers with the engine's reflection so that the property grid
 * can create and edit them. DeclareModifier gives each one its name, a void-pointer conversion,
 * CPlaceBaseMeshModifier as its base and a constructor taking the mesh object. Then each property
 * is added as a setter and getter pair. Every property gets the editable attribute. Fractions and
 * angles also get a scale attribute, so the grid shows and edits them in percent or degrees while
 * the modifier stores fractions and radians. The two attribute classes' destructors are defined
 * here.
 */
#include "placesdk/modifiers/ModifierReflection.h"

#include "engine/reflection/Reflector.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"

namespace PlaceSDK
{

CPlacePropGridEditable::~CPlacePropGridEditable() = default;
CPlacePropGridScale::~CPlacePropGridScale() = default;

namespace
{
// Degrees per radian, as the grid shows the flag's angles.
constexpr float DEGREES_PER_RADIAN = 57.29578f;
// Percent per fraction, as the grid shows the spline modifiers' lengths, offsets and widths.
constexpr float PERCENT_PER_FRACTION = 100.0f;

// A concrete modifier: its name, the conversion from void *, the base and the constructor.
template <class T>
Engine::Reflection::CDeclaration<T> DeclareModifier(const char* name)
{
    Engine::Reflection::CDeclaration<T> declaration = Engine::Reflection::Declare<T>(name);
    declaration.VoidPointerConverter().template Base<CPlaceBaseMeshModifier>().template Constructor<CPlaceMeshObject*>(
        "pMeshObject");
    return declaration;
}

// Adds the property and attaches the editable attribute through the value that Property returns,
// so that attribute always belongs to this property.
template <class T, class Setter, class Getter>
void EditableProperty(Engine::Reflection::CDeclaration<T>& declaration, const char* name, Setter setter, Getter getter)
{
    declaration.Property(name, setter, getter).template PropertyAttribute<CPlacePropGridEditable>();
}

// A fraction the grid shows in percent.
template <class T, class Setter, class Getter>
void PercentProperty(Engine::Reflection::CDeclaration<T>& declaration, const char* name, Setter setter, Getter getter)
{
    EditableProperty(declaration, name, setter, getter);
    // The scale is attached by a separate call made right after the property is added, as with the
    // flag's angles below. Keep it directly after the property it scales.
    declaration.template PropertyAttribute<CPlacePropGridScale>(PERCENT_PER_FRACTION);
}
} // namespace

// Every modifier lists Sprite among its properties. The spline ray also lists ParticleSprite.
// Property names are passed exactly as the setters and getters spell them.
void RegisterMeshModifiers()
{
    // Rows of the stage in the order of the application's registration list.
    auto morph = DeclareModifier<CPlaceMeshMorphModifier>("PlaceSDK::CPlaceMeshMorphModifier");
    EditableProperty(morph, "Sprite", &CPlaceMeshMorphModifier::SetSprite, &CPlaceMeshMorphModifier::GetSprite);

    typedef CPlaceMeshSplineHighlightModifier H;
    auto highlight = DeclareModifier<H>("PlaceSDK::CPlaceMeshSplineHighlightModifier");
    EditableProperty(highlight, "Sprite", &H::SetSprite, &H::GetSprite);
    EditableProperty(highlight, "Segments", &H::SetSegments, &H::GetSegments);
    PercentProperty(highlight, "Offset", &H::SetOffset, &H::GetOffset);
    PercentProperty(highlight, "Length", &H::SetLength, &H::GetLength);
    PercentProperty(highlight, "Width", &H::SetWidth, &H::GetWidth);
    EditableProperty(highlight, "NormalizeSpline", &H::SetNormalizeSpline, &H::GetNormalizeSpline);
    EditableProperty(highlight, "BothDirections", &H::SetBothDirections, &H::GetBothDirections);

    typedef CPlaceMeshSplineNoiseModifier N;
    auto noise = DeclareModifier<N>("PlaceSDK::CPlaceMeshSplineNoiseModifier");
    EditableProperty(noise, "Sprite", &N::SetSprite, &N::GetSprite);
    EditableProperty(noise, "VertexWeights", &N::SetVertexWeights, &N::GetVertexWeights);
    EditableProperty(noise, "Frequency", &N::SetFrequency, &N::GetFrequency);
    EditableProperty(noise, "Speed", &N::SetSpeed, &N::GetSpeed);
    EditableProperty(noise, "StrenghtX", &N::SetStrenghtX, &N::GetStrenghtX);
    EditableProperty(noise, "StrenghtY", &N::SetStrenghtY, &N::GetStrenghtY);
    EditableProperty(noise, "MeshRefinements", &N::SetMeshRefinements, &N::GetMeshRefinements);
    EditableProperty(noise, "MeshOptimizations", &N::SetMeshOptimizations, &N::GetMeshOptimizations);
    EditableProperty(noise, "SplineSubdivideDistance", &N::SetSplineSubdivideDistance, &N::GetSplineSubdivideDistance);
    EditableProperty(noise, "3DNoise", &N::Set3DNoise, &N::Get3DNoise);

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
    // This scale follows XAngle's property, and the one two lines down follows YAngle's. Both
    // angles are stored in radians and edited in degrees.
    flag.PropertyAttribute<CPlacePropGridScale>(DEGREES_PER_RADIAN);
    EditableProperty(flag, "YAngle", &F::SetYAngle, &F::GetYAngle);
    flag.PropertyAttribute<CPlacePropGridScale>(DEGREES_PER_RADIAN);
    EditableProperty(flag, "WaveDir", &F::SetWaveDir, &F::GetWaveDir);
    EditableProperty(flag, "Segments", &F::SetSegments, &F::GetSegments);
    EditableProperty(flag, "Size", &F::SetSize, &F::GetSize);
    EditableProperty(flag, "Start", &F::SetStart, &F::GetStart);

    auto editable = DeclareModifier<CPlaceEditableMeshModifier>("PlaceSDK::CPlaceEditableMeshModifier");
    EditableProperty(editable, "Sprite", &CPlaceEditableMeshModifier::SetSprite, &CPlaceEditableMeshModifier::GetSprite);

    typedef CPlaceMeshSplineRayModifier R;
    auto ray = DeclareModifier<R>("PlaceSDK::CPlaceMeshSplineRayModifier");
    EditableProperty(ray, "Segments", &R::SetSegments, &R::GetSegments);
    EditableProperty(ray, "Sprite", &R::SetSprite, &R::GetSprite);
    PercentProperty(ray, "Length", &R::SetLength, &R::GetLength);
    PercentProperty(ray, "Offset", &R::SetOffset, &R::GetOffset);
    PercentProperty(ray, "Width", &R::SetWidth, &R::GetWidth);
    EditableProperty(ray, "ShowParticle", &R::SetShowParticle, &R::GetShowParticle);
    EditableProperty(ray, "ParticleSprite", &R::SetParticleSprite, &R::GetParticleSprite);
    PercentProperty(ray, "ParticleOffset", &R::SetParticleOffset, &R::GetParticleOffset);
    PercentProperty(ray, "ParticleSize", &R::SetParticleSize, &R::GetParticleSize);
    EditableProperty(ray, "NormalizeSpline", &R::SetNormalizeSpline, &R::GetNormalizeSpline);
}

} // namespace PlaceSDK
