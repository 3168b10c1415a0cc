#include "particles/ZeltCurve.h"

#include "engine/core/Archive.h"

namespace ZeltParticles
{

// Counts are taken from the file as they come: each entry reads bytes, so a count larger than
// what the file holds ends in the archive's short-read error, never in a large allocation.
void CZeltCurve::Read(Engine::CArchive& archive)
{
    uint32_t count = archive.ReadDWord();
    m_Keys.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        CKey key;
        key.m_fTime = archive.ReadFloat();
        key.m_fValue = archive.ReadFloat();
        for (uint32_t& extra : key.m_Extra)
            extra = archive.ReadDWord();
        m_Keys.push_back(key);
    }
    m_bSmooth = archive.ReadBool();
}

void CZeltColorCurve::Read(Engine::CArchive& archive)
{
    uint32_t count = archive.ReadDWord();
    m_Keys.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        CKey key;
        key.m_fTime = archive.ReadFloat();
        for (float& component : key.m_Color)
            component = archive.ReadFloat();
        m_Keys.push_back(key);
    }
    m_nRepeatCount = static_cast<int32_t>(archive.ReadDWord());
    m_bRandomStart = archive.ReadBool();
}

} // namespace ZeltParticles
