#pragma once
// The sound-bank builder: writes "sound.xml" and the Ogg Vorbis files it names from a text source
// (statements as in BuilderText.h), the sounds synthesised by our own code (tones, sweeps and
// noise under an attack-release envelope) and encoded with libvorbisenc:
//
//   bank music_fade_duration=1.5 music_cross_fade=1   attributes of the root (optional, first)
//   part common                       a part of the bank
//   sample click fx/click.ogg tone=880 length=0.1 attack=0.01 release=0.05 volume=80
//   music theme music/theme.ogg sweep=220:440 length=2
//   sample hiss fx/hiss.ogg noise length=0.3 seed=7
//
// A "sample" or "music" statement names the entry's id and its file (below the bank's "ogg/"
// folder), then its sound: "tone=<hz>", "sweep=<from hz>:<to hz>" (a linear chirp) or "noise"
// (white, from "seed=<n>", 1 when left out), "length=<seconds>" (required), "attack=<seconds>"
// and "release=<seconds>" (linear, 0 when left out), "amplitude=<0..1>" (0.5). Every other
// key=value is an attribute of the entry in "sound.xml" as it stands (volume, pan, loop, delay,
// post_delay, channels, preload, music_fade_...). Sounds are mono, 22050 Hz. Errors are
// Engine::CException "line %d: ...".

#include <cstdint>
#include <string>
#include <vector>

namespace SoundBankBuild
{

constexpr uint32_t SAMPLE_RATE = 22050;

struct SSound
{
    enum EKind
    {
        TONE,
        SWEEP,
        NOISE,
    };
    EKind m_Kind = TONE;
    double m_fFrom = 440.0;
    double m_fTo = 440.0;
    uint32_t m_nSeed = 1;
    double m_fLength = 0.0;
    double m_fAttack = 0.0;
    double m_fRelease = 0.0;
    double m_fAmplitude = 0.5;
};

struct SFile
{
    // Below the bank's folder ("fx/click.ogg").
    std::string m_Name;
    std::string m_Data;
};

struct SBank
{
    std::string m_Xml;
    std::vector<SFile> m_Files;
};

// The frames of the sound (16-bit, mono).
std::vector<int16_t> Synthesise(const SSound& sound);
// The document and the encoded files of a source.
SBank Build(const std::string& description);
// Writes "sound.xml" into the folder and the files below its "ogg/" folder.
void WriteBank(const SBank& bank, const std::string& folder);

} // namespace SoundBankBuild
