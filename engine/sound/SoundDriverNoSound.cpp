#include "engine/sound/SoundDriverNoSound.h"

#include <algorithm>

namespace Engine
{
namespace Sound
{
namespace SoundDriver_NoSound
{

bool CSample_NoSound::SetVoices(int count, int)
{
    const int voices = std::max(count, 1);
    for (int i = 0; i < voices; ++i)
        m_Voices.push_back(std::make_unique<CBuffer_NoSound>());
    return true;
}

CBuffer* CSample_NoSound::GetVoice(int index)
{
    // An index outside the voices is the caller's error; answer none rather than read past them.
    if (index < 0 || index >= GetVoiceCount())
        return nullptr;
    return m_Voices[static_cast<size_t>(index)].get();
}

} // namespace SoundDriver_NoSound
} // namespace Sound
} // namespace Engine
