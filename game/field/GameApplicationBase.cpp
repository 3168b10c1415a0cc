#include "game/field/GameApplicationBase.h"

CPlayerProfile* CGameApplicationBase::GetCurrentProfile() const
{
    if (m_pProfiles == nullptr)
        return nullptr;
    return dynamic_cast<CPlayerProfile*>(m_pProfiles->GetCurrentProfile());
}
