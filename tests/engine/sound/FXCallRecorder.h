#pragma once
// Records the effect calls of a sound bank part built over it: "play ID" (PlayFX, and PlayFXEx
// without loop), "loop ID" (PlayFXLooped, and PlayFXEx with loop), "stop ID" and "playing? ID",
// with the values of the last play. A looped effect counts as playing until it is stopped.

#include "engine/sound/SampleBank.h"

#include <set>
#include <string>
#include <vector>

namespace SoundTest
{

class CFXCallRecorder : public Engine::Sound::IFXCallHook
{
public:
    struct SPlay
    {
        float frequency = 0.0f;
        float volume = 0.0f;
        float pan = 0.0f;
        bool loop = false;
    };

    void OnPlayFX(const char* id, float frequency, float volume, float pan, bool loop) override
    {
        calls.push_back(std::string(loop ? "loop " : "play ") + id);
        lastPlay = SPlay{frequency, volume, pan, loop};
        if (loop)
            playing.insert(id);
    }
    void OnStopFX(const char* id) override
    {
        calls.push_back(std::string("stop ") + id);
        playing.erase(id);
    }
    bool OnIsFXPlaying(const char* id) override
    {
        calls.push_back(std::string("playing? ") + id);
        return playing.count(id) != 0;
    }

    // The calls recorded since the last time, and the record emptied.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    std::set<std::string> playing;
    SPlay lastPlay;
};

} // namespace SoundTest
