/*
 * Turns a sound bank's text description into the bank's XML and its synthesised Ogg Vorbis files.
 * Read walks the statements in order: "bank" sets the root element's attributes, "part" opens a
 * group, and "sample" or "music" opens an entry. That entry's first line may hold a voice, and
 * each following "voice" line adds another, until the next statement or the end closes the entry
 * through the finish step. Each entry's first line becomes an XML element with its id, file and
 * extra keys as attributes, while its voices go only into the entry that Build synthesises.
 * WriteBank then stores the XML and every file beneath one folder.
 */
#include "tools/SoundBankBuilder.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"
#include "tools/LocaleBuilder.h"
#include "tools/SampleWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace SoundBankBuild
{

namespace
{
// The longest sound a statement may ask for, in seconds.
constexpr double MAX_LENGTH = 600.0;

// Splits at every separator and keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty piece, so callers see an empty item rather than skipping it.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from))
    {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

// A frequency must lie strictly between 0 and half of SAMPLE_RATE, the highest frequency that
// samples at that rate can represent.
double Frequency(const std::string& text, int line, const char* what)
{
    const double value = BuildText::Real(text, line, what);
    if (value <= 0.0 || value >= SAMPLE_RATE / 2.0)
        throw Engine::CException("line %d: frequencies lie between 0 and %u Hz", line, SAMPLE_RATE / 2);
    return value;
}

// "<a>:<b>"; a single value stands for both when `single` allows it.
std::pair<std::string, std::string> Pair(const std::string& key, const std::string& value, const char* shape, int line,
                                         bool single)
{
    // With `single`, "800" gives 800 and 800, and "800:200" gives 800 and 200; without it a lone
    // value is refused, and "1:2:3" is always refused.
    const std::vector<std::string> parts = Split(value, ':');
    if (parts.size() == 1 && single)
        return {value, value};
    if (parts.size() != 2)
        throw Engine::CException("line %d: %s '%s' is no %s", line, key.c_str(), value.c_str(), shape);
    return {parts[0], parts[1]};
}

// A comma list of ratio:amplitude with an optional decay: "1:1,2:0.5:3" gives two partials, the
// second at ratio 2, amplitude 0.5 and decay 3; a partial without a decay keeps SPartial's
// default.
std::vector<SPartial> Partials(const std::string& value, int line)
{
    std::vector<SPartial> partials;
    for (const std::string& item : Split(value, ','))
    {
        const std::vector<std::string> parts = Split(item, ':');
        if (parts.size() < 2 || parts.size() > 3)
            throw Engine::CException("line %d: partial '%s' is no <ratio>:<amplitude>[:<decay>]", line, item.c_str());
        SPartial partial;
        partial.m_fRatio = BuildText::Real(parts[0], line, "partial");
        partial.m_fAmplitude = BuildText::Real(parts[1], line, "partial");
        if (parts.size() == 3)
            partial.m_fDecay = BuildText::Real(parts[2], line, "partial");
        if (partial.m_fRatio <= 0.0 || partial.m_fAmplitude < 0.0 || partial.m_fDecay < 0.0)
            throw Engine::CException("line %d: partial '%s' needs a ratio above 0 and no negative amplitude or decay",
                                     line, item.c_str());
        partials.push_back(partial);
    }
    return partials;
}

// A comma list of notes with optional beats: notes joined by '+' sound together for the step, "r"
// is a rest with no frequencies, and a step without ":beats" keeps SStep's default beats, which
// must also lie above 0.
std::vector<SStep> Steps(const std::string& value, int line)
{
    std::vector<SStep> steps;
    for (const std::string& item : Split(value, ','))
    {
        const std::vector<std::string> parts = Split(item, ':');
        if (parts.size() > 2)
            throw Engine::CException("line %d: step '%s' is no <notes>[:<beats>]", line, item.c_str());
        SStep step;
        if (parts.size() == 2)
            step.m_fBeats = BuildText::Real(parts[1], line, "beats");
        if (step.m_fBeats <= 0.0)
            throw Engine::CException("line %d: step '%s' lasts no beats", line, item.c_str());
        if (parts[0] != "r")
        {
            for (const std::string& note : Split(parts[0], '+'))
            {
                // "x" enters the step as a frequency of 0 and skips the range check; every other
                // note must give a frequency inside the playable range.
                const double frequency = note == "x" ? 0.0 : NoteFrequency(note);
                if (note != "x" && (frequency <= 0.0 || frequency >= SAMPLE_RATE / 2.0))
                    throw Engine::CException("line %d: '%s' is no note", line, note.c_str());
                step.m_Frequencies.push_back(frequency);
            }
        }
        steps.push_back(step);
    }
    return steps;
}

// What the first line of an entry says besides its first voice.
struct SFirstLine
{
    bool m_bVoice = false;     // it has a sound of its own
    bool m_bVoiceKeys = false; // it shapes one
    double m_fLength = 0.0;    // 0 when left out
    // The raw loop value, kept so that finish can decide whether the entry plays without a gap.
    std::string m_Loop;
    bool m_bSeamless = false;
    // The extra keys, already written as XML attributes, each with a leading space, e.g. `
    // loop="1"`.
    std::string m_Attributes;
};

// The words of a voice from `first` on into `voice`; on an entry's first line (`entry` given) the
// entry's own keys go there and every other key=value becomes an attribute.
void ReadVoice(const std::vector<std::string>& words, size_t first, int line, SSound& voice, SFirstLine* entry)
{
    // Names the statement in error messages.
    const char* const within = entry ? "entry" : "voice";
    bool haveKind = false;
    bool haveSustain = false;
    bool haveFilter = false;
    // Each key may appear once per line. The bare word "noise" is not tracked here, so a second
    // "noise" is caught by the kind check instead.
    std::set<std::string> seen;
    // Allows only one of noise, tone, sweep, glide and dust to set the voice's kind on one line.
    auto kind = [&](SSound::EKind value) {
        if (haveKind)
            throw Engine::CException("line %d: a second sound in one %s", line, within);
        voice.m_Kind = value;
        haveKind = true;
    };
    // Reads a number and refuses it outside the closed range low..high.
    auto real = [&](const std::string& text, const char* what, double low, double high) {
        const double value = BuildText::Real(text, line, what);
        if (value < low || value > high)
            throw Engine::CException("line %d: %s '%s' lies outside %g to %g", line, what, text.c_str(), low, high);
        return value;
    };
    for (size_t i = first; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        if (word == "noise")
        {
            kind(SSound::NOISE);
            continue;
        }
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0)
            throw Engine::CException("line %d: '%s' is no name=value", line, word.c_str());
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        if (!seen.insert(key).second)
            throw Engine::CException("line %d: '%s' given twice", line, key.c_str());
        // Stays true for keys that shape the voice, so that on an entry's first line they mark it
        // as having voice keys; length and the entry's own keys clear it.
        bool voiceKey = true;
        if (key == "tone")
        {
            kind(SSound::TONE);
            // A tone is stored as a sweep from one frequency to the same one.
            voice.m_fFrom = voice.m_fTo = Frequency(value, line, "tone");
        }
        else if (key == "sweep" || key == "glide")
        {
            kind(key == "sweep" ? SSound::SWEEP : SSound::GLIDE);
            const auto pair = Pair(key, value, "<from>:<to>", line, false);
            voice.m_fFrom = Frequency(pair.first, line, key.c_str());
            voice.m_fTo = Frequency(pair.second, line, key.c_str());
        }
        else if (key == "dust")
        {
            kind(SSound::DUST);
            voice.m_fDensity = real(value, "dust", 0.001, SAMPLE_RATE);
        }
        else if (key == "seed")
            voice.m_nSeed = static_cast<uint32_t>(BuildText::Number(value, line, 0, UINT32_MAX, "seed"));
        else if (key == "length")
        {
            // On an entry's first line, length sets the entry's length rather than its voice's and
            // is no voice key, so a first line with only "length=2" and no sound is allowed.
            const double length = BuildText::Real(value, line, "length");
            if (length <= 0.0 || length > MAX_LENGTH)
                throw Engine::CException("line %d: length must lie above 0 and up to %g seconds", line, MAX_LENGTH);
            (entry ? entry->m_fLength : voice.m_fLength) = length;
            voiceKey = false;
        }
        else if (key == "at")
            voice.m_fStart = real(value, "at", 0.0, MAX_LENGTH);
        else if (key == "attack")
            voice.m_fAttack = BuildText::Real(value, line, "attack");
        else if (key == "decay")
            voice.m_fDecay = real(value, "decay", 0.0, MAX_LENGTH);
        else if (key == "sustain")
        {
            voice.m_fSustain = real(value, "sustain", 0.0, 1.0);
            haveSustain = true;
        }
        else if (key == "release")
            voice.m_fRelease = BuildText::Real(value, line, "release");
        else if (key == "amplitude")
            voice.m_fAmplitude = BuildText::Real(value, line, "amplitude");
        else if (key == "partials")
            voice.m_Partials = Partials(value, line);
        else if (key == "fm")
        {
            const auto pair = Pair(key, value, "<ratio>:<index>", line, false);
            voice.m_fFmRatio = real(pair.first, "fm ratio", 0.001, 100.0);
            voice.m_fFmIndex = real(pair.second, "fm index", 0.0, 100.0);
        }
        else if (key == "fmdecay")
            voice.m_fFmDecay = real(value, "fmdecay", 0.0, MAX_LENGTH);
        else if (key == "lowpass" || key == "highpass" || key == "bandpass")
        {
            // Only one filter may appear per line. A single cutoff holds the filter still, and two
            // cutoffs move it from the first to the second.
            if (haveFilter)
                throw Engine::CException("line %d: a second filter in one %s", line, within);
            haveFilter = true;
            voice.m_Filter = key == "lowpass" ? SSound::LOWPASS : key == "highpass" ? SSound::HIGHPASS : SSound::BANDPASS;
            const auto pair = Pair(key, value, "<hz>[:<hz>]", line, true);
            voice.m_fCutFrom = Frequency(pair.first, line, key.c_str());
            voice.m_fCutTo = Frequency(pair.second, line, key.c_str());
        }
        else if (key == "resonance")
            voice.m_fResonance = real(value, "resonance", 0.1, 50.0);
        else if (key == "vibrato" || key == "tremolo")
        {
            const auto pair = Pair(key, value, "<hz>:<depth>", line, false);
            // Vibrato and tremolo are read alike and differ only in which rate and depth fields
            // they set.
            const double rate = real(pair.first, key.c_str(), 0.0, SAMPLE_RATE / 2.0);
            const double depth = real(pair.second, key.c_str(), 0.0, 1.0);
            (key == "vibrato" ? voice.m_fVibratoRate : voice.m_fTremoloRate) = rate;
            (key == "vibrato" ? voice.m_fVibratoDepth : voice.m_fTremoloDepth) = depth;
        }
        else if (key == "notes")
            voice.m_Steps = Steps(value, line);
        else if (key == "beat")
            voice.m_fBeat = real(value, "beat", 0.001, MAX_LENGTH);
        else if (key == "gate")
            voice.m_fGate = real(value, "gate", 0.001, 1.0);
        else if (key == "repeat")
            voice.m_nRepeat = static_cast<int>(BuildText::Number(value, line, 1, 10000, "repeat"));
        else if (key == "id" || key == "file")
            throw Engine::CException("line %d: '%s' is given by the statement's words", line, key.c_str());
        else if (!entry)
            throw Engine::CException("line %d: '%s' is no key of a voice", line, key.c_str());
        else
        {
            // On an entry's first line, keys that no voice knows belong to the entry. Seamless is
            // used here and never reaches the XML, while loop is both remembered and passed on as
            // an attribute.
            voiceKey = false;
            if (key == "seamless")
                entry->m_bSeamless = BuildText::Number(value, line, 0, 1, "seamless") != 0;
            else
            {
                if (key == "loop")
                    entry->m_Loop = value;
                entry->m_Attributes += " " + key + "=\"" + LocaleBuild::Escape(value) + "\"";
            }
        }
        if (voiceKey && entry)
            entry->m_bVoiceKeys = true;
    }
    // A voice with notes but no named kind still counts as a sound, a melody.
    if (!haveKind && !voice.m_Steps.empty())
        haveKind = true;
    // A decay given without a sustain sets the sustain to 0; a sustain given on the line keeps its
    // value whatever the decay.
    if (voice.m_fDecay > 0.0 && !haveSustain)
        voice.m_fSustain = 0.0;
    // An entry's first line may hold no sound and leave its voices to later voice lines, but
    // shaping keys without a kind are refused: "amplitude=0.5" alone fails.
    if (entry)
    {
        entry->m_bVoice = haveKind;
        if (!haveKind && entry->m_bVoiceKeys)
            throw Engine::CException("line %d: no tone, sweep or noise", line);
    }
    else if (!haveKind)
        throw Engine::CException("line %d: no tone, sweep or noise", line);
    // Attack, release and amplitude are checked only after every key is read, so the order of keys
    // on the line does not matter.
    if (voice.m_fAttack < 0.0 || voice.m_fRelease < 0.0 || voice.m_fAmplitude < 0.0 || voice.m_fAmplitude > 1.0)
        throw Engine::CException("line %d: attack and release are not negative, the amplitude lies in 0..1", line);
}

// The entry's length when its first line leaves it out: the end of its longest voice.
double VoicesLength(const SEntry& entry)
{
    // Melodies end at their start plus MelodyLength, plus their release unless the entry is
    // seamless; other voices end at start plus their own length. A voice with neither adds
    // nothing. A melody at 0 lasting 2 s with release 0.3 ends at 2.3, or at 2.0 when seamless,
    // and a voice at=0.5 length=1 ends at 1.5, so the entry lasts 2.3 or 2.0.
    double length = 0.0;
    for (const SSound& voice : entry.m_Voices)
    {
        if (!voice.m_Steps.empty())
            length = std::max(length, voice.m_fStart + MelodyLength(voice) + (entry.m_bSeamless ? 0.0 : voice.m_fRelease));
        else if (voice.m_fLength > 0.0)
            length = std::max(length, voice.m_fStart + voice.m_fLength);
    }
    return length;
}
} // namespace

SSource Read(const std::string& description)
{
    SSource source;
    std::ostringstream xml;
    std::string rootAttributes;
    std::string part;
    bool anyStatement = false;
    std::set<std::string> parts;
    std::set<std::string> files;
    std::set<std::string> ids;
    std::ostringstream body;
    // The entry being read, finished by the next statement that is no "voice" or by the end.
    SSoundEntry entry;
    // Kept beside the entry until finish uses its loop, seamless and length.
    SFirstLine firstLine;
    // 0 while no entry is open; otherwise the line of the entry's first statement, which finish
    // names in its errors.
    int entryLine = 0;
    auto finish = [&] {
        if (entryLine == 0)
            return;
        if (entry.m_Sound.m_Voices.empty())
            throw Engine::CException("line %d: no tone, sweep or noise", entryLine);
        // Music plays without a gap unless loop="0", so music without a loop key is seamless; a
        // sample does so only with loop="1"; seamless=1 makes either one seamless.
        entry.m_Sound.m_bSeamless = firstLine.m_bSeamless || (entry.m_Keyword == "music" ? firstLine.m_Loop != "0"
                                                                                          : firstLine.m_Loop == "1");
        // A length on the first line wins; otherwise the longest voice decides. The result is
        // checked either way, so voices that add up to 0 are refused.
        entry.m_Sound.m_fLength = firstLine.m_fLength > 0.0 ? firstLine.m_fLength : VoicesLength(entry.m_Sound);
        if (entry.m_Sound.m_fLength <= 0.0 || entry.m_Sound.m_fLength > MAX_LENGTH)
            throw Engine::CException("line %d: length must lie above 0 and up to %g seconds", entryLine, MAX_LENGTH);
        source.m_Entries.push_back(entry);
        // Marks the entry as closed, so the next call does nothing until a new sample or music
        // opens one.
        entryLine = 0;
    };
    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        const std::string& keyword = words[0];
        if (keyword == "voice")
        {
            // A voice line belongs to the entry opened last and is refused before any.
            if (entryLine == 0)
                throw Engine::CException("line %d: 'voice' before a sample or music", line);
            SSound voice;
            ReadVoice(words, 1, line, voice, nullptr);
            entry.m_Sound.m_Voices.push_back(voice);
            return;
        }
        // Every other statement closes the open entry first, so the entry's errors report its own
        // first line.
        finish();
        if (keyword == "bank")
        {
            // A bank statement is refused after any other statement, since its keys become the
            // root element's attributes.
            if (anyStatement)
                throw Engine::CException("line %d: 'bank' comes first", line);
            for (size_t i = 1; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                if (equals == std::string::npos || equals == 0)
                    throw Engine::CException("line %d: '%s' is no name=value", line, words[i].c_str());
                // Only the values are escaped; each key is copied into the XML as it stands.
                rootAttributes.append(" ").append(words[i], 0, equals).append("=\"");
                rootAttributes.append(LocaleBuild::Escape(words[i].substr(equals + 1))).append("\"");
            }
        }
        else if (keyword == "part")
        {
            BuildText::Arguments(words, 1, 1, line);
            if (!parts.insert(words[1]).second)
                throw Engine::CException("line %d: part '%s' given twice", line, words[1].c_str());
            // Closes the previous part's element before opening the next.
            if (!part.empty())
                body << "    </part>\n";
            body << "    <part name=\"" << LocaleBuild::Escape(words[1]) << "\">\n";
            part = words[1];
            // Ids are cleared for each part, so the same id may appear in two parts, while files
            // stay unique across the whole bank because each one names one output file.
            ids.clear();
        }
        else if (keyword == "sample" || keyword == "music")
        {
            if (part.empty())
                throw Engine::CException("line %d: '%s' before the first part", line, keyword.c_str());
            if (words.size() < 3)
                throw Engine::CException("line %d: '%s' takes an id, a file and a sound", line, keyword.c_str());
            // The keyword is part of the key, so a sample and a music may share an id within a
            // part.
            if (!ids.insert(keyword + " " + words[1]).second)
                throw Engine::CException("line %d: %s '%s' given twice in the part", line, keyword.c_str(),
                                         words[1].c_str());
            if (!files.insert(words[2]).second)
                throw Engine::CException("line %d: file '%s' given twice", line, words[2].c_str());
            // Replaces the previous entry, which finish has already stored.
            entry = SSoundEntry{part, keyword, words[1], words[2], SEntry()};
            firstLine = SFirstLine();
            entryLine = line;
            SSound voice;
            ReadVoice(words, 3, line, voice, &firstLine);
            // The first line's voice is kept only when that line named a sound.
            if (firstLine.m_bVoice)
                entry.m_Sound.m_Voices.push_back(voice);
            // The element is written from the first line alone; later voice lines add nothing to
            // the XML.
            body << "      <" << keyword << " id=\"" << LocaleBuild::Escape(words[1]) << "\" file=\""
                 << LocaleBuild::Escape(words[2]) << "\"" << firstLine.m_Attributes << "/>\n";
        }
        else
            throw Engine::CException("line %d: unknown statement '%s'", line, keyword.c_str());
        anyStatement = true;
    });
    // Closes the last entry, which no following statement has closed.
    finish();
    if (!part.empty())
        body << "    </part>\n";
    // The parts sit in one parts element under the sound root, which carries the bank's
    // attributes.
    xml << "<?xml version=\"1.0\"?>\n<sound" << rootAttributes << ">\n  <parts>\n"
        << body.str() << "  </parts>\n</sound>\n";
    source.m_Xml = xml.str();
    return source;
}

