// Links between the sound device and the headless harness.
#pragma once

#include <cstdint>

struct IDirectSoundBuffer;

// Mixes frames of the most recently created device into out (interleaved stereo, 44100 Hz),
// advancing its buffers; silence when there is no device.
void SoundMixCurrent(int16_t* out, int frames);
// Whether the most recently created device has an audio output.
bool SoundHasOutput();
// How many times Play started this secondary buffer while it was silent; 0 for anything else.
int SoundPlayStarts(IDirectSoundBuffer* buffer);
