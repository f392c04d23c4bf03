// Links between the sound device and the test hooks.
#pragma once

#include <cstdint>

struct IDirectSoundBuffer;

// Mixes frames of the most recently created device into out (interleaved stereo, 44100 Hz),
// advancing its buffers; silence when there is no device.
void SoundMixCurrent(int16_t* out, int frames);
// Whether the audio thread (or the silent clock) advances buffers on its own.
void SoundSetRealTime(bool on);
// The next DirectSoundCreate8 opens no audio output.
void SoundForceNoOutput(bool on);
// Whether the most recently created device has an audio output.
bool SoundHasOutput();
// How many times Play started this secondary buffer while it was silent; 0 for anything else.
int SoundPlayStarts(IDirectSoundBuffer* buffer);
