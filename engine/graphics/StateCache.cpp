// The render-state cache of CGraphics and its recording-mode helpers. Outside recording mode the
// 2-D layer writes wanted values only; ApplyPendingStates sends the differences just before a
// draw, so a driver sees only the changes that matter. In recording mode (the dirty-rectangle
// recorder is alive) the blend pair and the blend switch are captured per quad instead, and the
// other changes reach the driver at once.
#include "engine/graphics/Graphics.h"

namespace Engine
{
namespace Graphics
{

// Marks each entry as unknown with -1. When the current cache holds these values,
// ApplyPendingStates sees a difference from any wanted value other than -1 and resends it.
void CGraphics::SStateCache::SetUnknown()
{
    for (int& state : m_Switches)
        state = -1;
    m_nBlendSource = -1;
    m_nBlendDest = -1;
    m_nMinFilter = -1;
    m_nMagFilter = -1;
    m_nMipFilter = -1;
}

// Recording means a dirty-rectangle recorder exists and still holds a reference. A recorder whose
// count has dropped to 0 counts as not recording.
bool CGraphics::IsRecording() const
{
    return m_pDirtyRects && m_pDirtyRects->GetRefCount() > 0;
}

void CGraphics::SetBlendPair(int source, int destination)
{
    // While recording, the pair goes only into the recorded fields, and the wanted pair keeps its
    // earlier value for when recording ends.
    if (IsRecording())
    {
        m_nRecordedBlendSource = source;
        m_nRecordedBlendDest = destination;
    }
    else
    {
        m_Wanted.m_nBlendSource = source;
        m_Wanted.m_nBlendDest = destination;
    }
}

void CGraphics::EnableAlphaBlend()
{
    if (IsRecording())
    {
        m_bRecordedBlendEnable = true;
        // The switch also goes to the driver at once, because ApplyPendingStates does nothing
        // while recording.
        gSwitch(RS_ALPHA_BLEND, true);
    }
    else
    {
        m_Wanted.m_Switches[RS_ALPHA_BLEND] = 1;
    }
}

void CGraphics::DisableState(int state)
{
    // This pseudo-state is a flag of the graphics object, not a driver switch, so it never reaches
    // the cache or the driver.
    if (state == RS_CULL_OFFSCREEN_SPRITES)
    {
        m_bCullOffScreenSprites = false;
        return;
    }
    if (IsRecording())
    {
        if (state == RS_ALPHA_BLEND)
            m_bRecordedBlendEnable = false;
        gSwitch(state, false);
    }
    else if (state >= 0 && state < RENDER_STATE_COUNT)
    {
        m_Wanted.m_Switches[state] = 0;
    }
}

void CGraphics::SetStageFilter(int stage, int minFilter, int magFilter)
{
    // Only stage 0 is cached. Other stages, and any stage while recording, go to the driver at
    // once. The mip filter is always point.
    if (stage == 0 && !IsRecording())
    {
        m_Wanted.m_nMinFilter = minFilter;
        m_Wanted.m_nMagFilter = magFilter;
        m_Wanted.m_nMipFilter = FILTER_POINT;
    }
    else
    {
        SetTextureFiltering(stage, minFilter, magFilter, FILTER_POINT, 0);
    }
}

void CGraphics::ResetFilterToPoint()
{
    if (IsRecording())
    {
        SetTextureFiltering(0, FILTER_POINT, FILTER_POINT, FILTER_POINT, 0);
    }
    else
    {
        m_Wanted.m_nMinFilter = FILTER_POINT;
        m_Wanted.m_nMagFilter = FILTER_POINT;
        m_Wanted.m_nMipFilter = FILTER_POINT;
    }
}

// Sends each wanted value that differs from the current one, then stores it as current. With full
// false only the filters are compared, so switches and the blend pair stay pending. Example:
// wanted blend (5, 6) against current (5, 7) calls SetBlendFunc with BLEND_UNCHANGED_SOURCE, so
// only the destination factor needs sending.
void CGraphics::ApplyPendingStates(bool full)
{
    if (IsRecording())
        return;
    if (full)
    {
        for (int state = 0; state < RENDER_STATE_COUNT; ++state)
        {
            if (m_Wanted.m_Switches[state] != m_Current.m_Switches[state])
            {
                gSwitch(state, m_Wanted.m_Switches[state] != 0);
                m_Current.m_Switches[state] = m_Wanted.m_Switches[state];
            }
        }
        const bool sameSource = m_Wanted.m_nBlendSource == m_Current.m_nBlendSource;
        const bool sameDest = m_Wanted.m_nBlendDest == m_Current.m_nBlendDest;
        if (!sameSource || !sameDest)
        {
            SetBlendFunc(m_Wanted.m_nBlendSource, m_Wanted.m_nBlendDest,
                         (sameSource ? BLEND_UNCHANGED_SOURCE : 0) | (sameDest ? BLEND_UNCHANGED_DEST : 0));
            m_Current.m_nBlendSource = m_Wanted.m_nBlendSource;
            m_Current.m_nBlendDest = m_Wanted.m_nBlendDest;
        }
    }
    int unchanged = 0;
    if (m_Wanted.m_nMinFilter == m_Current.m_nMinFilter)
        unchanged |= FILTER_UNCHANGED_MIN;
    if (m_Wanted.m_nMagFilter == m_Current.m_nMagFilter)
        unchanged |= FILTER_UNCHANGED_MAG;
    if (m_Wanted.m_nMipFilter == m_Current.m_nMipFilter)
        unchanged |= FILTER_UNCHANGED_MIP;
    // SetTextureFiltering is skipped only when all three filters match. Otherwise the mask tells
    // it which filters it may leave alone.
    if (unchanged != (FILTER_UNCHANGED_MIN | FILTER_UNCHANGED_MAG | FILTER_UNCHANGED_MIP))
        SetTextureFiltering(0, m_Wanted.m_nMinFilter, m_Wanted.m_nMagFilter, m_Wanted.m_nMipFilter, unchanged);
    m_Current.m_nMinFilter = m_Wanted.m_nMinFilter;
    m_Current.m_nMagFilter = m_Wanted.m_nMagFilter;
    m_Current.m_nMipFilter = m_Wanted.m_nMipFilter;
}

// Forgets what the driver holds, so the next ApplyPendingStates resends it. With all false only
// the filters are forgotten, and the cached switches and blend pair are kept.
void CGraphics::ResetStateCache(bool all)
{
    if (all)
    {
        for (int& state : m_Current.m_Switches)
            state = -1;
        m_Current.m_nBlendSource = -1;
        m_Current.m_nBlendDest = -1;
    }
    m_Current.m_nMinFilter = -1;
    m_Current.m_nMagFilter = -1;
    m_Current.m_nMipFilter = -1;
}

} // namespace Graphics
} // namespace Engine
