/*
 * Reads the bank's XML into parts made of effect and music entries, and loads a part's samples
 * through its local manager. Load reads two root attributes, then each "part" through ReadPart,
 * which reads entries through ReadEntry and the entries' ReadAttributes and refuses duplicate part
 * names, ids within a part and file texts across the whole bank; a refusal is logged with the text
 * in `where`, then thrown on. Only after every part is read do entries get their paths and parts
 * become ready. LoadSamples builds effect samples outside the driver lock and changes shared
 * references inside it. Value lists such as "1, 2/3" are parsed by a small state machine and drawn
 * from by PickValue.
 */
#include "engine/sound/SampleBank.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/NameObserver.h"
#include "engine/core/TextScan.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>

namespace Engine
{
namespace Sound
{

namespace
{
// The file LoadSoundXML reads.
constexpr const char* SOUND_FILE_NAME = "sound.xml";

const CXMLAttr* FindAttribute(const CXMLElement& element, const char* name)
{
    const CXMLAttrList& attributes = element.GetAttributes();
    const int index = attributes.FindAttribute(name);
    return index < 0 ? nullptr : &attributes[index];
}

// A missing name is left to FindAttributeSafe; the reference returned points into the element's
// attribute list.
const CString& RequiredAttribute(const CXMLElement& element, const char* name)
{
    const CXMLAttrList& attributes = element.GetAttributes();
    return attributes[attributes.FindAttributeSafe(name)].GetValue();
}

// These optional readers leave the value untouched when the attribute is absent, so the field
// keeps its default.
void ReadValueList(const CXMLElement& element, const char* name, CSampleBank::CValueList& list)
{
    if (const CXMLAttr* attribute = FindAttribute(element, name))
        CSampleBank::ParseValueList(attribute->GetValue(), list);
}

void ReadFloat(const CXMLElement& element, const char* name, float& value)
{
    if (const CXMLAttr* attribute = FindAttribute(element, name))
        value = attribute->GetFloatValue();
}

void ReadBool(const CXMLElement& element, const char* name, bool& value)
{
    if (const CXMLAttr* attribute = FindAttribute(element, name))
        value = attribute->GetBoolValue();
}

// The entry of `id` in `entries`, or null.
template <class ENTRY>
ENTRY* FindEntry(std::vector<ENTRY>& entries, const char* id)
{
    // Linear search by id; the first match wins.
    for (ENTRY& entry : entries)
        if (entry.m_Id == id)
            return &entry;
    return nullptr;
}

// Reads one "sample" or "music" element into a new entry of `entries`, refusing a second entry of
// the same id and a file text that an earlier entry of the file named already.
template <class ENTRY>
void ReadEntry(const CXMLElement& element, std::vector<ENTRY>& entries, std::set<std::string>& files,
               const char* duplicateId, const char* duplicateFile)
{
    // The id is checked only against the same list of this part, the file text against `files`,
    // which Load shares across all parts and both kinds. Two parts that each name "click.wav" are
    // refused at the second; the texts are compared as written.
    ENTRY entry;
    entry.ReadAttributes(element);
    if (FindEntry(entries, entry.m_Id.GetString()))
        throw CException(duplicateId, entry.m_Id.GetString());
    if (!files.insert(entry.m_File.GetString()).second)
        throw CException(duplicateFile, entry.m_File.GetString(), entry.m_Id.GetString());
    entries.push_back(entry);
}

[[noreturn]] void ThrowBadValueList()
{
    // The empty message is completed by Load's catch, which puts the `where` text before it.
    throw CException(CString());
}
} // namespace

// "id" and "file" are required; every other attribute is optional.
void CSampleBank::CSampleBankSound::ReadAttributes(const CXMLElement& element)
{
    m_Id = RequiredAttribute(element, "id");
    m_File = RequiredAttribute(element, "file");
    ReadValueList(element, "delay", m_Delay);
    ReadValueList(element, "post_delay", m_PostDelay);
    ReadValueList(element, "volume", m_Volume);
    ReadBool(element, "loop", m_bLoop);
}

void CSampleBank::CSampleBankFX::ReadAttributes(const CXMLElement& element)
{
    CSampleBankSound::ReadAttributes(element);
    const CXMLAttr* depth = FindAttribute(element, "music_fade_depth");
    const CXMLAttr* volume = FindAttribute(element, "music_fade_volume");
    if (depth && volume)
        throw CException("Sample can't have 'music_fade_depth' and 'music_fade_volume' defined at the same time (ID='%s')",
                         m_Id.GetString());
    // A fade volume is turned into a depth: music_fade_volume 30 gives depth 70.
    if (volume)
        m_fMusicFadeDepth = 100.0f - volume->GetFloatValue();
    if (depth)
        m_fMusicFadeDepth = depth->GetFloatValue();
    ReadValueList(element, "pan", m_Pan);
    // As read: the bank bounds it (ReadPart).
    if (const CXMLAttr* channels = FindAttribute(element, "channels"))
        m_nChannels = channels->GetIntValue();
    ReadFloat(element, "music_fade_out_duration", m_fMusicFadeOutDuration);
    ReadFloat(element, "music_fade_in_duration", m_fMusicFadeInDuration);
    ReadFloat(element, "music_fade_duration", m_fMusicFadeDuration);
}

void CSampleBank::CSampleBankMusic::ReadAttributes(const CXMLElement& element)
{
    CSampleBankSound::ReadAttributes(element);
    ReadBool(element, "preload", m_bPreload);
}

CSampleBank::CSampleBankFX* CSampleBank::CSampleBankPartDesc::FindFX(const char* id)
{
    return FindEntry(m_FX, id);
}

CSampleBank::CSampleBankMusic* CSampleBank::CSampleBankPartDesc::FindMusic(const char* id)
{
    return FindEntry(m_Music, id);
}

ref_ptr<CSampleLocalManager> CSampleBank::CSampleBankPartDesc::GetLocalManager()
{
    // The weak reference does not keep the manager alive; a new one is stored before it is
    // returned, so the caller's reference keeps it.
    ref_ptr<CSampleLocalManager> local = m_pLocalManager.Get();
    if (!local)
    {
        local = new CSampleLocalManager(m_pBank->GetSoundManager());
        m_pLocalManager = local;
    }
    return local;
}

void CSampleBank::CSampleBankPartDesc::LoadSamples()
{
    // Nothing loads before a handle has made the part's local manager through GetPart.
    ref_ptr<CSampleLocalManager> local = m_pLocalManager.Get();
    if (!local)
        return;
    ISoundManagerService* sound = m_pBank->GetSoundManager();
    // The fader reads the entries' samples (their strong counts) and takes and drops references to
    // music samples and to the sample manager: every count it can reach changes under the lock.
    // The manager lives as long as the sound manager, which outlives this call.
    CSampleManager* samples = nullptr;
    {
        CSoundDriverLock lock(sound);
        ref_ptr<CSampleManager> held = sound ? sound->GetSampleManager() : nullptr;
        samples = held.Get();
    }
    for (CSampleBankFX& entry : m_FX)
    {
        // A new effect sample (a static one, decoded whole) is made outside the lock, so that the
        // mixing goes on: nothing else can reach it yet. The lists of the part's local manager,
        // whose growth copies references the fader can reach, change under the lock.
        double delay = 0.0;
        double postDelay = 0.0;
        {
            CSoundDriverLock lock(sound);
            // The values are drawn even when a live sample is reused, so the generator advances
            // the same way either way.
            delay = m_pBank->PickValue(entry.m_Delay);
            postDelay = m_pBank->PickValue(entry.m_PostDelay);
            // Loaded already through another handle on the part: one more use, nothing to decode.
            if (CSampleBase* alive = entry.m_pSample.Get())
            {
                local->AddObject(alive);
                if (samples)
                    samples->AddUse(alive);
                continue;
            }
        }
        // The fade duration becomes the sample's minimum duration; channels 4 asks for four static
        // voices.
        ref_ptr<CSampleBase> sample = samples ? samples->CreateSample(entry.m_Path.GetString(), entry.m_nChannels,
                                                                      SOUND_KIND_EFFECTS, delay, postDelay,
                                                                      entry.m_fMusicFadeDuration)
                                              : nullptr;
        // The lock is taken again to list the sample, store the weak reference and drop this
        // strong reference, all while the fader cannot read the counts.
        CSoundDriverLock lock(sound);
        if (sample)
            local->AddObject(sample.Get());
        // A null result leaves the weak reference empty, so the next load tries again.
        entry.m_pSample = sample.Get();
        sample.Reset();
    }
    // The music loop runs whole under this one lock.
    CSoundDriverLock lock(sound);
    for (CSampleBankMusic& entry : m_Music)
    {
        if (CSampleBase* alive = entry.m_pSample.Get())
        {
            local->AddObject(alive);
            if (samples)
                samples->AddUse(alive);
            continue;
        }
        // Recorded before creation, since CreateSample makes the name live.
        const bool existed = samples && IsLiveObject(samples->FindSample(entry.m_Path.GetString()).Get());
        ref_ptr<CSampleBase> sample =
            local->CreateSample(entry.m_Path.GetString(), 0, SOUND_KIND_MUSIC, m_pBank->PickValue(entry.m_Delay),
                                m_pBank->PickValue(entry.m_PostDelay), 0.0);
        entry.m_pSample = sample.Get();
        if (!sample)
            continue;
        CSampleImpl* impl = sample->GetImpl();
        // Only a newly made track has voice 0's second factor set to 0; a track that was already
        // live keeps its current factor.
        if (!existed && impl && impl->GetVoiceCount() > 0)
            impl->GetVoice(0)->SetFactor2(0.0f);
        if (entry.m_bPreload)
            sample->RewindBuffers();
    }
}

// The bank's generator is seeded from the process-wide one, and m_pRandom points at it until
// SetRandom replaces it.
CSampleBank::CSampleBank(ISoundManagerService* soundManager)
    : m_pLocalManager(new CSampleLocalManager(soundManager)), m_pSoundManager(soundManager),
      m_Random(CRandom::GetInstance().Next()), m_pRandom(&m_Random)
{
}

CSampleBank::~CSampleBank() = default;

void CSampleBank::LoadSoundXML()
{
    CXMLFile file;
    file.Load(SOUND_FILE_NAME);
    Load(*file.GetRoot());
}

const char* CSampleBank::GetDescribedFile() const
{
    return m_FileName.IsEmpty() ? SOUND_FILE_NAME : m_FileName.GetString();
}

void CSampleBank::Load(const CXMLElement& root)
{
    // The whole load runs under the driver lock. Without a "parts" element only the root
    // attributes are read and no part becomes ready.
    CSoundDriverLock lock(m_pSoundManager);
    if (const CXMLAttr* duration = FindAttribute(root, "music_fade_duration"))
        duration->TryGetFloatValue(m_fMusicFadeDuration);
    if (const CXMLAttr* crossFade = FindAttribute(root, "music_cross_fade"))
        crossFade->TryGetBoolValue(m_bCrossFade);
    std::set<std::string> files;
    const CXMLElement* parts = root.FindChild("parts");
    if (!parts)
        return;
    // The refusals name neither the file nor, mostly, the element: the line before them does.
    CString where;
    try
    {
        // FindChild with the previous part moves on to the next "part" sibling.
        for (const CXMLElement* part = parts->FindChild("part"); part; part = parts->FindChild("part", part))
        {
            where = "a part";
            ReadPart(*part, files, where);
        }
    }
    catch (const CException& error)
    {
        // `where` holds the last place named: "a part" until ReadPart names the part, then the
        // part, then the entry. Example: "element 3 <sample> (id 'boom') of part 'menu' :
        // Duplicate sample found (ID = 'boom')".
        const CString fault = CString::Format("%s : %s", where.GetString(), error.GetMessage().GetString());
        CFileManager::GetInstance().LogRefusal("Sound::CSampleBank::Load(...)", GetDescribedFile(), fault.GetString());
        // Parts pushed before the refusal stay in m_Parts without paths or the ready flag, since
        // the loop below is skipped.
        throw;
    }
    // Covers every part, those of earlier loads included, setting their paths anew with the
    // current folder prefix.
    for (const ref_ptr<CSampleBankPartDesc>& part : m_Parts)
    {
        for (CSampleBankFX& entry : part->m_FX)
            entry.m_Path = m_FolderPrefix + entry.m_File;
        for (CSampleBankMusic& entry : part->m_Music)
            entry.m_Path = m_FolderPrefix + entry.m_File;
        part->m_bReady = true;
    }
}

void CSampleBank::ReadPart(const CXMLElement& element, std::set<std::string>& files, CString& where)
{
    const CString& name = RequiredAttribute(element, "name");
    where = CString::Format("part '%s'", name.GetString());
    // Part names are unique across the bank, earlier loads included.
    if (FindPartIndex(name.GetString()) >= 0)
        throw CException("Sound part '%s' is duplicated", name.GetString());
    ref_ptr<CSampleBankPartDesc> part = new CSampleBankPartDesc(this, name);
    // Pushed before its children are read, so a refusal in an entry leaves the part listed.
    m_Parts.push_back(part);
    for (int i = 0; i < element.GetChildCount(); ++i)
    {
        const CXMLElement& child = *element.GetChild(i);
        const CXMLAttr* id = FindAttribute(child, "id");
        where = CString::Format("element %d <%s> (id '%s') of part '%s'", i + 1, child.GetName().GetString(),
                                id ? id->GetValue().GetString() : "", name.GetString());
        // `where` counts elements from 1; the id shows empty when absent.
        if (child.GetName() == "sample")
        {
            ReadEntry(child, part->m_FX, files, "Duplicate sample found (ID = '%s')",
                      "Duplicate file name found '%s' in sample '%s'");
            // back() is the entry ReadEntry just pushed.
            BoundChannels(part->m_FX.back());
        }
        else if (child.GetName() == "music")
            ReadEntry(child, part->m_Music, files, "Duplicate music found (ID = '%s')",
                      "Duplicate file name found '%s' in music '%s'");
        else
            throw CException("Sound::CSampleBank::Load(...) : FAILED : Unknown element '%s'", child.GetName().GetString());
    }
}

void CSampleBank::BoundChannels(CSampleBankFX& entry) const
{
    // Each channel is a voice with a device buffer of its own: the count read is bounded.
    const int read = entry.m_nChannels;
    // A count of 0 becomes 1 and 40 becomes 32, each with a warning; a count in range writes
    // nothing.
    entry.m_nChannels = std::clamp(read, 1, CSampleBankFX::MAX_CHANNELS);
    if (entry.m_nChannels != read)
        CLog::GetInstance().WriteLine("Sound::CSampleBank::Load(...) : WARNING : %s : Sample '%s' has channels = %d, "
                                      "%d used (%d..%d)",
                                      CFileManager::GetInstance().DescribeFile(GetDescribedFile()).GetString(),
                                      entry.m_Id.GetString(), read, entry.m_nChannels, 1, CSampleBankFX::MAX_CHANNELS);
}

int CSampleBank::FindPartIndex(const char* name) const
{
    for (size_t i = 0; i < m_Parts.size(); ++i)
        if (m_Parts[i]->m_Name == name)
            return static_cast<int>(i);
    return -1;
}

ref_ptr<CSampleBankPart> CSampleBank::GetPart(const char* name)
{
    // Noted before the lookup, so names the bank lacks are noted too.
    NoteAskedName(AskedName::SOUND_PART, m_FileName.GetString(), name);
    const int index = FindPartIndex(name);
    if (index < 0)
    {
        CException error("Can't find sound part '%s'", name);
        CFileManager::GetInstance().LogRefusal("Sound::CSampleBank::GetPart(...)", GetDescribedFile(),
                                               error.GetMessage().GetString());
        throw error;
    }
    CSampleBankPartDesc* part = m_Parts[static_cast<size_t>(index)].Get();
    // Each call makes a new handle; the handles on one part share its local manager.
    return new CSampleBankPart(part, part->GetLocalManager().Get());
}

void CSampleBank::ParseValueList(const CString& text, CValueList& list)
{
    enum
    {
        EXPECT_ENTRY,
        AFTER_NUMBER,
        AFTER_SLASH,
        AFTER_MAXIMUM,
    } state = EXPECT_ENTRY;
    // An empty text is refused.
    if (text.IsEmpty())
        ThrowBadValueList();
    const char* characters = text.GetString();
    const int length = text.GetLength();
    std::pair<float, float> entry(0.0f, 0.0f);
    int cursor = 0;
    while (cursor < length)
    {
        // Example: "1, 2/3" gives the entries (1,1) and (2,3); "1/2/3" fails at the second slash
        // and "1 2" at the second number.
        const char c = characters[cursor];
        if (c == ' ' || c == '\t')
        {
            ++cursor;
        }
        else if (c == ',')
        {
            if (state != AFTER_NUMBER && state != AFTER_MAXIMUM)
                ThrowBadValueList();
            list.m_Entries.push_back(entry);
            state = EXPECT_ENTRY;
            ++cursor;
        }
        else if (c == '/')
        {
            if (state != AFTER_NUMBER)
                ThrowBadValueList();
            state = AFTER_SLASH;
            ++cursor;
        }
        else if (c == '-' || c == '.' || (c >= '0' && c <= '9'))
        {
            float value = 0.0f;
            if ((state != EXPECT_ENTRY && state != AFTER_SLASH) || !ParseFloat(text, cursor, value))
                ThrowBadValueList();
            if (state == EXPECT_ENTRY)
            {
                // A single number is stored as a range with equal ends.
                entry = std::make_pair(value, value);
                state = AFTER_NUMBER;
            }
            else
            {
                entry.second = value;
                state = AFTER_MAXIMUM;
            }
        }
        else
        {
            ThrowBadValueList();
        }
    }
    // A trailing comma ends in EXPECT_ENTRY and is refused, as is a trailing slash.
    if (state != AFTER_NUMBER && state != AFTER_MAXIMUM)
        ThrowBadValueList();
    // Entries are appended, so the list keeps any it held before.
    list.m_Entries.push_back(entry);
}

float CSampleBank::PickValue(const CValueList& list, CRandom& random)
{
    if (list.m_Entries.empty())
        return list.m_fDefault;
    const size_t count = list.m_Entries.size();
    // A single entry is taken without a draw; with (1,1) and (2,3), Next() % 2 picks one, and 1
    // yields NextFloatRange(2, 3).
    const std::pair<float, float>& entry = list.m_Entries[count == 1 ? 0 : random.Next() % count];
    // Equal ends return at once, with no second draw.
    if (entry.first == entry.second)
        return entry.first;
    return random.NextFloatRange(entry.first, entry.second);
}

} // namespace Sound
} // namespace Engine
