#pragma once
// The reflection of the mesh modifiers: the editing-grid attributes of their properties and the
// registration of the morph, spline highlight, spline noise, waving flag, editable mesh and spline
// ray modifiers (stage REGISTRATION_MESH_MODIFIERS, after the two bases).

#include "engine/reflection/TypeInfo.h"

namespace PlaceSDK
{

// The property grid offers the property for editing.
class CPlacePropGridEditable : public Engine::Reflection::CCustomAttribute
{
public:
    ~CPlacePropGridEditable() override;
};

// The property grid shows and edits the value times the factor (radians as degrees, fractions as
// percent).
class CPlacePropGridScale : public Engine::Reflection::CCustomAttribute
{
public:
    explicit CPlacePropGridScale(float scale) : m_fScale(scale) {}
    ~CPlacePropGridScale() override;
    float GetScale() const { return m_fScale; }

private:
    float m_fScale;
};

// Each concrete modifier with its base, its "pMeshObject" constructor and its properties.
void RegisterMeshModifiers();

} // namespace PlaceSDK
