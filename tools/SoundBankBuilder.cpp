#include "tools/SoundBankBuilder.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"
#include "tools/LocaleBuilder.h"
#include "tools/SampleWriter.h"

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
constexpr double TWO_PI = 6.283185307179586;
// The longest sound a statement may ask for, in seconds.
constexpr double MAX_LENGTH = 600.0;

// The sound keys of a statement into `sound`; the other key=value words into `attributes`.
void ReadSound(const std::vector<std::string>& words, int line, SSound& sound, std::string& attributes)
{
    bool haveKind = false;
    bool haveLength = false;
    std::set<std::string> seen;
    for (size_t i = 3; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        if (word == "noise")
        {
            if (haveKind)
                throw Engine::CException("line %d: a second sound in one entry", line);
            sound.m_Kind = SSound::NOISE;
            haveKind = true;
            continue;
        }
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0)
            throw Engine::CException("line %d: '%s' is no name=value", line, word.c_str());
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        if (!seen.insert(key).second)
            throw Engine::CException("line %d: '%s' given twice", line, key.c_str());
        if (key == "tone" || key == "sweep")
        {
            if (haveKind)
                throw Engine::CException("line %d: a second sound in one entry", line);
            haveKind = true;
            if (key == "tone")
            {
                sound.m_Kind = SSound::TONE;
                sound.m_fFrom = sound.m_fTo = BuildText::Real(value, line, "tone");
            }
            else
            {
                const size_t colon = value.find(':');
                if (colon == std::string::npos)
                    throw Engine::CException("line %d: sweep '%s' is no <from>:<to>", line, value.c_str());
                sound.m_Kind = SSound::SWEEP;
                sound.m_fFrom = BuildText::Real(value.substr(0, colon), line, "sweep");
                sound.m_fTo = BuildText::Real(value.substr(colon + 1), line, "sweep");
            }
            if (sound.m_fFrom <= 0.0 || sound.m_fTo <= 0.0 || sound.m_fFrom >= SAMPLE_RATE / 2.0 ||
                sound.m_fTo >= SAMPLE_RATE / 2.0)
                throw Engine::CException("line %d: frequencies lie between 0 and %u Hz", line, SAMPLE_RATE / 2);
        }
        else if (key == "seed")
            sound.m_nSeed = static_cast<uint32_t>(BuildText::Number(value, line, 0, UINT32_MAX, "seed"));
        else if (key == "length")
        {
            sound.m_fLength = BuildText::Real(value, line, "length");
            haveLength = true;
        }
        else if (key == "attack")
            sound.m_fAttack = BuildText::Real(value, line, "attack");
        else if (key == "release")
            sound.m_fRelease = BuildText::Real(value, line, "release");
        else if (key == "amplitude")
            sound.m_fAmplitude = BuildText::Real(value, line, "amplitude");
        else if (key == "id" || key == "file")
            throw Engine::CException("line %d: '%s' is given by the statement's words", line, key.c_str());
        else
            attributes += " " + key + "=\"" + LocaleBuild::Escape(value) + "\"";
    }
    if (!haveKind)
        throw Engine::CException("line %d: no tone, sweep or noise", line);
    if (!haveLength || sound.m_fLength <= 0.0 || sound.m_fLength > MAX_LENGTH)
        throw Engine::CException("line %d: length must lie above 0 and up to %g seconds", line, MAX_LENGTH);
    if (sound.m_fAttack < 0.0 || sound.m_fRelease < 0.0 || sound.m_fAmplitude < 0.0 || sound.m_fAmplitude > 1.0)
        throw Engine::CException("line %d: attack and release are not negative, the amplitude lies in 0..1", line);
}
} // namespace

