#pragma once
// The player profiles kept in the configuration file: a base profile holding the player's name
// (the game derives its own with its progress) and the store that holds the profiles in order
// with the current one. The store makes the profiles it loads through its CreateProfile slot, so
// the application that knows the game's profile class implements it.

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class CArchive;

class CStdGamePlayerProfile
{
public:
    CStdGamePlayerProfile() {}
    virtual ~CStdGamePlayerProfile() {}

    // The name as an archive string; derived profiles add their fields after it.
    virtual void Serialize(CArchive& archive, uint32_t version);

    const CString& GetName() const { return m_Name; }
    void SetName(const CString& name) { m_Name = name; }

protected:
    CString m_Name;
};

class CStdGamePlayerProfiles
{
public:
    CStdGamePlayerProfiles();
    // Deletes every profile of the list.
    virtual ~CStdGamePlayerProfiles();
    CStdGamePlayerProfiles(const CStdGamePlayerProfiles&) = delete;
    CStdGamePlayerProfiles& operator=(const CStdGamePlayerProfiles&) = delete;

    // A new, empty profile of the game's class, for loading and for new players.
    virtual CStdGamePlayerProfile* CreateProfile() = 0;

    // Appends a profile; the store owns it from then on. No limit is enforced here.
    void AddProfile(CStdGamePlayerProfile* profile);
    // Takes the profile at `index` out of the list and hands it back to the caller (null for an
    // index out of range); when it was the current profile there is none afterwards.
    CStdGamePlayerProfile* RemoveProfileAt(int index);
    // A non-null profile must be in the list (GetProfileIndexSafe throws otherwise); null clears.
    void SetCurrentProfile(CStdGamePlayerProfile* profile);
    CStdGamePlayerProfile* GetCurrentProfile() const { return m_pCurrentProfile; }

    int GetProfileCount() const { return static_cast<int>(m_Profiles.size()); }
    CStdGamePlayerProfile* GetProfile(int index) const { return m_Profiles[static_cast<size_t>(index)]; }

    // True when a profile's name equals `name` under CompareProfileName.
    bool HasProfile(const CString& name) const;
    // Case-insensitive comparison (_stricmp). Two shared empty strings give 0; a shared empty
    // profile name gives -1 against any other name; a shared empty query gives 1 against a name.
    static int CompareProfileName(const CString& name, const CString& profileName);
    // The profile's position in the list, by identity. Throws CException
    // "CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = '%s')".
    int GetProfileIndexSafe(const CStdGamePlayerProfile* profile) const;

    // Store: the count (u32), each profile, the current index (i32, -1 for none). Load: replaces
    // the list by as many new profiles as the count says, each reading itself, then the current
    // index (one outside the list means none). A count larger than the bytes left in the stream
    // throws CException before any profile is made. The list changes only once the whole store
    // has been read: a load that throws leaves the profiles and the current one as they were.
    void Serialize(CArchive& archive, uint32_t version);
    // The current index the last load read, -1 before any (or for none): one outside the list
    // left no current profile.
    int GetLoadedCurrentIndex() const { return m_nLoadedCurrentIndex; }

private:
    void DeleteProfiles();

    std::vector<CStdGamePlayerProfile*> m_Profiles;
    CStdGamePlayerProfile* m_pCurrentProfile;
    int m_nLoadedCurrentIndex = -1;
};

} // namespace Engine
