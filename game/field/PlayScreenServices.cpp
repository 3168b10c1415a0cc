/*
 * Gives the field the profile store's current profile as the game's own type.
 */
#include "game/field/PlayScreenServices.h"

CPlayerProfile* CGameApplication::GetCurrentProfile() const
{
    if (m_pProfiles == nullptr)
        return nullptr;
    return dynamic_cast<CPlayerProfile*>(m_pProfiles->GetCurrentProfile());
}
