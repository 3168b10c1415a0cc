#pragma once
// The sound-bank builder: writes "sound.xml" and the Ogg Vorbis files it names from a text source
// (statements as in BuilderText.h), the sounds made by our own synthesiser (SoundSynthesiser.h)
// and encoded with libvorbisenc:
//
//   bank music_fade_duration=1.5 music_cross_fade=1   attributes of the root (optional, first)
//   part common                       a part of the bank
//   sample click fx/click.ogg tone=880 length=0.1 attack=0.01 release=0.05 volume=80
//   music theme music/theme.ogg sweep=220:440 length=2
//   sample hiss fx/hiss.ogg noise length=0.3 seed=7
//   sample chime fx/chime.ogg tone=880 partials=1:1,2.76:0.4:0.1 decay=0.2 length=0.6
//   voice noise bandpass=4000:9000 resonance=2 decay=0.03 amplitude=0.2
//   music tune music/tune.ogg volume=90
//   voice partials=1:1,2:0.3 notes=C5,E5,G5:2,r,G4+B4:3 beat=0.25 attack=0.01 decay=0.3 release=0.1
//   voice glide=150:45 notes=x,r,x,r beat=0.5 decay=0.1 release=0.05
//
// A "sample" or "music" statement names the entry's id and its file (below the bank's "ogg/"
// folder), then its first voice; each "voice" statement that follows adds another voice to it,
// all of them mixed. The sound of a voice: "tone=<hz>", "sweep=<from hz>:<to hz>" (a linear
// chirp), "glide=<from hz>:<to hz>" (an exponential one), "noise" (white, from "seed=<n>", 1 when
// left out) or "dust=<clicks a second>" (random clicks, from the seed); a voice with notes and
// none of these is a tone. Its shape, every key optional:
//   amplitude=<0..1>        peak level (0.5)
//   at=<seconds>            start in the entry (0)
//   length=<seconds>        on a "voice": how long it sounds (to the end of the entry)
//   attack=<seconds>        linear rise from silence
//   decay=<seconds>         time constant of the fall after the attack towards
//   sustain=<0..1>          the sustain level (0 with a decay, else the level holds at 1)
//   release=<seconds>       linear fall to silence: the last part of the length, or after each note
//   partials=<ratio>:<amplitude>[:<decay>],...   sines at ratios of the frequency, each fading
//                           with its own time constant when given (a single sine when left out)
//   fm=<ratio>:<index>      a sine modulating the phase, at ratio x the frequency
//   fmdecay=<seconds>       time constant of the modulation's fading
//   lowpass=<hz>[:<hz>]     a filter of the source, its cut-off gliding from the first to the
//   highpass=<hz>[:<hz>]    second frequency over each sounding
//   bandpass=<hz>[:<hz>]
//   resonance=<q>           the filter's Q (0.7071)
//   vibrato=<hz>:<depth>    pitch wobble, depth a fraction of the frequency
//   tremolo=<hz>:<depth>    level wobble, depth the fraction taken away at the trough
// A melody: "notes=<step>,<step>,..." with steps of a note name ("A4" is 440 Hz, "C#5", "Bb3"),
// "x" (the voice's own pitch), "r" (a rest) or notes joined by "+" (a chord), each followed by
// ":<beats>" when not 1; "beat=<seconds>" (0.25), "gate=<0..1>" (the part of a step a note is
// held, 1) and "repeat=<n>" (1). Each note is a sounding of the voice with its own envelope,
// released after its step; a note moves a sweep or glide of the voice to its pitch.
// The entry's "length=<seconds>" is given on its first line, or left out when a voice has notes
// or a length: then it lasts as long as the longest voice. A seamless entry (a "music" unless it
// says "loop=0", a "sample" with "loop=1" or "seamless=1") loops without a click: the voices that
// reach its end go on at its start, cross-faded. Every other key=value of the first line is an
// attribute of the entry in "sound.xml" as it stands (volume, pan, loop, delay, post_delay,
// channels, preload, music_fade_...). Sounds are mono, SAMPLE_RATE frames a second. Errors are
// Engine::CException "line %d: ...".

#include "tools/SoundSynthesiser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SoundBankBuild
{

// An entry of the bank as read, before its sound is made.
struct SSoundEntry
{
    std::string m_Part;
    std::string m_Keyword; // "sample" or "music"
    std::string m_Id;
    std::string m_File;
    SEntry m_Sound;
};

struct SSource
{
    std::string m_Xml;
    std::vector<SSoundEntry> m_Entries;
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

// The document and the entries of a source.
SSource Read(const std::string& description);
// The document and the encoded files of a source.
SBank Build(const std::string& description);
// Writes "sound.xml" into the folder and the files below its "ogg/" folder.
void WriteBank(const SBank& bank, const std::string& folder);

} // namespace SoundBankBuild