std::vector<int16_t> Synthesise(const SSound& sound)
{
    const size_t frames = static_cast<size_t>(std::lround(sound.m_fLength * SAMPLE_RATE));
    std::vector<int16_t> samples(frames);
    uint32_t noise = sound.m_nSeed ? sound.m_nSeed : 1;
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double value = 0.0;
        if (sound.m_Kind == SSound::NOISE)
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            value = static_cast<double>(noise) / 2147483648.0 - 1.0;
        }
        else
        {
            const double frequency = sound.m_fFrom + (sound.m_fTo - sound.m_fFrom) * t / sound.m_fLength;
            value = std::sin(phase);
            phase = std::fmod(phase + TWO_PI * frequency / SAMPLE_RATE, TWO_PI);
        }
        double envelope = 1.0;
        if (sound.m_fAttack > 0.0 && t < sound.m_fAttack)
            envelope = t / sound.m_fAttack;
        const double left = sound.m_fLength - t;
        if (sound.m_fRelease > 0.0 && left < sound.m_fRelease)
            envelope = std::min(envelope, left / sound.m_fRelease);
        samples[i] = static_cast<int16_t>(std::lround(32767.0 * sound.m_fAmplitude * envelope * value));
    }
    return samples;
}

SBank Build(const std::string& description)
{
    SBank bank;
    std::ostringstream xml;
    std::string rootAttributes;
    bool partOpen = false;
    bool anyStatement = false;
    std::set<std::string> parts;
    std::set<std::string> files;
    std::set<std::string> ids;
    std::ostringstream body;
    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        const std::string& keyword = words[0];
        if (keyword == "bank")
        {
            if (anyStatement)
                throw Engine::CException("line %d: 'bank' comes first", line);
            for (size_t i = 1; i < words.size(); ++i)
            {
                const size_t equals = words[i].find('=');
                if (equals == std::string::npos || equals == 0)
                    throw Engine::CException("line %d: '%s' is no name=value", line, words[i].c_str());
                rootAttributes.append(" ").append(words[i], 0, equals).append("=\"");
                rootAttributes.append(LocaleBuild::Escape(words[i].substr(equals + 1))).append("\"");
            }
        }
        else if (keyword == "part")
        {
            BuildText::Arguments(words, 1, 1, line);
            if (!parts.insert(words[1]).second)
                throw Engine::CException("line %d: part '%s' given twice", line, words[1].c_str());
            if (partOpen)
                body << "    </part>\n";
            body << "    <part name=\"" << LocaleBuild::Escape(words[1]) << "\">\n";
            partOpen = true;
            ids.clear();
        }
        else if (keyword == "sample" || keyword == "music")
        {
            if (!partOpen)
                throw Engine::CException("line %d: '%s' before the first part", line, keyword.c_str());
            if (words.size() < 4)
                throw Engine::CException("line %d: '%s' takes an id, a file and a sound", line, keyword.c_str());
            if (!ids.insert(keyword + " " + words[1]).second)
                throw Engine::CException("line %d: %s '%s' given twice in the part", line, keyword.c_str(),
                                         words[1].c_str());
            if (!files.insert(words[2]).second)
                throw Engine::CException("line %d: file '%s' given twice", line, words[2].c_str());
            SSound sound;
            std::string attributes;
            ReadSound(words, line, sound, attributes);
            body << "      <" << keyword << " id=\"" << LocaleBuild::Escape(words[1]) << "\" file=\""
                 << LocaleBuild::Escape(words[2]) << "\"" << attributes << "/>\n";
            bank.m_Files.push_back({words[2], SampleWrite::OggVorbis(1, SAMPLE_RATE, Synthesise(sound))});
        }
        else
            throw Engine::CException("line %d: unknown statement '%s'", line, keyword.c_str());
        anyStatement = true;
    });
    if (partOpen)
        body << "    </part>\n";
    xml << "<?xml version=\"1.0\"?>\n<sound" << rootAttributes << ">\n  <parts>\n"
        << body.str() << "  </parts>\n</sound>\n";
    bank.m_Xml = xml.str();
    return bank;
}

void WriteBank(const SBank& bank, const std::string& folder)
{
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
        if (relative.is_absolute() || file.m_Name.find("..") != std::string::npos)
            throw Engine::CException("The file name '%s' leaves the bank's folder", file.m_Name.c_str());
        write(std::filesystem::path(folder) / "ogg" / relative, file.m_Data);
    }
}

} // namespace SoundBankBuild
