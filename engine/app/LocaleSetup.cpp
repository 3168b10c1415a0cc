// The configuration file with the player profiles, the locale and the language's own data.
#include "engine/app/StdApplication.h"

#include "engine/app/ControlsAccess.h"
#include "engine/app/LocaleService.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/SprFileManager.h"

#include "engine/sound/SoundDriver.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/SystemInfo.h"

namespace Engine
{

namespace
{
// The position of the last '.', -1 when there is none.
int FindLastDot(const CString& text)
{
    // Scans from the end, so "game.data.pak" gives 9, the dot before "pak".
    for (int i = text.GetLength() - 1; i >= 0; --i)
    {
        if (text[i] == '.')
            return i;
    }
    return -1;
}
} // namespace

// Creates a config file of DEFAULT_VERSION; CreateConfiguration owns the result.
CStdGameConfigFile* CStdApplication::CreateConfigFile()
{
    return new CStdGameConfigFile(CStdGameConfigFile::DEFAULT_VERSION);
}

CStdGamePlayerProfile* CStdApplication::CreatePlayerProfile()
{
    return new CStdGamePlayerProfile();
}

// Discards both objects before creating a fresh config, so calling it again drops any loaded
// values. Profiles exist only when the config keeps them, and they are handed to the file before
// any Load.
void CStdApplication::CreateConfiguration()
{
    m_pConfigFile.reset();
    m_pPlayerProfiles.reset();
    m_pConfigFile.reset(CreateConfigFile());
    if (m_pConfigFile && m_pConfigFile->KeepsProfiles())
    {
        m_pPlayerProfiles.reset(new CPlayerProfiles(this));
        m_pConfigFile->SetPlayerProfiles(m_pPlayerProfiles.get());
    }
}

void CStdApplication::LoadProfiles()
{
    // Runs once: an existing config means it already ran, so later calls, such as the one from
    // LoadLocale, do nothing.
    if (m_pConfigFile)
        return;
    CreateConfiguration();
    if (!m_pConfigFile)
        return;
    CString name;
    GetConfigFileName(name);
    // The data folder and the name are joined without an added separator.
    m_ConfigFilePath = m_DataFolder + name;
    if (m_pConfigFile->Load(m_ConfigFilePath.GetStringOrNull()))
    {
        CheckLoadedConfig();
        return;
    }
    // Missing, damaged or of another version: the defaults. A file that is there is kept before
    // the defaults are saved over it.
    m_bKeepRefusedConfig =
        !m_ConfigFilePath.IsEmpty() && GetFileAttributesA(m_ConfigFilePath.GetString()) != INVALID_FILE_ATTRIBUTES;
    // A second CreateConfiguration drops whatever the failed Load left and starts from the
    // constructors' defaults.
    CreateConfiguration();
}

// Only warns about a stored current-profile index; -1 means none and passes. With 3 profiles, 3 or
// -2 is logged while 0 to 2 are not, and the index itself is left unchanged.
void CStdApplication::CheckLoadedConfig()
{
    CheckConfigVolumes();
    if (!m_pPlayerProfiles)
        return;
    const int current = m_pPlayerProfiles->GetLoadedCurrentIndex();
    const int count = m_pPlayerProfiles->GetProfileCount();
    if (current != -1 && (current < 0 || current >= count))
        CLog::GetInstance().WriteWarning("CStdApplication::LoadProfiles() : '%s' : current profile index %d outside the "
                                         "%d profiles : no current profile",
                                         m_ConfigFilePath.GetString(), current, count);
}

void CStdApplication::CheckConfigVolumes()
{
    // A volume that is not a number, like one beyond the slider's range, falls back to the default.
    const struct
    {
        const char* m_pName;
        float (CStdGameConfigFile::*m_Get)() const;
        void (CStdGameConfigFile::*m_Set)(float);
    } volumes[] = {{"sound volume", &CStdGameConfigFile::GetSoundVolume, &CStdGameConfigFile::SetSoundVolume},
                   {"music volume", &CStdGameConfigFile::GetMusicVolume, &CStdGameConfigFile::SetMusicVolume}};
    for (const auto& volume : volumes)
    {
        const float value = (m_pConfigFile.get()->*volume.m_Get)();
        // The bounds are included: 0.0 and 1.0 are kept, while 1.01 or -0.5 is replaced by
        // DEFAULT_VOLUME with a warning.
        if (value >= 0.0f && value <= 1.0f)
            continue;
        CLog::GetInstance().WriteWarning("CStdApplication::LoadProfiles() : '%s' : %s %g out of range [0, 1] : %g used",
                                         m_ConfigFilePath.GetString(), volume.m_pName, static_cast<double>(value),
                                         static_cast<double>(CStdGameConfigFile::DEFAULT_VOLUME));
        (m_pConfigFile.get()->*volume.m_Set)(CStdGameConfigFile::DEFAULT_VOLUME);
    }
}

ILocaleService* CStdApplication::CreateLocaleManager()
{
    return new CLocaleService();
}

// Acts only when the controls and locale services are these concrete types, graphics exists and
// the locale defines the font. A CException while loading the sprite file or creating the font is
// logged, and SetSymbolFont is then not called.
void CStdApplication::SetUpSymbolFont()
{
    auto* controls = dynamic_cast<Controls::CControlsManagerService*>(m_pControlsManager.get());
    auto* locale = dynamic_cast<CLocaleService*>(m_pLocaleManager.get());
    if (!controls || !locale || !m_pGraphics || !locale->GetManager().HasFont(CLocaleService::SYMBOL_FONT_ID))
        return;
    try
    {
        ref_ptr<Graphics::SprFile::CSprFileManager> files = m_pGraphics->GetSprFileManager();
        if (!files)
            return;
        ref_ptr<Graphics::SprFile::CSprFile> file = files->LoadSprFile(CLocaleService::SYMBOL_FONT_FILE, false);
        ref_ptr<Graphics::CFont> font =
            m_pGraphics->CreateFont(file.Get(), locale->GetManager().FindFont(CLocaleService::SYMBOL_FONT_ID));
        controls->SetSymbolFont(font.Get());
    }
    catch (const CException& error)
    {
        CLog::GetInstance().WriteWarning("CStdApplication::SetUpSymbolFont() : the symbol font '%s' is left out : %s",
                                         CLocaleService::SYMBOL_FONT_ID, error.GetMessage().GetString());
    }
}

void CStdApplication::LoadLocale()
{
    // The config is loaded before the locale, and the locale service is created only once.
    LoadProfiles();
    if (!m_pLocaleManager)
        m_pLocaleManager.reset(CreateLocaleManager());
    ILocaleService* locale = m_pLocaleManager.get();

    CString name;
    GetLocaleFileName(name);
    if (!name.IsEmpty() && locale)
    {
        locale->Load(name.GetString());
        // The source is chosen before m_ActiveLocale is filled from the file; afterwards the name
        // is no longer empty and the warning would name the wrong origin.
        const char* source = m_ActiveLocale.IsEmpty()  ? "the locale file's default"
                             : m_pActiveLocaleSource ? m_pActiveLocaleSource
                                                     : "the active locale";
        if (m_ActiveLocale.IsEmpty())
            m_ActiveLocale = locale->GetDefaultLocale();
        // An unknown name, including an empty default from a file that names none, falls back to
        // EN.
        if (!locale->HasLocale(m_ActiveLocale.GetString()))
        {
            CLog::GetInstance().WriteWarning(
                "CStdApplication::LoadLocale() : %s '%s' : %s has no such locale : 'EN' used",
                source, m_ActiveLocale.GetString(),
                CFileManager::GetInstance().DescribeFile(name.GetString()).GetString());
            m_ActiveLocale = "EN";
        }
        locale->SetActiveLocale(m_ActiveLocale.GetString());
        locale->FreeInactiveLocales();
    }

    // Runs only when the service knows at least one locale and a name was chosen. In debug mode it
    // adds a folder such as "data.DE"; otherwise it adds a pak whose name carries the locale.
    if (locale && locale->GetLocaleCount() >= 1 && !m_ActiveLocale.IsEmpty())
    {
        CFileManager& files = CFileManager::GetInstance();
        if (m_bDebugMode)
        {
            // After "data", so the common folder is searched first.
            files.AddFolder((CString("data.") + m_ActiveLocale).GetString());
        }
        else
        {
            CString pak;
            GetPakFileName(pak);
            const int dot = FindLastDot(pak);
            if (dot >= 0)
            {
                // For example, "game.pak" with DE becomes "gameDE.pak"; a pak name without a dot
                // adds nothing.
                const CString languagePak = pak.Mid(0, dot) + m_ActiveLocale + pak.Mid(dot, pak.GetLength() - dot);
                // In front, so that its files override the main pak's.
                files.AddPak(languagePak.GetString(), 0);
            }
        }
    }

    // InitGraphicsWindow prefers m_WindowTitle over m_Title, so this string becomes the window's
    // title.
    if (locale && locale->HasString("WINDOW_TITLE"))
        m_WindowTitle = locale->FindString("WINDOW_TITLE");
}

CString CStdApplication::GetSystemLanguage()
{
    // Maps the system's primary language to a code, with "JP" and "SV" as written; English and
    // every unlisted language give EN.
    switch (PRIMARYLANGID(GetSystemDefaultLangID()))
    {
    case LANG_GERMAN:
        return "DE";
    case LANG_SPANISH:
        return "ES";
    case LANG_FRENCH:
        return "FR";
    case LANG_ITALIAN:
        return "IT";
    case LANG_JAPANESE:
        return "JP";
    case LANG_DUTCH:
        return "NL";
    case LANG_POLISH:
        return "PL";
    case LANG_PORTUGUESE:
        return "PT";
    case LANG_RUSSIAN:
        return "RU";
    case LANG_SWEDISH:
        return "SV";
    default:
        return "EN";
    }
}

void CStdApplication::SaveConfig()
{
    if (!m_pConfigFile)
        return;
    // A config that failed to load is first renamed to the path plus ".bad", replacing an older
    // copy. If the rename fails, nothing is saved, so the unreadable file survives. The flag is
    // cleared only after a successful rename, so a later call tries again.
    if (m_bKeepRefusedConfig)
    {
        const CString kept = m_ConfigFilePath + CString(".bad");
        CLog& log = CLog::GetInstance();
        if (!MoveFileExA(m_ConfigFilePath.GetString(), kept.GetString(), MOVEFILE_REPLACE_EXISTING))
        {
            log.WriteWarning("CStdApplication::SaveConfig() : '%s' could not be loaded and cannot be kept as '%s' : "
                             "not saved over it",
                             m_ConfigFilePath.GetString(), kept.GetString());
            return;
        }
        log.WriteWarning("CStdApplication::SaveConfig() : '%s' could not be loaded : kept as '%s'",
                         m_ConfigFilePath.GetString(), kept.GetString());
        m_bKeepRefusedConfig = false;
    }
    m_pConfigFile->Save(m_ConfigFilePath.GetStringOrNull());
}

void CStdApplication::ReleaseConfig()
{
    if (m_bSaveConfigOnExit)
        SaveConfig();
    // The profiles are detached from the config before being deleted, and the config is deleted
    // last.
    if (m_pConfigFile)
        m_pConfigFile->SetPlayerProfiles(nullptr);
    m_pPlayerProfiles.reset();
    m_pConfigFile.reset();
}

// Pushes the config's volumes to the sound manager, refreshing only the kind whose volume changed
// by exact float comparison; a changed music volume alone refreshes music only.
void CStdApplication::ApplySoundVolumes()
{
    Sound::ISoundManagerService* manager = GetSoundManager();
    if (!manager || !m_pConfigFile)
        return;
    if (manager->GetSoundVolume() != m_pConfigFile->GetSoundVolume())
    {
        manager->SetSoundVolume(m_pConfigFile->GetSoundVolume());
        manager->UpdateVolumes(Sound::SOUND_KIND_EFFECTS);
    }
    if (manager->GetMusicVolume() != m_pConfigFile->GetMusicVolume())
    {
        manager->SetMusicVolume(m_pConfigFile->GetMusicVolume());
        manager->UpdateVolumes(Sound::SOUND_KIND_MUSIC);
    }
}

} // namespace Engine
