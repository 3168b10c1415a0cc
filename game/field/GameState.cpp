#include "game/field/GameState.h"

#include "engine/core/Exception.h"

CGameState::CGameState(CPartGame* gameScreen_, CGameApplication* application_, CSprFile* figuresSprites_,
                       CSprFile* gameSprites_, CSprFile* levelSprites_, int packIndex_, CGameSettings* settings_)
    : packIndex(packIndex_)
{
    for (int k = 0; k < TOOL_SLOTS; ++k)
    {
        toolSlots[k].index = k;
        toolSlots[k].owner = this;
    }
    levelSprites = levelSprites_;
    gameSprites = gameSprites_;
    figuresSprites = figuresSprites_;
    gameScreen = gameScreen_;
    application = application_;
    settings = settings_;
}

CGameState::~CGameState()
{
    for (Engine::ref_ptr<Engine::Controls::CBaseControl>* dialog : {&hintDialog, &hintDialog2})
    {
        if (Engine::Controls::CBaseControl::IsAlive(dialog->Get()))
            (*dialog)->Destroy();
        dialog->Reset();
    }
}

Engine::ref_ptr<CFieldItem> CGameState::GetItem(const CCell& cell) const
{
    if (!IsInArray(cell))
        return nullptr;
    return items[CellIndex(cell)];
}

Engine::ref_ptr<CFieldStaticItem> CGameState::GetStaticItem(const CCell& cell) const
{
    if (!IsInArray(cell))
        return nullptr;
    return staticItems[CellIndex(cell)];
}

namespace
{

void CheckWritableCell(const Engine::Geometry::CPoint& cell, const char* operation)
{
    if (!CGameState::IsInArray(cell))
        throw Engine::CException("CGameState::%s(...) : FAILED : Cell (%d, %d) lies outside the field", operation,
                                 cell.x, cell.y);
}

} // namespace

void CGameState::SetItem(int x, int y, CFieldItem* item)
{
    CheckWritableCell(CCell(x, y), "SetItem");
    items[CellIndex(CCell(x, y))] = item;
}

void CGameState::SetStaticItem(int x, int y, CFieldStaticItem* item)
{
    CheckWritableCell(CCell(x, y), "SetStaticItem");
    staticItems[CellIndex(CCell(x, y))] = item;
}
