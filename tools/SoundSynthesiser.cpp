#include "tools/SoundSynthesiser.h"

#include <algorithm>
#include <cmath>

namespace SoundBankBuild
{

namespace
{
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 2.0 * PI;
// How long the voices of a seamless sound that reach its end cross-fade into its start.
constexpr double SEAM_SECONDS = 0.05;
// Partials and filter cut-offs stay below this fraction of the frame rate.
constexpr double HIGHEST = 0.45;

size_t Frames(double seconds)
{
    return seconds <= 0.0 ? 0 : static_cast<size_t>(std::lround(seconds * SAMPLE_RATE));
}

// White noise, uniform in [-1, 1), the same for the same seed.
class CNoise
{
public:
    explicit CNoise(uint32_t seed) : m_nState(seed ? seed : 1) {}

    double Next()
    {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return static_cast<double>(m_nState) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_nState;
};

// A state-variable filter in its trapezoidal form, which stays stable while its cut-off moves
// from frame to frame. The band-pass is scaled to unit gain at its centre.
class CFilter
{
public:
    double Run(SSound::EFilter kind, double input, double cutoff, double resonance)
    {
        if (cutoff != m_fCutoff || resonance != m_fResonance)
        {
            m_fCutoff = cutoff;
            m_fResonance = resonance;
            const double g = std::tan(PI * cutoff / SAMPLE_RATE);
            m_fK = 1.0 / resonance;
            m_fA1 = 1.0 / (1.0 + g * (g + m_fK));
            m_fA2 = g * m_fA1;
            m_fA3 = g * m_fA2;
        }
        const double v3 = input - m_fLowState;
        const double v1 = m_fA1 * m_fBandState + m_fA2 * v3;
        const double v2 = m_fLowState + m_fA2 * m_fBandState + m_fA3 * v3;
        m_fBandState = 2.0 * v1 - m_fBandState;
        m_fLowState = 2.0 * v2 - m_fLowState;
        switch (kind)
        {
        case SSound::LOWPASS:
            return v2;
        case SSound::HIGHPASS:
            return input - m_fK * v1 - v2;
        case SSound::BANDPASS:
            return m_fK * v1;
        case SSound::NO_FILTER:
            break;
        }
        return input;
    }

private:
    double m_fCutoff = -1.0;
    double m_fResonance = -1.0;
    double m_fK = 0.0;
    double m_fA1 = 0.0;
    double m_fA2 = 0.0;
    double m_fA3 = 0.0;
    double m_fBandState = 0.0;
    double m_fLowState = 0.0;
};

// The envelope's level `t` seconds into a sounding that is still held.
double HeldLevel(const SSound& voice, double t)
{
    if (voice.m_fAttack > 0.0 && t < voice.m_fAttack)
        return t / voice.m_fAttack;
    if (voice.m_fDecay <= 0.0)
        return 1.0;
    const double after = t - std::max(voice.m_fAttack, 0.0);
    return voice.m_fSustain + (1.0 - voice.m_fSustain) * std::exp(-after / voice.m_fDecay);
}

// The factor by which a value that falls with time constant `seconds` shrinks each frame (1 for
// none).
double FallPerFrame(double seconds)
{
    return seconds > 0.0 ? std::exp(-1.0 / (seconds * SAMPLE_RATE)) : 1.0;
}

// One sounding of the voice added into `out` from frame `offset` on (`out` grows as needed): its
// pitch from `from` to `to` Hz, held for `held` seconds and then released over `release`, and
// `extra` frames more as it would go on. Glides and fades advance by a factor a frame.
void Sounding(const SSound& voice, double from, double to, double held, double release, uint32_t seed,
              std::vector<double>& out, size_t offset, size_t extra = 0)
{
    const double total = held + release;
    if (Frames(total) == 0)
        return;
    const size_t frames = Frames(total) + extra;
    if (out.size() < offset + frames)
        out.resize(offset + frames, 0.0);
    const std::vector<SPartial> partials = voice.m_Partials.empty() ? std::vector<SPartial>(1) : voice.m_Partials;
    double weight = 0.0;
    for (const SPartial& partial : partials)
        weight += std::fabs(partial.m_fAmplitude);
    if (weight <= 0.0)
        weight = 1.0;
    std::vector<double> phases(partials.size(), 0.0);
    std::vector<double> fades(partials.size(), 1.0);
    std::vector<double> fadeSteps(partials.size());
    for (size_t k = 0; k < partials.size(); ++k)
        fadeSteps[k] = FallPerFrame(partials[k].m_fDecay);
    const double step = 1.0 / static_cast<double>(Frames(total));
    const double glideStep = voice.m_Kind == SSound::GLIDE ? std::pow(to / from, step) : 1.0;
    const double cutStep = std::pow(voice.m_fCutTo / voice.m_fCutFrom, step);
    const double indexStep = FallPerFrame(voice.m_fFmDecay);
    const double decayStep = FallPerFrame(voice.m_fDecay);
    double glide = from;
    double cutoff = voice.m_fCutFrom;
    double index = voice.m_fFmIndex;
    double decayed = 1.0; // of the decay's span above the sustain level, once the attack is over
    double modulatorPhase = 0.0;
    CNoise noise(seed);
    CFilter filter;
    const double releaseFrom = HeldLevel(voice, held);
    // Plain pointers in the loop that makes every frame of the bank.
    const size_t count = partials.size();
    const SPartial* const partial = partials.data();
    double* const phase = phases.data();
    double* const fade = fades.data();
    const double* const fadeStep = fadeSteps.data();
    double* const target = out.data() + offset;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double value = 0.0;
        if (voice.m_Kind == SSound::NOISE)
            value = noise.Next();
        else if (voice.m_Kind == SSound::DUST)
        {
            const double chance = 0.5 * (noise.Next() + 1.0);
            const double click = noise.Next();
            value = chance < voice.m_fDensity / SAMPLE_RATE ? click : 0.0;
        }
        else
        {
            double frequency = voice.m_Kind == SSound::SWEEP ? from + (to - from) * t / total : glide;
            glide *= glideStep;
            if (voice.m_fVibratoDepth > 0.0)
                frequency *= 1.0 + voice.m_fVibratoDepth * std::sin(TWO_PI * voice.m_fVibratoRate * t);
            double modulation = 0.0;
            if (voice.m_fFmRatio > 0.0)
            {
                modulation = index * std::sin(modulatorPhase);
                index *= indexStep;
                modulatorPhase = std::fmod(modulatorPhase + TWO_PI * frequency * voice.m_fFmRatio / SAMPLE_RATE, TWO_PI);
            }
            for (size_t k = 0; k < count; ++k)
            {
                const double partialFrequency = frequency * partial[k].m_fRatio;
                if (partialFrequency < HIGHEST * SAMPLE_RATE)
                    value += partial[k].m_fAmplitude * fade[k] * std::sin(phase[k] + modulation);
                fade[k] *= fadeStep[k];
                phase[k] += TWO_PI * partialFrequency / SAMPLE_RATE;
                if (phase[k] >= TWO_PI)
                    phase[k] -= TWO_PI;
            }
            value /= weight;
        }
        if (voice.m_Filter != SSound::NO_FILTER)
        {
            value = filter.Run(voice.m_Filter, value, std::clamp(cutoff, 10.0, HIGHEST * SAMPLE_RATE), voice.m_fResonance);
            cutoff *= cutStep;
        }
        double level = 0.0;
        if (t < held || release <= 0.0)
        {
            if (voice.m_fAttack > 0.0 && t < voice.m_fAttack)
                level = t / voice.m_fAttack;
            else
            {
                level = voice.m_fSustain + (1.0 - voice.m_fSustain) * decayed;
                decayed *= decayStep;
            }
        }
        else if (release > 0.0)
            level = releaseFrom * std::max(0.0, 1.0 - (t - held) / release);
        if (voice.m_fTremoloDepth > 0.0)
            level *= 1.0 - voice.m_fTremoloDepth * 0.5 * (1.0 - std::cos(TWO_PI * voice.m_fTremoloRate * t));
        target[i] += voice.m_fAmplitude * level * value;
    }
}

// The voice over a sound of `frames` frames and `length` seconds, from its start on; what sounds
// past the end is left in the frames beyond `frames`. A voice that sounds once and reaches the end
// of a seamless sound goes on for `overlap` more frames as it would, and `crossFade` is set.
std::vector<double> Voice(const SSound& voice, size_t frames, double length, bool seamless, size_t overlap,
                          bool& crossFade)
{
    std::vector<double> out(frames, 0.0);
    crossFade = false;
    if (voice.m_Steps.empty())
    {
        const double seconds = voice.m_fLength > 0.0 ? voice.m_fLength : length - voice.m_fStart;
        if (seconds <= 0.0)
            return out;
        const size_t start = Frames(voice.m_fStart);
        crossFade = seamless && start + Frames(seconds) >= frames;
        const double release = std::min(voice.m_fRelease, seconds);
        Sounding(voice, voice.m_fFrom, voice.m_fTo, seconds - release, release, voice.m_nSeed, out, start,
                 crossFade ? overlap : 0);
        return out;
    }
    double position = voice.m_fStart;
    uint32_t seed = voice.m_nSeed;
    for (int repeat = 0; repeat < voice.m_nRepeat; ++repeat)
    {
        for (const SStep& step : voice.m_Steps)
        {
            const double seconds = step.m_fBeats * voice.m_fBeat;
            for (double frequency : step.m_Frequencies)
            {
                // A note moves the voice's own sweep or glide to its pitch.
                const double from = frequency > 0.0 ? frequency : voice.m_fFrom;
                const double to = frequency > 0.0 ? frequency * voice.m_fTo / voice.m_fFrom : voice.m_fTo;
                Sounding(voice, from, to, seconds * voice.m_fGate, voice.m_fRelease, seed++, out, Frames(position));
            }
            position += seconds;
        }
    }
    return out;
}
} // namespace

double MelodyLength(const SSound& voice)
{
    double beats = 0.0;
    for (const SStep& step : voice.m_Steps)
        beats += step.m_fBeats;
    return beats * voice.m_fBeat * voice.m_nRepeat;
}

double NoteFrequency(const std::string& name)
{
    static const int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7}; // A to G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0.0;
    int semitone = SEMITONES[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b')
        semitone += name[at++] == '#' ? 1 : -1;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9')
        return 0.0;
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<int16_t> Synthesise(const SSound& sound)
{
    SEntry entry;
    entry.m_Voices.push_back(sound);
    entry.m_Voices[0].m_fStart = 0.0;
    entry.m_fLength = sound.m_Steps.empty() ? sound.m_fLength : MelodyLength(sound) + sound.m_fRelease;
    return Synthesise(entry);
}

std::vector<int16_t> Synthesise(const SEntry& entry)
{
    const size_t frames = Frames(entry.m_fLength);
    const size_t overlap = std::min(Frames(SEAM_SECONDS), frames / 4);
    std::vector<double> mix(frames, 0.0);
    for (const SSound& sound : entry.m_Voices)
    {
        bool crossFade = false;
        const std::vector<double> voice = Voice(sound, frames, entry.m_fLength, entry.m_bSeamless, overlap, crossFade);
        for (size_t i = 0; i < frames; ++i)
            mix[i] += voice[i];
        if (!entry.m_bSeamless || frames == 0)
            continue;
        size_t wrapped = frames;
        if (crossFade)
        {
            // The voice's first frames fade in under the frames it sounds past the end, which fade
            // out: at the seam it goes on as it went. Noise mixes with itself at equal power.
            const bool noisy = sound.m_Kind == SSound::NOISE || sound.m_Kind == SSound::DUST;
            for (size_t i = 0; i < overlap && frames + i < voice.size(); ++i)
            {
                const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
                const double in = noisy ? std::sin(0.5 * PI * x) : 0.5 - 0.5 * std::cos(PI * x);
                const double out = noisy ? std::cos(0.5 * PI * x) : 1.0 - in;
                mix[i] += voice[i] * (in - 1.0) + voice[frames + i] * out;
            }
            wrapped = frames + overlap;
        }
        // Whatever still sounds past the end (the releases of a melody's last notes) goes on at
        // the start, as it does when the sound loops.
        for (size_t i = wrapped; i < voice.size(); ++i)
            mix[i % frames] += voice[i];
    }
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(32767.0 * mix[i], -32768.0, 32767.0)));
    return samples;
}

} // namespace SoundBankBuild
