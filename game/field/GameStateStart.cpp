// The level start's appearance of the cells, diagonal by diagonal.

#include "game/field/GameState.h"

#include <algorithm>

// Reveals the field diagonal by diagonal as x runs from 0 to 1. Cell (j, i) starts at (i+j)*s and
// fades in over t. With width 8, height 6, s 0.1 and t 0.5, total is 0.1*13 + 0.4 = 1.7. The last
// diagonal, i+j = 12, starts at 1.2 and reaches full alpha exactly at x = 1. When t is at most s,
// total stays s*(w+h-1).
void CGameState::UpdateRowAppear(float x)
{
    const float t = settings->GetFloat("row_appear_time");
    const float s = settings->GetFloat("row_appear_step");
    float total = s * static_cast<float>(fieldWidth + fieldHeight - 1);
    if (t > s)
        total = (t - s) + total;
    const float position = x * total;
    for (int i = 0; i < fieldHeight; ++i)
    {
        for (int j = 0; j < fieldWidth; ++j)
        {
            const float start = static_cast<float>(i + j) * s;
            // Without a fade time a cell shows as soon as its diagonal starts.
            const float h = t > 0.0f ? static_cast<float>((position - start) / t) : (position >= start ? 1.0f : 0.0f);
            // The clamp keeps alpha at 0 before a cell's diagonal starts and at 1 after its fade
            // ends.
            const float v = std::clamp(h, 0.0f, 1.0f);
            const CCell cell(j, i);
            Engine::ref_ptr<CFieldItem> item = GetItem(cell);
            if (IsLive(item))
                item->m_fAlpha = v;
            Engine::ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
            if (IsLive(ground))
                ground->m_fAlpha = v;
        }
    }
}

// Recreates count relics assembled in earlier levels from the objects "relic1" to "relicN" of the
// "relic_tiles" layer, each starting and ending at its object's centre. The new relics are
// appended, then stable-sorted with CompareRelicOrder, so equal entries keep their insertion
// order. relicCount is set to count, not added to.
int CGameState::CreateCollectedRelics(int count)
{
    Engine::Graphics::PlaceFile::CPlaceLayer& layer = levelPlace->GetLayer("relic_tiles");
    for (int i = 1; i <= count; ++i)
    {
        Engine::Graphics::PlaceFile::CPlaceObject& object =
            layer.GetObject(Engine::CString::Format("relic%d", i).GetString());
        const int index = GetRelicTileIndex(&object);
        const Engine::Geometry::CVector2 centre = object.GetCenterF();
        Engine::Graphics::PlaceFile::CPlaceSpriteObject& sprite = object.AsSpriteObject();
        Engine::ref_ptr<CCollectedRelic> relic = new CCollectedRelic(
            *settings, this, sprite.GetSprite(), fieldEffects.Get(), index, centre.x, centre.y, centre.x, centre.y);
        // An earlier level's relic rests at its place: arrived, so it never flies in with its sounds.
        relic->SetArrived();
        assembledRelics.push_back(relic);
    }
    std::stable_sort(assembledRelics.begin(), assembledRelics.end(), CompareRelicOrder);
    relicCount = count;
    return count;
}

void CGameState::UpdateAnimationsOnly(Engine::ref_ptr<CTimeObject> parent, double time, double dt)
{
    // While the relic-done timeline runs, its four curves give fade, x, y and scale, and a missing
    // curve reads 0. Otherwise fade 0, scale 1 and the stored centre are used.
    if (IsLive(relicDoneTimeline))
    {
        relicDoneTimeline->Update(time, dt);
        auto value = [this](int k) {
            const CEasyCurve* curve = static_cast<const CEasyCurve*>(relicDoneCurves[k].Get());
            return curve ? curve->GetValue() : 0.0f;
        };
        relicDoneFade = value(0);
        relicDonePos = Engine::Geometry::CVector2(value(1), value(2));
        relicDoneScale = value(3);
    }
    else
    {
        relicDoneFade = 0.0f;
        relicDoneScale = 1.0f;
        relicDonePos = relicDoneCentre;
    }
    UpdateFlyingRelics(parent, time);
    UpdateToolSlots(parent, dt);
    ScrollTowardsWalker(parent, dt);
    UpdateStones(parent, time);
    UpdateFlyingScores(parent, time);
    UpdateCollectedBonuses(parent, time, dt);
    UpdateCollectedTools(parent, time, dt);
    UpdateDestroyingItems(parent, time, dt);
}
