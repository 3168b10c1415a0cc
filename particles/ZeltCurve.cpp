#include "particles/ZeltCurve.h"

#include "engine/core/Archive.h"

#include <algorithm>
#include <cmath>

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

namespace
{

// The index k of the first key whose successor's time is not less than x, or -1 when there is
// none (x past every key, or not a number).
template <typename TKey> int FindSegment(const std::vector<TKey>& keys, float x)
{
    for (size_t k = 0; k + 1 < keys.size(); ++k)
        if (keys[k + 1].m_fTime >= x)
            return static_cast<int>(k);
    return -1;
}

// The position of x between key times a and b; 1 where they do not span an interval (keys out of
// order in the file).
float SegmentPosition(float a, float b, float x)
{
    float span = b - a;
    if (!(span > 0))
        return 1;
    return std::clamp((x - a) / span, 0.0f, 1.0f);
}

} // namespace

float CZeltCurve::Evaluate(float x) const
{
    if (m_Keys.empty())
        return 0;
    if (m_Keys.size() == 1 || x <= m_Keys.front().m_fTime)
        return m_Keys.front().m_fValue;
    if (x >= m_Keys.back().m_fTime)
        return m_Keys.back().m_fValue;
    int k = FindSegment(m_Keys, x);
    if (k < 0)
        return m_Keys.back().m_fValue;
    const CKey& a = m_Keys[static_cast<size_t>(k)];
    const CKey& b = m_Keys[static_cast<size_t>(k) + 1];
    float u = SegmentPosition(a.m_fTime, b.m_fTime, x);
    if (m_bSmooth)
        u = (3 - 2 * u) * u * u;
    return a.m_fValue + (b.m_fValue - a.m_fValue) * u;
}

float CZeltCurve::GetMaxMagnitude() const
{
    float largest = 0;
    for (const CKey& key : m_Keys)
        largest = std::max(largest, std::fabs(key.m_fValue));
    return largest;
}

void CZeltColorCurve::Evaluate(float x, float color[4]) const
{
    if (m_Keys.empty())
    {
        std::fill(color, color + 4, 1.0f);
        return;
    }
    const CKey* result = &m_Keys.front();
    const CKey* next = nullptr;
    float u = 0;
    if (m_Keys.size() > 1 && x > m_Keys.front().m_fTime)
    {
        float first = m_Keys.front().m_fTime;
        float span = m_Keys.back().m_fTime - first;
        bool repeat = m_nRepeatCount > 1 && span > 0;
        if (repeat)
            x = std::fmod(x * static_cast<float>(m_nRepeatCount), span) + first;
        int k = repeat || x < m_Keys.back().m_fTime ? FindSegment(m_Keys, x) : -1;
        if (k < 0)
            result = &m_Keys.back();
        else
        {
            result = &m_Keys[static_cast<size_t>(k)];
            next = result + 1;
            u = SegmentPosition(result->m_fTime, next->m_fTime, x);
        }
    }
    for (int c = 0; c < 4; ++c)
        color[c] = next ? result->m_Color[c] + (next->m_Color[c] - result->m_Color[c]) * u : result->m_Color[c];
}

} // namespace ZeltParticles
