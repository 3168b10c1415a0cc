/*
 * Looks up the current player profile and the level packs for the field, and brings a profile's
 * saved pack and level indices back inside the loaded packs.
 */
#include "game/field/GameApplicationBase.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <algorithm>

CPlayerProfile* CGameApplicationBase::GetCurrentProfile() const
{
    if (m_pProfiles == nullptr)
        return nullptr;
    // The cast yields null when the store's current profile is some other profile type.
    return dynamic_cast<CPlayerProfile*>(m_pProfiles->GetCurrentProfile());
}

const CLevelPackDesc& CGameApplicationBase::GetLevelPack(int index) const
{
    // The negative check comes first, so the cast to size_t never turns a negative index into a
    // huge one.
    if (index < 0 || static_cast<size_t>(index) >= m_LevelPacks.size())
    {
        // The exception is built before logging so that the log line and the thrown error carry
        // the same message.
        const Engine::CException error("CGameApplication : FAILED : Level pack index %d out of range (pack count = %d)",
                                       index, static_cast<int>(m_LevelPacks.size()));
        // Without packs the fault is the file's, not the profile's.
        if (m_LevelPacks.empty())
            LogLevelValueRefusal("CGameApplication::GetLevelPack(...)", "no 'level' element", error);
        throw error;
    }
    return m_LevelPacks[static_cast<size_t>(index)];
}

CLevelPackDesc& CGameApplicationBase::GetLevelPack(int index)
{
    // The non-const overload reuses the const one's range check; the const_cast is valid because
    // this object is not const.
    return const_cast<CLevelPackDesc&>(static_cast<const CGameApplicationBase*>(this)->GetLevelPack(index));
}

bool CGameApplicationBase::ClampProfileProgress(CPlayerProfile& profile) const
{
    if (m_LevelPacks.empty())
        return false;
    const int pack = profile.GetPackIndex();
    const int level = profile.GetLevelIndex();
    const int packCount = static_cast<int>(m_LevelPacks.size());
    // For example, pack index 5 with 3 packs becomes 2, and -1 becomes 0.
    const int clampedPack = std::clamp(pack, 0, packCount - 1);
    const int levelCount = static_cast<int>(m_LevelPacks[static_cast<size_t>(clampedPack)].m_Levels.size());
    // The max keeps the upper bound at least 0, so a pack without levels gives level 0. For
    // example, level 4 in a pack of 3 levels becomes 2.
    const int clampedLevel = std::clamp(level, 0, std::max(levelCount - 1, 0));
    if (clampedPack == pack && clampedLevel == level)
        return false;
    Engine::CLog::GetInstance().WriteWarning(
        "CGameApplication : player profile '%s' : level pack index %d, level index %d outside the level data (%d "
        "packs, %d levels in pack index %d) : pack index %d, level index %d used",
        profile.GetName().GetString(), pack, level, packCount, levelCount, clampedPack, clampedPack, clampedLevel);
    // Only the clamped pair is written back; the caller decides whether to save the profile.
    profile.SetPackIndex(clampedPack);
    profile.SetLevelIndex(clampedLevel);
    return true;
}
