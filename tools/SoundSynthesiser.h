#pragma once
// The synthesiser behind the sound-bank builder. A sound is a mix of voices; a voice is a source
// (a sine with optional partials and frequency modulation, at a steady pitch, a linear sweep or an
// exponential glide; white noise; or random clicks), shaped by an optional state-variable filter
// whose cut-off may glide, vibrato, tremolo and an attack-decay-sustain-release envelope. A voice
// sounds once, or plays a melody: steps of notes (or chords) on a beat, each note a sounding of
// the voice with its own envelope. A sound may be made seamless: what sounds past its end goes on
// at its start, so that it loops without a click. Sounds are mono, 16-bit, SAMPLE_RATE frames a
// second.

#include <cstdint>
#include <string>
#include <vector>

namespace SoundBankBuild
{

constexpr uint32_t SAMPLE_RATE = 22050;

struct SPartial
{
    double m_fRatio = 1.0;     // of the voice's frequency
    double m_fAmplitude = 1.0; // relative to the voice's other partials
    double m_fDecay = 0.0;     // time constant of its own fading in seconds; 0 holds
};

// One step of a melody: the notes that start together (none: a rest), lasting `m_fBeats` beats.
struct SStep
{
    std::vector<double> m_Frequencies; // Hz; 0 plays the voice's own pitch
    double m_fBeats = 1.0;
};

struct SSound
{
    enum EKind
    {
        TONE,
        SWEEP, // linear from m_fFrom to m_fTo over the sounding
        NOISE,
        GLIDE, // exponential from m_fFrom to m_fTo over the sounding
        DUST,  // m_fDensity random clicks a second
    };
    enum EFilter
    {
        NO_FILTER,
        LOWPASS,
        HIGHPASS,
        BANDPASS,
    };
    EKind m_Kind = TONE;
    double m_fFrom = 440.0;
    double m_fTo = 440.0;
    uint32_t m_nSeed = 1;
    double m_fLength = 0.0; // seconds; 0 lasts to the end of the sound
    double m_fAttack = 0.0;
    double m_fRelease = 0.0;
    double m_fAmplitude = 0.5;

    double m_fStart = 0.0;   // seconds into the sound
    double m_fDecay = 0.0;   // time constant of the fall from the attack's peak to the sustain level; 0 holds the peak
    double m_fSustain = 1.0; // level the decay falls towards
    double m_fDensity = 0.0;
    std::vector<SPartial> m_Partials; // empty: the frequency alone
    double m_fFmRatio = 0.0;          // modulator frequency over the voice's frequency; 0 for none
    double m_fFmIndex = 0.0;          // peak phase deviation in radians
    double m_fFmDecay = 0.0;          // time constant of the index's fading; 0 holds
    EFilter m_Filter = NO_FILTER;
    double m_fCutFrom = 1000.0; // cut-off (or centre) in Hz, gliding exponentially to m_fCutTo
    double m_fCutTo = 1000.0;
    double m_fResonance = 0.7071; // the filter's Q
    double m_fVibratoRate = 0.0;
    double m_fVibratoDepth = 0.0; // fraction of the frequency
    double m_fTremoloRate = 0.0;
    double m_fTremoloDepth = 0.0; // fraction of the level taken away at the trough

    // A melody: each note held for gate x its steps' beats, then released over m_fRelease.
    std::vector<SStep> m_Steps;
    double m_fBeat = 0.25; // seconds
    double m_fGate = 1.0;
    int m_nRepeat = 1;
};

struct SEntry
{
    std::vector<SSound> m_Voices;
    double m_fLength = 0.0; // seconds
    bool m_bSeamless = false;
};

// Seconds the voice's melody takes, its repeats included (0 without one).
double MelodyLength(const SSound& voice);
// The frequency of a note name ("A4" 440 Hz, "C#5", "Bb3"), 0 for a name that is none.
double NoteFrequency(const std::string& name);

// The frames of one voice alone over its length (a melody: until its last release ends).
std::vector<int16_t> Synthesise(const SSound& sound);
// The frames of the mix of the entry's voices over its length, limited to the 16-bit range.
std::vector<int16_t> Synthesise(const SEntry& entry);

} // namespace SoundBankBuild
