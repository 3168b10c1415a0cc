/*
 * Keeps the player profiles as a vector of owned pointers, plus a current profile that must be one
 * of them, and moves the whole store through an archive. Storing writes the count, then each
 * profile writes itself, then the current profile's index. Loading reads in the same order, makes
 * each profile through the derived CreateProfile, and swaps the new list in only after the index
 * has been read. GetProfileIndexSafe is the membership check used both when a current profile is
 * set and when it is stored.
 */
#include "engine/core/StdGamePlayerProfiles.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"

#include "platform/kernel/Runtime.h"

#include <memory>

namespace Engine
{

void CStdGamePlayerProfile::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
        archive.WriteString(m_Name);
    else
        archive.ReadString(m_Name);
}

CStdGamePlayerProfiles::CStdGamePlayerProfiles() : m_pCurrentProfile(nullptr)
{
}

CStdGamePlayerProfiles::~CStdGamePlayerProfiles()
{
    DeleteProfiles();
}

void CStdGamePlayerProfiles::DeleteProfiles()
{
    // The current pointer is cleared first, so it never points at a profile deleted below.
    m_pCurrentProfile = nullptr;
    for (CStdGamePlayerProfile* profile : m_Profiles)
        delete profile;
    m_Profiles.clear();
}

void CStdGamePlayerProfiles::AddProfile(CStdGamePlayerProfile* profile)
{
    m_Profiles.push_back(profile);
}

CStdGamePlayerProfile* CStdGamePlayerProfiles::RemoveProfileAt(int index)
{
    if (index < 0 || index >= GetProfileCount())
        return nullptr;
    CStdGamePlayerProfile* profile = m_Profiles[static_cast<size_t>(index)];
    // The profile is only unlinked, not deleted: the returned pointer hands ownership to the
    // caller.
    m_Profiles.erase(m_Profiles.begin() + index);
    if (profile == m_pCurrentProfile)
        m_pCurrentProfile = nullptr;
    return profile;
}

void CStdGamePlayerProfiles::SetCurrentProfile(CStdGamePlayerProfile* profile)
{
    // Called only for its throw; a profile outside the list leaves the current one unchanged.
    if (profile)
        GetProfileIndexSafe(profile);
    m_pCurrentProfile = profile;
}

bool CStdGamePlayerProfiles::HasProfile(const CString& name) const
{
    for (const CStdGamePlayerProfile* profile : m_Profiles)
    {
        if (CompareProfileName(name, profile->GetName()) == 0)
            return true;
    }
    return false;
}

int CStdGamePlayerProfiles::CompareProfileName(const CString& name, const CString& profileName)
{
    if (name.IsNil() || profileName.IsNil())
    {
        if (name.IsNil() && profileName.IsNil())
            return 0;
        return profileName.IsNil() ? -1 : 1;
    }
    return _stricmp(name.GetString(), profileName.GetString());
}

int CStdGamePlayerProfiles::GetProfileIndexSafe(const CStdGamePlayerProfile* profile) const
{
    for (size_t i = 0; i < m_Profiles.size(); ++i)
    {
        if (m_Profiles[i] == profile)
            return static_cast<int>(i);
    }
    throw CException("CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = '%s')",
                     profile ? profile->GetName().GetString() : "");
}

void CStdGamePlayerProfiles::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        archive.WriteDWord(static_cast<uint32_t>(m_Profiles.size()));
        for (CStdGamePlayerProfile* profile : m_Profiles)
            profile->Serialize(archive, version);
        // A current profile missing from the list throws here, after the profiles have already
        // gone into the archive.
        int current = m_pCurrentProfile ? GetProfileIndexSafe(m_pCurrentProfile) : -1;
        // None is written as -1, that is 0xFFFFFFFF, and comes back as -1 through the int32 cast
        // on loading.
        archive.WriteDWord(static_cast<uint32_t>(current));
        return;
    }

    uint32_t count = archive.ReadDWord();
    // Every profile takes at least one byte (its name's length), so a count beyond the bytes left
    // comes from a damaged file.
    const int64_t left = archive.GetFile().GetBytesLeft();
    // For example, a count of 5 with 3 bytes left throws before reserve allocates anything.
    if (static_cast<int64_t>(count) > left)
        throw CException("CStdGamePlayerProfiles::Serialize(...) : FAILED : Invalid profile count (%u, %d bytes left)", count,
                         static_cast<int>(left));
    // The profiles are read into a list of their own: the store's list is replaced only once the
    // whole store has been read, so a damaged file leaves the profiles as they were.
    std::vector<std::unique_ptr<CStdGamePlayerProfile>> loaded;
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        CStdGamePlayerProfile* profile = CreateProfile();
        if (!profile)
            throw CException("CStdGamePlayerProfiles::Serialize(...) : FAILED : Can't create profile");
        // The unique_ptr owns the profile before it reads, so a read that throws still deletes it
        // along with those made before it.
        loaded.emplace_back(profile);
        profile->Serialize(archive, version);
    }
    const int32_t current = static_cast<int32_t>(archive.ReadDWord());

    // The old profiles are deleted only here, once nothing more can fail.
    DeleteProfiles();
    for (std::unique_ptr<CStdGamePlayerProfile>& profile : loaded)
        m_Profiles.push_back(profile.release());
    m_nLoadedCurrentIndex = current;
    // With 3 profiles and a stored index of 3, no profile is current, while GetLoadedCurrentIndex
    // still reports 3.
    m_pCurrentProfile = current >= 0 && current < GetProfileCount() ? m_Profiles[static_cast<size_t>(current)] : nullptr;
}

} // namespace Engine
