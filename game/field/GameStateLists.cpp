// Items leaving play, falling columns, the lists of objects that live above the field for a
// while with their per-tick passes and busy tests, and the display slot numbers.

#include "game/field/GameState.h"

using Engine::ref_ptr;

void CGameState::SetItemRemoved(ref_ptr<CFieldItem> item, const CCell& cell, double time)
{
    if (!IsLive(item))
        return;
    item->m_bRemoved = true;
    item->m_dRemoveTime = time;
    item->m_nLastCellX = cell.x;
    item->m_nLastCellY = cell.y;
    destroyingItems.push_back(item);
}

void CGameState::StartRemoveCurve(double time)
{
    const float duration = settings->GetFloat("item_destroy_time");
    itemDestroyCurve = new CEasyCurve(nullptr, 0.0f, 1.0f, time, duration, 0.0, 0.0);
}
