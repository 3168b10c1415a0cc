#include "game/field/GameApplicationBase.h"

#include "engine/core/Exception.h"

CPlayerProfile* CGameApplicationBase::GetCurrentProfile() const
{
    if (m_pProfiles == nullptr)
        return nullptr;
    return dynamic_cast<CPlayerProfile*>(m_pProfiles->GetCurrentProfile());
}

const CLevelPackDesc& CGameApplicationBase::GetLevelPack(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LevelPacks.size())
        throw Engine::CException("CGameApplication : FAILED : Level pack index %d out of range (pack count = %d)",
                                 index, static_cast<int>(m_LevelPacks.size()));
    return m_LevelPacks[static_cast<size_t>(index)];
}

CLevelPackDesc& CGameApplicationBase::GetLevelPack(int index)
{
    return const_cast<CLevelPackDesc&>(static_cast<const CGameApplicationBase*>(this)->GetLevelPack(index));
}
