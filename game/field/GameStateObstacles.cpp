// Obstacles: the particle effects of broken obstacles, the fire emitters that follow the scroll,
// and the lever that sets off a charge, releases a stone or opens the lattices.

#include "game/field/GameState.h"

#include "engine/particles/ZeltParticleEmitter.h"

#include <cstdlib>

using Engine::ref_ptr;
using Engine::Geometry::CVector2;

// Gives the screen position of a cell's centre, scroll included: with cellWidth 40 and
// scrollOffset.x 10, column 2 gives (2 + 0.5) * 40 + 10 = 110.
CVector2 CGameState::GetCellCenter(int x, int y) const
{
    return CVector2((static_cast<float>(x) + 0.5f) * cellWidth + scrollOffset.x,
                    (static_cast<float>(y) + 0.5f) * cellHeight + scrollOffset.y);
}

// Without fieldEffects nothing is shown. Otherwise it creates the named emitter at the given time
// and places it at the cell's centre, using the scroll offset of the moment of the call.
void CGameState::PlayCellEffect(const char* name, int x, int y, double time)
{
    if (!fieldEffects)
        return;
    ref_ptr<Engine::Particles::CZeltParticleEmitter> emitter =
        fieldEffects->CreateEmitter(name, static_cast<float>(time));
    const CVector2 centre = GetCellCenter(x, y);
    emitter->SetPosition(centre.x, centre.y, 0.0f);
}

// Like the four after it, this only picks the effect name for PlayCellEffect.
void CGameState::PlayWebOffEffect(int x, int y, double time)
{
    PlayCellEffect("web_off", x, y, time);
}

void CGameState::PlayGrassOffEffect(int x, int y, double time)
{
    PlayCellEffect("travka_off", x, y, time);
}

void CGameState::PlayFireOffEffect(int x, int y, double time)
{
    PlayCellEffect("fire_off", x, y, time);
}

void CGameState::PlayEarthEffect(int x, int y, double time)
{
    PlayCellEffect("earth", x, y, time);
}

void CGameState::PlayStoneEffect(int x, int y, double time)
{
    PlayCellEffect("stone", x, y, time);
}

// Runs only when fireEmitterSet is on. It visits every cell, and for each live ground with m_bFire
// it sets the inner emitter's offset to the current scrollOffset.
void CGameState::PlaceFireEmitters()
{
    if (!fireEmitterSet)
        return;
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const ref_ptr<CFieldStaticItem>& ground = staticItems[CellIndex(CCell(x, y))];
            if (!IsLive(ground) || !ground->m_bFire)
                continue;
            ref_ptr<Engine::Particles::CZeltParticleEmitter> emitter = ground->GetFireEmitter();
            // Grounds whose emitter is dead or has no inner emitter are skipped.
            if (IsLive(emitter) && emitter->GetEmitter())
                emitter->GetEmitter()->SetOffset(scrollOffset.x, scrollOffset.y, 0.0f);
        }
    }
}

