// The view after the first walker: how far she stands outside the view rectangle, and the scroll
// offset gliding towards her.

#include "game/field/GameState.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cmath>

using Engine::Geometry::CVector2;

namespace
{

// The value moved into [low, high] (low wins over a reversed range).
float ClampInto(float value, float low, float high)
{
    return std::max(low, std::min(value, high));
}

// How far a value lies outside [low, high]; 0 inside.
float Outside(float value, float low, float high)
{
    if (value < low)
        return value - low;
    if (value > high)
        return value - high;
    return 0.0f;
}

} // namespace

CVector2 CGameState::GetWalkerViewOffset() const
{
    if (walkers.empty())
        return CVector2(0.0f, 0.0f);
    const CVector2 foot = walkers.front().GetScreenPosition(true);
    return CVector2(Outside(foot.x, viewRect[0], viewRect[2]), Outside(foot.y, viewRect[1], viewRect[3]));
}

bool CGameState::IsWalkerOutOfView() const
{
    if (walkers.empty())
        return false;
    const CVector2 offset = GetWalkerViewOffset();
    return offset.x != 0.0f || offset.y != 0.0f;
}

void CGameState::ScrollTowardsWalker(Engine::ref_ptr<CTimeObject>, double dt)
{
    if (walkers.empty() || IsHintOpen())
        return;
    float speed = static_cast<float>(80.0 * dt);
    const CVector2 offset = GetWalkerViewOffset();
    if (offset.x == 0.0f && offset.y == 0.0f)
    {
        ScrollViewBy(CVector2(0.0f, 0.0f), speed);
        return;
    }
    if (walkers.front().m_bWaitForView)
        speed *= 1.5f;
    CVector2 direction = offset;
    direction.Normalize();
    ScrollViewBy(CVector2(-speed * direction.x, -speed * direction.y), speed);
}

void CGameState::ScrollViewBy(const CVector2& move, float largestStep)
{
    if (walkers.empty())
        return;
    // The offset that keeps her foot inside the view rectangle: the offset plus the move, held
    // between the rectangle's sides less the foot. (Holding foot + offset inside the rectangle and
    // taking the foot away again would round the sum: floored, it drops a whole pixel now and then
    // while she walks inside the rectangle, and the view creeps away from her.)
    const CVector2 foot = walkers.front().GetScreenPosition(false);
    const float scrollX = ClampInto(scrollOffset.x + move.x, viewRect[0] - foot.x, viewRect[2] - foot.x);
    const float scrollY = ClampInto(scrollOffset.y + move.y, viewRect[1] - foot.y, viewRect[3] - foot.y);
    const CVector2 scroll(std::floor(scrollX), std::floor(scrollY));
    const CVector2 step(scroll.x - scrollOffset.x, scroll.y - scrollOffset.y);
    const float length = std::sqrt(step.x * step.x + step.y * step.y);
    if (largestStep >= length)
        scrollOffset = scroll;
    else
    {
        scrollOffset.x += step.x * largestStep / length;
        scrollOffset.y += step.y * largestStep / length;
    }
}

CVector2 CGameState::GetToolBarPosition() const
{
    if (!gamePlace)
        throw Engine::CException("CGameState::GetToolBarPosition() : FAILED : The record has no game layout");
    return gamePlace->GetLayer("top_menu").GetObject("tool_pos").GetCenterF();
}
