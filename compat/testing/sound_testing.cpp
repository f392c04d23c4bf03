/*
 * Exposes the sound device's mixer and counters to tests, and sets its real-time and no-output
 * switches in the shared seam record.
 */
#include "compat/testing/sound_testing.h"

#include <cstddef>

#include "compat/seams.h"
#include "compat/sound/internal.h"

std::vector<int16_t> TestMixSound(int frames) {
    // A zero or negative frame count gives an empty vector, and the mixer is never called with it.
    std::vector<int16_t> out(size_t(frames > 0 ? frames : 0) * 2);
    if (frames > 0) SoundMixCurrent(out.data(), frames);
    return out;
}

void TestSetSoundRealTime(bool on) { compat::Seams().soundRealTime.store(on ? 1 : 0); }
void TestSetSoundNoOutput(bool on) { compat::Seams().soundNoOutput.store(on); }
bool TestSoundHasOutput() { return SoundHasOutput(); }
int TestSoundPlayStarts(IDirectSoundBuffer* buffer) { return SoundPlayStarts(buffer); }
