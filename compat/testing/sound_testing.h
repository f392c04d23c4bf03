// What tests drive in the sound device: deterministic mixing.
// Under test mode the audio thread outputs silence and leaves buffers alone: only TestMixSound
// advances them, so tests see the same result on every run.
#pragma once

#include <cstdint>
#include <vector>

struct IDirectSoundBuffer;

// Mixes `frames` frames of every playing buffer of the current device (the last one created) into
// interleaved stereo 16-bit samples at 44100 Hz and advances the buffers exactly as the audio thread
// would. Returns 2 * frames samples.
std::vector<int16_t> TestMixSound(int frames);
// Lets the audio thread (or, without an output, the silent real-time clock) advance buffers again.
void TestSetSoundRealTime(bool on);
// While set, DirectSoundCreate8 opens no audio output, as on a machine without sound.
void TestSetSoundNoOutput(bool on);
// Whether the current device found an audio output.
bool TestSoundHasOutput();
// How many times Play started this buffer (or voice) while it was silent: a play that sounded.
// 0 for a null or primary buffer.
int TestSoundPlayStarts(IDirectSoundBuffer* buffer);
