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

    std::vector<CKey> m_Keys;
    int32_t m_nRepeatCount = 0;
    bool m_bRandomStart = false;
};

} // namespace ZeltParticles
