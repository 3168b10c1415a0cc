// The sprites of a bonus item.

#include "game/field/GameState.h"

// Gives the item the sprites of bonus k counted from one, so k = 0 takes "bonus1" and "bonus1_v".
void CGameState::SetBonusSprites(int k, Engine::ref_ptr<CFieldItem> item)
{
    item->m_pSprite = figuresSprites->GetSprite(Engine::CString::Format("bonus%d", k + 1).GetString());
    item->m_pSpriteV = figuresSprites->GetSprite(Engine::CString::Format("bonus%d_v", k + 1).GetString());
}
