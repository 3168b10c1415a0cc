#pragma once
// Sound banks: the game names its sounds by id. A bank reads "sound.xml", which groups effects
// ("sample" entries) and music tracks ("music" entries) into named parts; a screen takes a handle
// on its part (CSampleBankPart), loads the part's samples and plays effects and music by id. The
// bank's music fader, the driver's fade callback, starts the wanted track, cross-fades it against
// the previous one, lowers the music while effects with a music fade depth play, and stops and
// gives back the tracks that have faded out.
//
// Locks: the fader runs on the mixing thread with the driver lock held. Everything on the main
// thread that the fader reads or that changes sample references the fader also changes (loading
// the bank, loading a part's samples, effects and music by id, a handle's release, clearing) runs
// under the driver lock too.

#include "engine/core/Random.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/sound/Sample.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Engine
{

class CXMLElement;

namespace Sound
{

class ISoundManagerService;
class CSampleBankPart;

class CSampleBank
{
public:
    // Values drawn at random: single values and ranges (minimum, maximum).
    class CValueList
    {
    public:
        explicit CValueList(float defaultValue = 0.0f) : m_fDefault(defaultValue) {}
        std::vector<std::pair<float, float>> m_Entries;
        // Returned when there are no entries.
        float m_fDefault;
    };

    // What effects and music have in common.
    class CSampleBankSound
    {
    public:
        virtual ~CSampleBankSound() = default;
        // Reads the element's attributes; throws CException on a missing or unreadable one.
        virtual void ReadAttributes(const CXMLElement& element);

        bool m_bLoop = false;
        CValueList m_Volume{100.0f};
        CValueList m_Delay{0.0f};
        CValueList m_PostDelay{0.0f};
        CString m_Id;
        // As written in the file.
        CString m_File;
        // The bank's folder prefix and the file.
        CString m_Path;
        weak_ptr<CSampleBase> m_pSample;
    };

    class CSampleBankFX : public CSampleBankSound
    {
    public:
        void ReadAttributes(const CXMLElement& element) override;

        // Percent, -100 left to 100 right.
        CValueList m_Pan{0.0f};
        // The voices a file may ask for: the bank clamps "channels" to 1..MAX_CHANNELS.
        static constexpr int MAX_CHANNELS = 32;
        int m_nChannels = 1;
        // Percent by which the music goes down while the effect plays.
        float m_fMusicFadeDepth = 0.0f;
        float m_fMusicFadeOutDuration = 0.0f;
        float m_fMusicFadeInDuration = 0.0f;
        // Seconds during which the effect lowers the music; also its sample's minimum duration.
        float m_fMusicFadeDuration = 0.0f;
    };

    class CSampleBankMusic : public CSampleBankSound
    {
    public:
        CSampleBankMusic() { m_bLoop = true; }
        void ReadAttributes(const CXMLElement& element) override;

        // Seconds.
        double m_fStartPosition = 0.0;
        bool m_bPreload = false;
    };

    class CSampleBankPartDesc : public CReferenced
    {
    public:
        CSampleBankPartDesc(CSampleBank* bank, const CString& name) : m_pBank(bank), m_Name(name) {}

        CSampleBankFX* FindFX(const char* id);
        CSampleBankMusic* FindMusic(const char* id);
        // The part's local sample manager, made anew when no handle holds the previous one.
        ref_ptr<CSampleLocalManager> GetLocalManager();
        // Loads every effect, then every music track, into the part's local manager.
        void LoadSamples();
        // The music level the part's playing effects allow (1: no ducking).
        float GetMusicFadeFactor();
        // One fader tick over the part's music.
        void ApplyMusicFade(float duckingFactor, float seconds);
        // Whether no music of the part other than the current one has voice 0 playing.
        bool IsOtherMusicSilent();
        // Every playing track of the part is taken over by the bank, so it outlives the part.
        void HandOverPlayingMusic();

        CSampleBank* m_pBank;
        CString m_Name;
        std::vector<CSampleBankFX> m_FX;
        std::vector<CSampleBankMusic> m_Music;
        bool m_bReady = false;
        weak_ptr<CSampleLocalManager> m_pLocalManager;

    private:
        void StepMusicFade(CSampleBankMusic& entry, CSampleBase& sample, float seconds, bool otherSilent);
    };

    // The game's application constructs its bank with the sound manager.
    explicit CSampleBank(ISoundManagerService* soundManager);
    ~CSampleBank();
    CSampleBank(const CSampleBank&) = delete;
    CSampleBank& operator=(const CSampleBank&) = delete;

    // Opens "sound.xml", parses it and loads it.
    void LoadSoundXML();
    // Adds the parts of a document's root element, under the driver lock. A refusal goes on after a
    // log line naming the bank's file, where it was found, the part or entry and what was wrong.
    void Load(const CXMLElement& root);
    // A new handle on the named part; CException "Can't find sound part '%s'" without one, after a
    // log line naming the bank's file.
    ref_ptr<CSampleBankPart> GetPart(const char* name);
    int FindPartIndex(const char* name) const;

    // Installs the music fader as the driver's fade callback.
    void AttachToDriver();
    // Removes the fade callback, gives back every sample the bank holds and drops the parts.
    void Clear();
    // The fade callback: `bank` is the bank, `seconds` the time since the previous tick.
    static void UpdateMusicFade(void* bank, float seconds);
    // The bank takes the music sample (once per name) / gives every take of it back.
    void AcquireMusicSample(CSampleBase* sample);
    void ReleaseMusicSample(CSampleBase* sample);
    // Whether the name is the current music of a channel.
    bool IsCurrentMusic(const CString& name) const;

    // Appends the entries of a value list text; CException with an empty message on bad text.
    static void ParseValueList(const CString& text, CValueList& list);
    // An entry chosen uniformly, then a value within it; the default without entries.
    static float PickValue(const CValueList& list, CRandom& random);
    float PickValue(const CValueList& list) { return PickValue(list, *m_pRandom); }

    ISoundManagerService* GetSoundManager() const { return m_pSoundManager; }
    // The generator the bank draws from: its own (the fader draws from it on the mixing thread, under
    // the driver lock, so it is not the process-wide one the game draws from), or a test's seeded one.
    void SetRandom(CRandom* random) { m_pRandom = random ? random : &m_Random; }

    std::vector<ref_ptr<CSampleBankPartDesc>> m_Parts;
    CString m_FolderPrefix;
    bool m_bCrossFade = true;
    float m_fMusicFadeDuration = 0.0f;
    // Channel -> resource name of its current music (empty: none); channel 0 only.
    std::map<int, CString> m_CurrentMusic;
    ref_ptr<CSampleLocalManager> m_pLocalManager;
    CString m_FileName;

private:
    // Reads one "part" element; `where` names the part or the entry being read, for the log line
    // of a refusal.
    void ReadPart(const CXMLElement& element, std::set<std::string>& files, CString& where);
    // Holds the channels of an entry read to 1..MAX_CHANNELS, with a log line naming the file.
    void BoundChannels(CSampleBankFX& entry) const;
    // The bank's file for log lines: its file name, else "sound.xml".
    const char* GetDescribedFile() const;

    ISoundManagerService* m_pSoundManager;
    CRandom m_Random;
    CRandom* m_pRandom;
};

// What stands in for a part's samples in tests: every effect call of a part built over it goes to
// it, with the values the call carries (PlayFX and PlayFXLooped with their defaults).
class IFXCallHook
{
public:
    virtual ~IFXCallHook() = default;
    virtual void OnPlayFX(const char* id, float frequency, float volume, float pan, bool loop) = 0;
    virtual void OnStopFX(const char* id) = 0;
    virtual bool OnIsFXPlaying(const char* id) = 0;
};

// A screen's handle on one part of the bank.
class CSampleBankPart : public CReferenced
{
public:
    CSampleBankPart(CSampleBank::CSampleBankPartDesc* desc, CSampleLocalManager* localManager)
        : m_pDesc(desc), m_pLocalManager(localManager)
    {
    }
    // A part without a bank whose effect calls all go to the hook (not owned); it loads and
    // plays no music.
    explicit CSampleBankPart(IFXCallHook* hook) : m_pHook(hook) {}
    // Hands playing music over to the bank and lets the part's current track fade out.
    ~CSampleBankPart() override;

    // Loads the part's samples once.
    void LoadSamples();

    // Effects by id; CException "Can't find FX by id = '%s'" for an id the part lacks.
    void PlayFX(const char* id);
    void PlayFXEx(const char* id, float frequency, float volume, float pan, bool loop, uint32_t start,
                  float fadeLevel, float factor1, float factor2);
    void PlayFXLooped(const char* id);
    void StopFX(const char* id);
    bool IsFXPlaying(const char* id);
    // The wanted music (null: none); `position` in seconds, negative keeping the stored one.
    void PlayMusic(const char* id, double position);

    CSampleBank::CSampleBankPartDesc* GetDesc() const { return m_pDesc.Get(); }
    CSampleLocalManager* GetLocalManager() const { return m_pLocalManager.Get(); }
    bool IsLoaded() const { return m_bLoaded; }

private:
    CSampleBank::CSampleBankFX& FindFX(const char* id);
    // The entry's live sample; CException naming the part and the id when it is gone.
    CSampleBase& GetLiveSample(CSampleBank::CSampleBankSound& entry);

    ref_ptr<CSampleBank::CSampleBankPartDesc> m_pDesc;
    ref_ptr<CSampleLocalManager> m_pLocalManager;
    bool m_bLoaded = false;
    IFXCallHook* m_pHook = nullptr;
};

} // namespace Sound
} // namespace Engine
