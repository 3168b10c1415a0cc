#pragma once
// The noise float controller: a smooth pseudo-random wobble from one-dimensional gradient noise,
// scaled by a strength (the reflected property "Strenght", as scene files name it), optionally
// shifted to positive values, faded in over a ramp time and offset by a constant. It is evaluated
// every frame and ignores values set on it.

#include "engine/scene/ControllerInterfaces.h"
#include "engine/scene/StdController.h"

namespace Engine
{
namespace Scene
{

class CNoiseFloatControl : public CStdController, public IFloatController
{
public:
    CNoiseFloatControl();

    CString GetName() const override;
    // The controller part (without the curve lists' chunk), then chunk 0x1CE with the fields.
    bool Serialize(CArchive& archive, uint32_t version) override;
    bool IsConstant() const override;
    // Wider than any scene time.
    STimeRange GetTimeRange(int flag) const override;
    void GetRawValue(double time, Reflection::CValue& value) override;

    float GetNoiseValue(double time) const;

    void SetStrenght(float strength) { m_fStrength = strength; }
    float GetStrenght() const { return m_fStrength; }

    float m_fSeed = 1000.0f;
    float m_fFrequency = 1.0f;
    float m_fStrength = 10.0f;
    float m_fRampTime = 0.0f;
    float m_fReserved = 0.0f;
    float m_fOffset = 0.0f;
    bool m_bPositive = false;
};

} // namespace Scene
} // namespace Engine