SBank Build(const std::string& description)
{
    const SSource source = Read(description);
    SBank bank;
    bank.m_Xml = source.m_Xml;
    for (const SSoundEntry& entry : source.m_Entries)
        bank.m_Files.push_back({entry.m_File, SampleWrite::OggVorbis(1, SAMPLE_RATE, Synthesise(entry.m_Sound))});
    return bank;
}

void WriteBank(const SBank& bank, const std::string& folder)
{
    // Creates any missing folders and throws when the written data can't be flushed.
    auto write = [](const std::filesystem::path& path, const std::string& data) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << data;
        if (!out.flush())
            throw Engine::CException("Can't write '%s'", path.string().c_str());
    };
    write(std::filesystem::path(folder) / "sound.xml", bank.m_Xml);
    for (const SFile& file : bank.m_Files)
    {
        const std::filesystem::path relative(file.m_Name);
        // Refuses absolute names and any name containing "..", even inside one name such as
        // "a..ogg", so each file stays below the folder's "ogg" directory.
        if (relative.is_absolute() || file.m_Name.find("..") != std::string::npos)
            throw Engine::CException("The file name '%s' leaves the bank's folder", file.m_Name.c_str());
        write(std::filesystem::path(folder) / "ogg" / relative, file.m_Data);
    }
}

} // namespace SoundBankBuild
