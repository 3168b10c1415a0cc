#pragma once
// The records handed to the fixed-function lighting and fog operations of the driver interface.
// Their layouts are shared by the Direct3D 8 and OpenGL drivers; the software driver ignores them.

#include "engine/core/Color.h"

namespace Engine
{
namespace Graphics
{

// A spot cutoff of exactly this value marks a point light rather than a spot.
constexpr float LIGHT_POINT_CUTOFF = 3.1415927f;

struct SLight
{
    bool m_bDirectional = false;
    float m_fSpotExponent = 0.0f;
    // Half-angles in radians.
    float m_fSpotCutoff = LIGHT_POINT_CUTOFF;
    float m_fInnerAngle = 0.0f;
    float m_fConstantAttenuation = 1.0f;
    float m_fLinearAttenuation = 0.0f;
    float m_fQuadraticAttenuation = 0.0f;
    CColor m_Ambient;
    CColor m_Diffuse;
    CColor m_Specular;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    float m_Direction[3] = {0.0f, 0.0f, 1.0f};
};

struct SMaterial
{
    CColor m_Ambient;
    CColor m_Diffuse;
    CColor m_Specular;
    CColor m_Emissive;
    float m_fShininess = 0.0f;
};

// Fog modes.
enum EFogMode
{
    FOG_LINEAR = 1,
    FOG_EXPONENTIAL = 2,
    FOG_EXPONENTIAL_SQUARED = 3,
};

struct SFog
{
    int m_nMode = FOG_LINEAR;
    float m_fDensity = 0.0f;
    float m_fStart = 0.0f;
    float m_fEnd = 1.0f;
    CColor m_Color;
};

} // namespace Graphics
} // namespace Engine