// Chooses one target by Manhattan distance from (x, y). A charge wins if it lies strictly nearer
// than the nearest stone that is neither rolled nor starting to roll. If there is no such charge,
// that stone is used. With neither, lattices open.
void CGameState::PullLever(CWalker& walker, ref_ptr<CTimeObject> parent, int x, int y, double time)
{
    // Holds the nearest distance so far; 100000 stands for no target, so anything at that distance
    // or farther is never chosen.
    int best = 100000;
    ref_ptr<CStone> stone;
    // The list is walked from the back and only a strictly smaller distance replaces the best.
    // Among equally near stones, the one closest to the end of stones wins.
    for (auto it = stones.rbegin(); it != stones.rend(); ++it)
    {
        const ref_ptr<CStone>& candidate = *it;
        if (!IsLive(candidate) || candidate->m_bRolled || candidate->m_bStartRoll)
            continue;
        const int distance = std::abs(x - candidate->m_nCellX) + std::abs(y - candidate->m_nCellY);
        if (distance < best)
        {
            best = distance;
            stone = candidate;
        }
    }
    bool charged = false;
    CCell charge;
    // The search starts from the stone's distance, so a tie between a charge and a stone goes to
    // the stone. Among equally near charges, the first in row-major order wins.
    for (int row = 0; row < fieldHeight; ++row)
    {
        for (int column = 0; column < fieldWidth; ++column)
        {
            const int distance = std::abs(x - column) + std::abs(y - row);
            if (distance < best && IsDynamiteCell(*this, CCell(column, row), 0))
            {
                best = distance;
                charge = CCell(column, row);
                charged = true;
            }
        }
    }
    if (charged)
    {
        ExplodeCharges(walker, parent.Get(), charge, time);
        return;
    }
    if (stone)
    {
        // Only sets m_bStartRoll; nothing here moves the stone.
        stone->m_bStartRoll = true;
        return;
    }
    // The break ends only the column loop. In each row, the first lattice cell from the left
    // opens, each with its own effect and sound.
    for (int row = 0; row < fieldHeight; ++row)
    {
        for (int column = 0; column < fieldWidth; ++column)
        {
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(column, row));
            if (!IsLive(ground) || !ground->m_bLattice)
                continue;
            ground->m_bLattice = false;
            ForgetGroundCell(CCell(column, row));
            PlayCellEffect("lattice", column, row, time);
            GetSoundPart()->PlayFX("lattice");
            break;
        }
    }
}

// Sets a 0.5 start delay on the walker before the blast. The blast is not by match stick, so clear
// counts drop.
void CGameState::ExplodeCharges(CWalker& walker, CTimeObject* parent, const CCell& charge, double time)
{
    walker.m_fStartDelay = 0.5f;
    BlastCharges(charge, parent, time, false);
}

void CGameState::BlastCharges(const CCell& charge, CTimeObject* parent, double time, bool byMatchStick)
{
    std::vector<CCell> charges;
    CollectDynamiteCells(charge, charges);
    // Time since the parent's start, 0 without a parent; handed to SetItemRemoved for each removed
    // item.
    const double elapsed = parent ? parent->GetCurrentTime() - parent->GetStart() : 0.0;
    bool removed = false;
    for (const CCell& d : charges)
    {
        ref_ptr<CFieldStaticItem> centre = GetStaticItem(d);
        if (!IsLive(centre))
            continue;
        PlayCellEffect("dynamite", d.x, d.y, time);
        centre->m_bDynamite = false;
        ForgetGroundCell(d);
        // Hits the 3 x 3 block around each live charge and skips cells outside the field. A cell
        // covered by two charges is hit twice.
        for (int row = d.y - 1; row <= d.y + 1; ++row)
        {
            for (int column = d.x - 1; column <= d.x + 1; ++column)
            {
                const CCell e(column, row);
                if (!IsInField(e))
                    continue;
                // A blast by match stick cancels any swap pending on each hit cell.
                if (byMatchStick)
                    CancelSwapAt(e);
                ref_ptr<CFieldItem> item = GetItem(e);
                if (IsLive(item))
                {
                    if (item->m_bOnEarth)
                        PlayEarthEffect(column, row, time);
                    item->m_bOnEarth = false;
                    ForgetItemCell(e);
                    // Kind-1000 items and bonuses stay in place; they only lose the earth flag.
                    if (!item->IsKind1000() && !item->IsBonus())
                    {
                        SetItemRemoved(item, e, elapsed);
                        SetItem(column, row, nullptr);
                        removed = true;
                    }
                }
                ref_ptr<CFieldStaticItem> ground = GetStaticItem(e);
                if (IsLive(ground))
                {
                    // Only a blast not set off by match stick lowers the clear count, by one per
                    // hit and never below zero.
                    if (!byMatchStick && ground->m_nClearCount > 0)
                        --ground->m_nClearCount;
                    if (ground->m_bStone)
                        PlayStoneEffect(column, row, time);
                    ground->m_bLattice = false;
                    ground->m_bStone = false;
                    ground->m_bHole = false;
                    ForgetGroundCell(e);
                }
            }
        }
    }
    // The sound plays once per call, even if no charge was live. The remove curve starts only if
    // at least one item left the field.
    GetSoundPart()->PlayFX("dynamite_explosion");
    if (removed)
        StartRemoveCurve(time);
}
