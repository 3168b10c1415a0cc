// The sound-bank builder and its synthesiser: banks read back by the engine with their Ogg Vorbis
// files decoded, sources refused with their line, the shapes the synthesiser gives a sound
// (envelopes, pitch, partials, filters, melodies), seamless loops, and the shipped bank, in which
// every sound the game plays has its own.
#include "tools/SoundBankBuilder.h"

#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SampleBank.h"
#include "tests/support/ThrownMessage.h"
#include "tools/ContentChecker.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{

// Decodes an Ogg Vorbis file: its rate, channels and 16-bit frames.
struct SDecoded
{
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

struct SMemory
{
    const std::string* data;
    size_t position;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    SMemory& memory = *static_cast<SMemory*>(source);
    const size_t bytes = std::min(size * count, memory.data->size() - memory.position);
    std::memcpy(buffer, memory.data->data() + memory.position, bytes);
    memory.position += bytes;
    return size ? bytes / size : 0;
}

SDecoded Decode(const std::string& data)
{
    SDecoded decoded;
    SMemory memory{&data, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
        return decoded;
    const vorbis_info* info = ov_info(&file, -1);
    decoded.rate = info->rate;
    decoded.channels = info->channels;
    char buffer[4096];
    int section = 0;
    long bytes = 0;
    while ((bytes = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0)
    {
        const size_t at = decoded.samples.size();
        decoded.samples.resize(at + size_t(bytes) / 2);
        std::memcpy(decoded.samples.data() + at, buffer, size_t(bytes));
    }
    ov_clear(&file);
    return decoded;
}

// Sign changes of the frames in [from, to).
int Crossings(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int count = 0;
    for (size_t i = from + 1; i < to && i < samples.size(); ++i)
    {
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++count;
    }
    return count;
}

TEST(SoundBankBuild, TheBankReadsBackAndItsSoundsDecodeAsSynthesised)
{
    const SoundBankBuild::SBank bank =
        SoundBankBuild::Build("bank music_fade_duration=1.5\n"
                              "part common\n"
                              "sample click fx/click.ogg tone=1000 length=0.5 attack=0.1 volume=80\n"
                              "music theme music/theme.ogg sweep=200:800 length=1 loop=0\n"
                              "part game\n"
                              "sample hiss fx/hiss.ogg noise length=0.25 seed=7 amplitude=0.25 loop=1\n");
    Engine::CXMLFile file;
    std::string xml = bank.m_Xml;
    Engine::CMemoryFile memory(xml.data(), static_cast<int>(xml.size()));
    file.Parse(memory);
    ASSERT_NE(file.GetRoot(), nullptr);
    Engine::Sound::CSampleBank reader(nullptr);
    reader.m_FolderPrefix = "ogg/";
    reader.Load(*file.GetRoot());
    EXPECT_EQ(reader.m_fMusicFadeDuration, 1.5f);
    ASSERT_EQ(reader.m_Parts.size(), 2u);
    Engine::Sound::CSampleBank::CSampleBankFX* click = reader.m_Parts[0]->FindFX("click");
    ASSERT_NE(click, nullptr);
    EXPECT_STREQ(click->m_Path.GetString(), "ogg/fx/click.ogg");
    EXPECT_EQ(click->m_Volume.m_Entries, (std::vector<std::pair<float, float>>{{80.0f, 80.0f}}));
    ASSERT_NE(reader.m_Parts[0]->FindMusic("theme"), nullptr);
    ASSERT_NE(reader.m_Parts[1]->FindFX("hiss"), nullptr);
    EXPECT_TRUE(reader.m_Parts[1]->FindFX("hiss")->m_bLoop);

    ASSERT_EQ(bank.m_Files.size(), 3u);
    EXPECT_EQ(bank.m_Files[0].m_Name, "fx/click.ogg");
    const SDecoded tone = Decode(bank.m_Files[0].m_Data);
    EXPECT_EQ(tone.rate, 22050);
    EXPECT_EQ(tone.channels, 1);
    ASSERT_EQ(tone.samples.size(), 11025u);
    // 1000 Hz: about 100 sign changes in the last 0.05 s; the attack starts from silence.
    EXPECT_NEAR(Crossings(tone.samples, 9922, 11025), 100, 3);
    int peakStart = 0, peakEnd = 0;
    for (size_t i = 0; i < 220; ++i)
        peakStart = std::max(peakStart, std::abs(int(tone.samples[i])));
    for (size_t i = 10000; i < 11025; ++i)
        peakEnd = std::max(peakEnd, std::abs(int(tone.samples[i])));
    EXPECT_LT(peakStart, peakEnd / 5);
    EXPECT_NEAR(peakEnd, 16384, 1500);

    // The sweep rises: more crossings in its last tenth than in its first.
    const SDecoded sweep = Decode(bank.m_Files[1].m_Data);
    ASSERT_EQ(sweep.samples.size(), 22050u);
    EXPECT_NEAR(Crossings(sweep.samples, 0, 2205), 2 * 23, 3);
    EXPECT_NEAR(Crossings(sweep.samples, 19845, 22050), 2 * 77, 4);

    // Noise of the same seed is the same; another seed differs.
    SoundBankBuild::SSound recipe;
    recipe.m_Kind = SoundBankBuild::SSound::NOISE;
    recipe.m_nSeed = 7;
    recipe.m_fLength = 0.25;
    recipe.m_fAmplitude = 0.25;
    const std::vector<int16_t> noise = SoundBankBuild::Synthesise(recipe);
    recipe.m_nSeed = 8;
    const std::vector<int16_t> other = SoundBankBuild::Synthesise(recipe);
    EXPECT_NE(noise, other);
    const SDecoded hiss = Decode(bank.m_Files[2].m_Data);
    ASSERT_EQ(hiss.samples.size(), noise.size());
    double energy = 0;
    for (int16_t s : hiss.samples)
        energy += double(s) * s;
    EXPECT_NEAR(std::sqrt(energy / double(hiss.samples.size())), 8192.0 / std::sqrt(3.0), 800.0);
}

TEST(SoundBankBuild, BadSourcesAreRefusedWithTheirLine)
{
    struct SCase
    {
        const char* source;
        const char* message;
    };
    const SCase cases[] = {
        {"sample a a.ogg tone=1 length=1\n", "line 1: 'sample' before the first part"},
        {"part p\nsample a a.ogg length=1\n", "line 2: no tone, sweep or noise"},
        {"part p\nsample a a.ogg tone=440\n", "line 2: length must lie above 0 and up to 600 seconds"},
        {"part p\nsample a a.ogg tone=440 length=0\n", "line 2: length must lie above 0 and up to 600 seconds"},
        {"part p\nsample a a.ogg tone=20000 length=1\n", "line 2: frequencies lie between 0 and 11025 Hz"},
        {"part p\nsample a a.ogg tone=440 noise length=1\n", "line 2: a second sound in one entry"},
        {"part p\nsample a a.ogg sweep=440 length=1\n", "line 2: sweep '440' is no <from>:<to>"},
        {"part p\nsample a a.ogg tone=440 length=1 amplitude=2\n",
         "line 2: attack and release are not negative, the amplitude lies in 0..1"},
        {"part p\nsample a a.ogg tone=440 length=1\nsample b a.ogg tone=440 length=1\n",
         "line 3: file 'a.ogg' given twice"},
        {"part p\nsample a a.ogg tone=440 length=1\nsample a b.ogg tone=440 length=1\n",
         "line 3: sample 'a' given twice in the part"},
        {"part p\npart p\n", "line 2: part 'p' given twice"},
        {"part p\nbank x=1\n", "line 2: 'bank' comes first"},
        {"part p\nsound a a.ogg tone=440 length=1\n", "line 2: unknown statement 'sound'"},
        {"part p\nvoice tone=440\n", "line 2: 'voice' before a sample or music"},
        {"part p\nsample a a.ogg length=1\nvoice tone=440 volume=3\n", "line 3: 'volume' is no key of a voice"},
        {"part p\nsample a a.ogg length=1\nvoice tone=440 noise\n", "line 3: a second sound in one voice"},
        {"part p\nsample a a.ogg length=1\nvoice attack=0.1\n", "line 3: no tone, sweep or noise"},
        {"part p\nsample a a.ogg attack=0.1 length=1\nvoice tone=440\n", "line 2: no tone, sweep or noise"},
        {"part p\nsample a a.ogg length=1\nvoice tone=440 length=700\n",
         "line 3: length must lie above 0 and up to 600 seconds"},
        {"part p\nmusic a a.ogg notes=C4,H4\n", "line 2: 'H4' is no note"},
        {"part p\nmusic a a.ogg notes=C4,C#\n", "line 2: 'C#' is no note"},
        {"part p\nmusic a a.ogg notes=C4:0\n", "line 2: step 'C4:0' lasts no beats"},
        {"part p\nsample a a.ogg tone=440 partials=1 length=1\n",
         "line 2: partial '1' is no <ratio>:<amplitude>[:<decay>]"},
        {"part p\nsample a a.ogg noise lowpass=500 highpass=100 length=1\n", "line 2: a second filter in one entry"},
        {"part p\nsample a a.ogg noise bandpass=12000 length=1\n", "line 2: frequencies lie between 0 and 11025 Hz"},
        {"part p\nsample a a.ogg tone=440 fm=2 length=1\n", "line 2: fm '2' is no <ratio>:<index>"},
        {"part p\nsample a a.ogg tone=440 sustain=2 length=1\n", "line 2: sustain '2' lies outside 0 to 1"},
        {"part p\nsample a a.ogg tone=440 at=0.5\n", "line 2: length must lie above 0 and up to 600 seconds"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Tests::ThrownMessage([&] { SoundBankBuild::Build(c.source); }), c.message);
    }
}

using SoundBankBuild::SAMPLE_RATE;

// The sound of the first entry of the statements, as the bank makes it.
std::vector<int16_t> Made(const std::string& statements)
{
    const SoundBankBuild::SSource source = SoundBankBuild::Read("part p\n" + statements);
    return source.m_Entries.empty() ? std::vector<int16_t>() : SoundBankBuild::Synthesise(source.m_Entries[0].m_Sound);
}

size_t At(double seconds)
{
    return static_cast<size_t>(std::lround(seconds * SAMPLE_RATE));
}

// The peak of the frames within 2.5 ms of `seconds`, over the full scale.
double Level(const std::vector<int16_t>& frames, double seconds)
{
    int peak = 0;
    for (size_t i = At(std::max(0.0, seconds - 0.0025)); i < At(seconds + 0.0025) && i < frames.size(); ++i)
        peak = std::max(peak, std::abs(int(frames[i])));
    return peak / 32767.0;
}

// The pitch over [from, to) seconds, from the frames' sign changes.
double Pitch(const std::vector<int16_t>& frames, double from, double to)
{
    return Crossings(frames, At(from), At(to)) / (2.0 * (to - from));
}

// The strength of `frequency` in the frames (a sine of full scale gives 1).
double Strength(const std::vector<int16_t>& frames, double frequency)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const double angle = 6.283185307179586 * frequency * double(i) / SAMPLE_RATE;
        re += frames[i] * std::cos(angle);
        im += frames[i] * std::sin(angle);
    }
    return 2.0 * std::hypot(re, im) / (32767.0 * double(frames.size()));
}

double Rms(const std::vector<int16_t>& frames, size_t from, size_t to)
{
    double energy = 0.0;
    for (size_t i = from; i < to; ++i)
        energy += double(frames[i]) * frames[i];
    return to > from ? std::sqrt(energy / double(to - from)) : 0.0;
}

// The jump from a loop's last frame to its first, and the jump that 999 of 1000 steps within the
// loop stay under: a click at the seam is a jump far above what the sound does elsewhere.
struct SSeam
{
    int m_nSeam = 0;
    int m_nBody = 0;
};

SSeam Seam(const std::vector<int16_t>& frames)
{
    SSeam seam;
    if (frames.size() < 2)
        return seam;
    std::vector<int> steps;
    for (size_t i = 1; i < frames.size(); ++i)
        steps.push_back(std::abs(int(frames[i]) - int(frames[i - 1])));
    std::sort(steps.begin(), steps.end());
    seam.m_nSeam = std::abs(int(frames.front()) - int(frames.back()));
    seam.m_nBody = steps[steps.size() * 999 / 1000];
    return seam;
}

TEST(SoundSynthesiser, EnvelopesTakeTheirShape)
{
    struct SCase
    {
        const char* source;
        std::vector<std::pair<double, double>> levels; // seconds, level over the full scale
    };
    const double e = std::exp(1.0);
    const SCase cases[] = {
        // A linear attack, then the level holds.
        {"sample a a.ogg tone=1000 attack=0.1 length=0.4 amplitude=1", {{0.0125, 0.15}, {0.05, 0.525}, {0.2, 1.0}, {0.39, 1.0}}},
        // A decay towards the sustain level, then a release from where it got to.
        {"sample a a.ogg tone=1000 decay=0.1 sustain=0.25 length=0.6 release=0.2 amplitude=1",
         {{0.1, 0.25 + 0.75 / e}, {0.3, 0.25 + 0.75 * std::pow(e, -3)}, {0.5, 0.5 * (0.25 + 0.75 * std::pow(e, -4))}, {0.5975, 0.0}}},
        // A decay without a sustain level fades out.
        {"sample a a.ogg tone=1000 decay=0.05 length=0.4", {{0.0525, 0.5 / e}, {0.3, 0.0}}},
        // A partial's own decay.
        {"sample a a.ogg tone=1000 partials=1:1:0.05 length=0.3 amplitude=1", {{0.0525, 1 / e}, {0.2, 1 / std::pow(e, 4)}}},
        // Tremolo takes half the level away at its troughs.
        {"sample a a.ogg tone=1000 tremolo=4:0.5 length=0.5 amplitude=1", {{0.125, 0.5}, {0.25, 1.0}, {0.375, 0.5}}},
        // Each note of a melody has its envelope: held for half its step, released, silent in the rest.
        {"sample a a.ogg tone=1000 notes=x,r,x beat=0.1 gate=0.5 attack=0.01 release=0.02 amplitude=1",
         {{0.03, 1.0}, {0.0625, 0.5}, {0.085, 0.0}, {0.15, 0.0}, {0.23, 1.0}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        const std::vector<int16_t> frames = Made(c.source);
        ASSERT_FALSE(frames.empty());
        for (const auto& level : c.levels)
            EXPECT_NEAR(Level(frames, level.first), level.second, 0.04) << "at " << level.first << " s";
    }
    // A sound lasts its length to the frame.
    EXPECT_EQ(Made("sample a a.ogg tone=1000 attack=0.1 length=0.4").size(), At(0.4));
}

TEST(SoundSynthesiser, PitchGoesWhereItIsSent)
{
    // A glide is exponential: it passes the geometric mean of its ends half-way, where a sweep
    // passes the arithmetic one; each rises or falls as asked.
    const std::vector<int16_t> glide = Made("sample a a.ogg glide=300:1200 length=1");
    EXPECT_NEAR(Pitch(glide, 0.0, 0.1), 322.0, 8.0);
    EXPECT_NEAR(Pitch(glide, 0.45, 0.55), 601.0, 10.0);
    EXPECT_NEAR(Pitch(glide, 0.9, 1.0), 1118.0, 15.0);
    const std::vector<int16_t> sweep = Made("sample a a.ogg sweep=300:1200 length=1");
    EXPECT_NEAR(Pitch(sweep, 0.45, 0.55), 750.0, 10.0);
    const std::vector<int16_t> falling = Made("sample a a.ogg glide=1200:300 length=1");
    EXPECT_GT(Pitch(falling, 0.0, 0.1), 3.0 * Pitch(falling, 0.9, 1.0));

    // A melody plays its notes in turn ("A4" is 440 Hz); a note moves the voice's glide to itself.
    const std::vector<int16_t> melody = Made("sample a a.ogg notes=C5,E5,G5,A4 beat=0.2");
    ASSERT_EQ(melody.size(), At(0.8));
    const double notes[] = {523.25, 659.26, 783.99, 440.0};
    for (int n = 0; n < 4; ++n)
        EXPECT_NEAR(Pitch(melody, 0.2 * n + 0.05, 0.2 * n + 0.15), notes[n], 12.0) << "note " << n;
    const std::vector<int16_t> moved = Made("sample a a.ogg glide=200:400 notes=x,A5 beat=0.5");
    EXPECT_NEAR(Pitch(moved, 0.0, 0.05), 205.0, 12.0);
    EXPECT_NEAR(Pitch(moved, 0.5, 0.55), 908.0, 25.0);
    EXPECT_NEAR(Pitch(moved, 0.95, 1.0), 1720.0, 40.0);

    // Partials sound at their ratios and nowhere else; frequency modulation adds side bands.
    const std::vector<int16_t> partials = Made("sample a a.ogg tone=400 partials=1:1,3:0.5 length=0.5 amplitude=1");
    EXPECT_NEAR(Strength(partials, 400), 2.0 / 3.0, 0.02);
    EXPECT_NEAR(Strength(partials, 1200), 1.0 / 3.0, 0.02);
    EXPECT_LT(Strength(partials, 800), 0.01);
    EXPECT_LT(Strength(Made("sample a a.ogg tone=400 length=0.5"), 800), 0.01);
    EXPECT_GT(Strength(Made("sample a a.ogg tone=400 fm=1:1.5 length=0.5"), 800), 0.15);

    // Filters shape noise: a low-pass whose cut-off glides up, a band-pass about its centre, a
    // high-pass above its cut-off.
    const std::vector<int16_t> opening = Made("sample a a.ogg noise lowpass=200:6000 length=1");
    EXPECT_GT(Pitch(opening, 0.9, 1.0), 5.0 * Pitch(opening, 0.0, 0.1));
    const double band = Pitch(Made("sample a a.ogg noise bandpass=2000 resonance=6 length=1"), 0.1, 1.0);
    EXPECT_NEAR(band, 2000.0, 300.0);
    EXPECT_LT(Pitch(Made("sample a a.ogg noise bandpass=1000 resonance=6 length=1"), 0.1, 1.0), 0.6 * band);
    EXPECT_GT(Pitch(Made("sample a a.ogg noise highpass=6000 length=1"), 0.1, 1.0), 5000.0);

    // Dust: single-frame clicks at about the rate asked for.
    const std::vector<int16_t> dust = Made("sample a a.ogg dust=50 length=4");
    const long clicks = std::count_if(dust.begin(), dust.end(), [](int16_t v) { return v != 0; });
    EXPECT_GT(clicks, 150);
    EXPECT_LT(clicks, 250);
}

TEST(SoundSynthesiser, SeamlessSoundsJoinTheirEndToTheirStartWithoutAClick)
{
    const char* const sources[] = {
        // A tone whose last period is a quarter short, so that it ends at its crest.
        "music a a.ogg tone=440.25 length=1 amplitude=0.8",
        // Filtered noise, which settles only after its first frames.
        "sample a a.ogg noise lowpass=500 length=0.5 amplitude=0.8 seamless=1",
        // A melody whose last note rings on past the end.
        "music a a.ogg notes=A4,C5,E5 beat=0.2 attack=0.01 decay=0.5 sustain=0.5 release=0.4",
        // A tone with a wobble, under noise, looped as an effect.
        "sample a a.ogg tone=300 tremolo=3.3:0.5 length=0.7 loop=1\nvoice noise bandpass=1000 resonance=2 amplitude=0.2 seed=3",
    };
    for (const char* source : sources)
    {
        SCOPED_TRACE(source);
        const std::vector<int16_t> frames = Made(source);
        ASSERT_GT(frames.size(), At(0.3));
        const SSeam seam = Seam(frames);
        EXPECT_LE(seam.m_nSeam, seam.m_nBody);
        // No fade at the seam either: the sound goes on at its level across it.
        const double level = Rms(frames, 0, frames.size());
        EXPECT_GT(Rms(frames, frames.size() - At(0.05), frames.size()), 0.4 * level);
        EXPECT_GT(Rms(frames, 0, At(0.05)), 0.4 * level);
    }

    // Only the start takes the sound past the end; the rest is the sound as it would be alone.
    const std::vector<int16_t> looped = Made("music a a.ogg tone=440.25 length=1");
    const std::vector<int16_t> once = Made("music a a.ogg tone=440.25 length=1 loop=0");
    ASSERT_EQ(looped.size(), once.size());
    EXPECT_NE(std::vector<int16_t>(looped.begin(), looped.begin() + At(0.05)),
              std::vector<int16_t>(once.begin(), once.begin() + At(0.05)));
    EXPECT_EQ(std::vector<int16_t>(looped.begin() + At(0.05), looped.end()), std::vector<int16_t>(once.begin() + At(0.05), once.end()));
    // A melody that does not loop lasts until its last note's release has ended.
    EXPECT_EQ(Made("sample a a.ogg notes=A4,C5,E5 beat=0.2 release=0.4").size(), At(1.0));
    EXPECT_EQ(Made("music a a.ogg notes=A4,C5,E5 beat=0.2 release=0.4").size(), At(0.6));
}

// A coarse print of a sound: its length, its level and its sign changes in windows of 10 ms.
struct SPrint
{
    size_t m_nFrames = 0;
    std::vector<double> m_Levels; // over the loudest window
    std::vector<double> m_Changes;
};

SPrint Print(const std::vector<int16_t>& frames)
{
    SPrint print;
    print.m_nFrames = frames.size();
    const size_t window = At(0.01);
    for (size_t from = 0; from + window <= frames.size(); from += window)
    {
        print.m_Levels.push_back(Rms(frames, from, from + window));
        print.m_Changes.push_back(Crossings(frames, from, from + window));
    }
    const double loudest = print.m_Levels.empty() ? 0.0 : *std::max_element(print.m_Levels.begin(), print.m_Levels.end());
    for (double& level : print.m_Levels)
        level = loudest > 0.0 ? level / loudest : 0.0;
    return print;
}

// Two sounds a listener would take for one: about as long, with the same rise and fall of level
// and about the same pitch or hiss while they sound.
bool Alike(const SPrint& a, const SPrint& b)
{
    if (std::abs(double(a.m_nFrames) - double(b.m_nFrames)) > 0.1 * double(std::max(a.m_nFrames, b.m_nFrames)))
        return false;
    const size_t windows = std::min(a.m_Levels.size(), b.m_Levels.size());
    double levels = 0.0, changes = 0.0;
    int sounding = 0;
    for (size_t i = 0; i < windows; ++i)
    {
        levels += std::abs(a.m_Levels[i] - b.m_Levels[i]);
        if (a.m_Levels[i] > 0.2 && b.m_Levels[i] > 0.2)
        {
            changes += std::abs(a.m_Changes[i] - b.m_Changes[i]) / std::max({a.m_Changes[i], b.m_Changes[i], 1.0});
            ++sounding;
        }
    }
    return windows > 0 && levels / double(windows) < 0.1 && (sounding == 0 || changes / sounding < 0.12);
}

// The names "part:id" of the sounds the game's code plays, besides those the content checker
// lists and the music and pack-end sounds the level packs name.
const char* const PLAYED[] = {
    "common:button1",        "common:button2",       "common:menu",          "mainmenu:window_open",
    "mainmenu:window_close", "game:select",          "game:mismatch",        "game:match",
    "game:match_unlock",     "game:collision",       "game:glass2",          "game:hint",
    "game:hint_match",       "game:bonus_select",    "game:bonus_cancel",    "game:bonus_fly",
    "game:bonus_fly2",       "game:bonus_fly3",      "game:bonus_ham",       "game:bonus_lightning",
    "game:bonus_fly_akcent", "game:bonus_life",      "game:pickax",          "game:dynamite_explosion",
    "game:lattice",          "game:relic_piece_fly", "game:relic_piece_fly2", "game:room_wall_click",
    "game:room_wall_set",    "game:room_wall_win",   "game:amulet_piece_fly", "game:amulet_piece_use",
    "game:stone_roll",       "game:stone_fly",       "game:spring",          "game:match_stick",
    "game:girl_happy",       "game:girl_drosel",     "game:girl_lever",      "game:girl_go",
    "game:girl_bridge",      "game:girl_water",      "game:door_open",       "game:byr",
    "game:stairs",           "game:bridge",          "game:rock",            "game:machete",
    "game:fakel",            "game:fire_out",        "game:time_low",        "game:get_ready",
    "game:level_end",        "game:level_pack_end",  "game:time_out",        "game:scores",
};
// The effects the field plays looped.
const char* const LOOPED[] = {"game:byr", "game:girl_water", "game:bonus_fly_akcent"};

std::string SourceFile(const std::string& name)
{
    std::ifstream file(std::string(MORAVEL_SOURCE_DIR) + "/data/game/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(SoundBankBuild, EverySoundTheGamePlaysHasItsOwn)
{
    const SoundBankBuild::SSource bank = SoundBankBuild::Read(SourceFile("sound.txt"));
    std::map<std::string, const SoundBankBuild::SSoundEntry*> entries;
    std::set<std::string> files;
    for (const SoundBankBuild::SSoundEntry& entry : bank.m_Entries)
    {
        entries[entry.m_Part + ":" + entry.m_Id] = &entry;
        EXPECT_TRUE(files.insert(entry.m_File).second) << entry.m_File;
    }

    std::set<std::string> played(std::begin(PLAYED), std::end(PLAYED));
    for (const ContentCheck::SName& name : ContentCheck::FixedNames())
        if (std::string(name.m_pKind) == "sound")
            played.insert(name.m_pName);
    std::set<std::string> music;
    for (const char* levels : {"levels.txt", "test/levels.txt"})
    {
        std::istringstream words(SourceFile(levels));
        for (std::string word; words >> word;)
        {
            if (word.rfind("music=", 0) == 0)
                music.insert("game:" + word.substr(6));
            if (word.rfind("anim_fx=", 0) == 0)
                played.insert("game:" + word.substr(8));
        }
    }
    ASSERT_FALSE(music.empty());
    for (int pack = 1; pack <= 3; ++pack)
        music.insert("game:level_music" + std::to_string(pack));
    music.insert("common:menu");
    played.insert(music.begin(), music.end());

    for (const std::string& name : played)
        EXPECT_TRUE(entries.count(name)) << name;

    // Every sound of the bank is its own, heard at a level that carries and never clipped.
    std::map<std::string, std::vector<int16_t>> sounds;
    for (const auto& entry : entries)
    {
        SCOPED_TRACE(entry.first);
        const std::vector<int16_t> frames = SoundBankBuild::Synthesise(entry.second->m_Sound);
        int peak = 0;
        for (int16_t v : frames)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 32767 / 8);
        EXPECT_LT(peak, 32767);
        sounds[entry.first] = frames;
    }
    std::vector<std::pair<std::string, SPrint>> prints;
    for (const auto& sound : sounds)
        prints.push_back({sound.first, Print(sound.second)});
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b)
            EXPECT_FALSE(Alike(prints[a].second, prints[b].second)) << prints[a].first << " and " << prints[b].first;

    // The loops, music and looped effects, join without a click.
    std::set<std::string> loops(std::begin(LOOPED), std::end(LOOPED));
    loops.insert(music.begin(), music.end());
    for (const std::string& name : loops)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(entries.count(name));
        EXPECT_TRUE(entries[name]->m_Sound.m_bSeamless);
        const SSeam seam = Seam(sounds[name]);
        EXPECT_LE(seam.m_nSeam, seam.m_nBody);
        // So do they as the game plays them, decoded from their files.
        const SDecoded decoded = Decode(SampleWrite::OggVorbis(1, SAMPLE_RATE, sounds[name]));
        ASSERT_EQ(decoded.samples.size(), sounds[name].size());
        const SSeam decodedSeam = Seam(decoded.samples);
        EXPECT_LE(decodedSeam.m_nSeam, decodedSeam.m_nBody);
    }
    // The music: short loops of a few bars in several voices, a melody among them, that play on
    // across the seam.
    for (const std::string& name : music)
    {
        SCOPED_TRACE(name);
        const SoundBankBuild::SEntry& sound = entries[name]->m_Sound;
        EXPECT_GE(sound.m_fLength, 4.0);
        EXPECT_LE(sound.m_fLength, 12.0);
        EXPECT_GE(sound.m_Voices.size(), 3u);
        size_t pitches = 0;
        for (const SoundBankBuild::SSound& voice : sound.m_Voices)
        {
            std::set<double> notes;
            for (const SoundBankBuild::SStep& step : voice.m_Steps)
                notes.insert(step.m_Frequencies.begin(), step.m_Frequencies.end());
            pitches = std::max(pitches, notes.size());
        }
        EXPECT_GE(pitches, 5u);
        const std::vector<int16_t>& frames = sounds[name];
        const double level = Rms(frames, 0, frames.size());
        EXPECT_GT(Rms(frames, frames.size() - At(0.1), frames.size()), 0.25 * level);
        EXPECT_GT(Rms(frames, 0, At(0.1)), 0.25 * level);
    }
}

} // namespace
