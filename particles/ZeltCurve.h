#pragma once
// Parameter curves of effect files: keyed values and keyed colours, as read from the file.

#include <cstdint>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace ZeltParticles
{

class CZeltCurve
{
public:
    struct CKey
    {
        float m_fTime = 0;
        float m_fValue = 0;
        // Stored with the key in the order of the file; they play no part in the value.
        uint32_t m_Extra[5] = {};
    };

    void Read(Engine::CArchive& archive);
    // The value at x: 0 without keys, the one key's value, the end values outside the keys' times,
    // else the value between the neighbouring keys (eased when smooth).
    float Evaluate(float x) const;
    // The largest absolute value of a key (0 without keys).
    float GetMaxMagnitude() const;

    std::vector<CKey> m_Keys;
    bool m_bSmooth = false;
};

class CZeltColorCurve
{
public:
    struct CKey
    {
        float m_fTime = 0;
        float m_Color[4] = {}; // r, g, b, a
    };

    void Read(Engine::CArchive& archive);
    // The colour at x (r, g, b, a), repeated `repeat count` times over the keys' span when that is
    // above 1. Without keys: opaque white (the frame's own colours); a span of no length does not
    // repeat.
    void Evaluate(float x, float color[4]) const;

    std::vector<CKey> m_Keys;
    int32_t m_nRepeatCount = 0;
    bool m_bRandomStart = false;
};

} // namespace ZeltParticles
