#pragma once
// Engine sound (engine/sound): samples and the voices that play them. It holds
//  - the sample decoders (wave, ADPCM, Ogg Vorbis, silence), decoder lists and the resampler
//    (SampleDecoder*.h, SampleResampler.h);
//  - the sound driver interface with voices and fades (SoundDriver.h, SoundDriver2.h) and its two
//    drivers: DirectSound (over platform/sound) and the silent one;
//  - the sound manager with the sample manager (SoundManager.h, Sample.h), sound banks ("sound.xml",
//    SampleBank.h) and the music fader.
// Uses the engine core and platform/sound. Used by engine/app (which owns the manager) and game/.
// The driver mixes on the audio thread: what it shares with the main thread is guarded by the
// driver's lock. Start reading at SoundManager.h. This header declares nothing: include the
// header of what you use.
