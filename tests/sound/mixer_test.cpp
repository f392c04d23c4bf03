// The sound device mixed frame by frame: play, stop and resume, the end of a one-shot, looping,
// duplicates, pitch changes, resampling, clamping, and the formats a buffer accepts.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "compat/sound/dsound.h"
#include "compat/testing/sound_testing.h"

namespace {

// Creates one sound device per test. Each test releases its own buffers, and TearDown then
// releases the device.
class MixerTest : public ::testing::Test {
protected:
    IDirectSound8* ds = nullptr;
    void SetUp() override { ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &ds, nullptr)); }
    void TearDown() override {
        // Checked for null because a failed ASSERT in SetUp can leave `ds` unset.
        if (ds) ds->Release();
    }
    // A 16-bit buffer holding the given samples (interleaved when stereo).
    IDirectSoundBuffer8* Make(const std::vector<int16_t>& samples, WORD channels = 1, DWORD rate = 44100) {
        // The average byte rate and the block alignment are derived from 16-bit samples. Stereo at
        // 44100 Hz gives 176400 bytes a second and an alignment of 4.
        WAVEFORMATEX f = {WAVE_FORMAT_PCM, channels, rate, rate * 2 * channels, WORD(2 * channels), 16, 0};
        return MakeRaw(&f, samples.data(), DWORD(samples.size() * 2));
    }
    IDirectSoundBuffer8* MakeRaw(WAVEFORMATEX* f, const void* bytes, DWORD size) {
        DSBUFFERDESC desc;
        std::memset(&desc, 0, sizeof(desc));
        // The BufferFormatTest cases show both 36 and sizeof(DSBUFFERDESC) are accepted here,
        // while 20 is refused.
        desc.dwSize = 36;
        desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = size;
        desc.lpwfxFormat = f;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(DS_OK, ds->CreateSoundBuffer(&desc, &b, nullptr));
        // A failed creation returns null, so the caller's ASSERT_NE stops the test before it uses
        // the buffer.
        if (!b) return nullptr;
        IDirectSoundBuffer8* b8 = nullptr;
        // QueryInterface takes its own reference, so releasing `b` leaves `b8` holding one
        // reference that the caller owns.
        EXPECT_EQ(S_OK, b->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&b8)));
        b->Release();
        void *p1, *p2;
        DWORD n1, n2;
        // Locks the whole buffer from offset 0. Nothing wraps, so every byte arrives in the first
        // region and the second region is empty.
        EXPECT_EQ(DS_OK, b8->Lock(0, size, &p1, &n1, &p2, &n2, 0));
        EXPECT_EQ(size, n1);
        EXPECT_EQ(0u, n2);
        std::memcpy(p1, bytes, size);
        EXPECT_EQ(DS_OK, b8->Unlock(p1, n1, p2, n2));
        return b8;
    }
    // Starts at `step` instead of 0, so a silent output sample can never be mistaken for the first
    // data sample. For example, Ramp(3) gives 10, 20, 30.
    static std::vector<int16_t> Ramp(int n, int step = 10) {
        std::vector<int16_t> v(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) v[size_t(i)] = int16_t((i + 1) * step);
        return v;
    }
    static DWORD Status(IDirectSoundBuffer8* b) {
        // Starts from a value that matches no status a test expects, so a GetStatus that writes
        // nothing cannot pass as 0.
        DWORD s = 0xDEAD;
        b->GetStatus(&s);
        return s;
    }
    static DWORD Pos(IDirectSoundBuffer8* b) {
        DWORD p = 0, w = 0;
        b->GetCurrentPosition(&p, &w);
        return p;
    }
};

TEST_F(MixerTest, StopKeepsThePositionAndPlayResumes) {
    auto data = Ramp(1000);
    IDirectSoundBuffer8* b = Make(data);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0u, Status(b));
    b->Play(0, 0, 0);
    EXPECT_EQ(DWORD(DSBSTATUS_PLAYING), Status(b));
    // TestMixSound(n) mixes n output frames and returns them as interleaved stereo: out[2i] is the
    // left channel and out[2i+1] the right.
    auto out = TestMixSound(100);
    for (int i = 0; i < 100; i++) {
        ASSERT_EQ(data[size_t(i)], out[size_t(2 * i)]) << i;  // mono reaches both channels
        ASSERT_EQ(data[size_t(i)], out[size_t(2 * i + 1)]) << i;
    }
    b->Stop();
    EXPECT_EQ(0u, Status(b));
    // 100 mono 16-bit frames played equals 200 bytes, and Stop keeps the cursor there.
    EXPECT_EQ(200u, Pos(b));
    out = TestMixSound(50);
    for (int16_t s : out) ASSERT_EQ(0, s);
    EXPECT_EQ(200u, Pos(b));
    b->Play(0, 0, 0);
    out = TestMixSound(1);
    // Play resumes at frame 100, the first one not yet mixed.
    EXPECT_EQ(data[100], out[0]);
    b->Release();
}

TEST_F(MixerTest, OneShotStopsAndRewindsAtItsEnd) {
    auto data = Ramp(1000);
    IDirectSoundBuffer8* b = Make(data);
    b->Play(0, 0, 0);
    auto out = TestMixSound(1200);
    EXPECT_EQ(data[999], out[2 * 999]);
    for (size_t i = 1000; i < 1200; i++) ASSERT_EQ(0, out[2 * i]) << i;
    EXPECT_EQ(0u, Status(b));
    // A one-shot that reaches its end stops and sets its cursor back to 0, so the next Play starts
    // from data[0].
    EXPECT_EQ(0u, Pos(b));
    b->Play(0, 0, 0);
    out = TestMixSound(1);
    EXPECT_EQ(data[0], out[0]);
    b->Release();
}

TEST_F(MixerTest, LoopingWrapsAndPlayOnAPlayingBufferDoesNotRestart) {
    auto data = Ramp(1000);
    IDirectSoundBuffer8* b = Make(data);
    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), Status(b));
    auto out = TestMixSound(1500);
    // 1000 frames of data looped over 1500 output frames: frame 1000 wraps to data[0] and frame
    // 1499 reads data[499].
    EXPECT_EQ(data[0], out[2 * 1000]);
    EXPECT_EQ(data[499], out[2 * 1499]);
    b->Play(0, 0, DSBPLAY_LOOPING);  // asked again every frame: carries on
    // 1000 bytes is frame 500. The repeated Play leaves the cursor unchanged.
    EXPECT_EQ(1000u, Pos(b));
    out = TestMixSound(1);
    EXPECT_EQ(data[500], out[0]);
    // Played again without looping, it ends at the end of the data.
    b->Play(0, 0, 0);
    TestMixSound(600);
    EXPECT_EQ(0u, Status(b));
    b->Release();
}

TEST_F(MixerTest, DuplicatePlaysIndependentlyAndOutlivesTheOriginal) {
    auto data = Ramp(1000);
    IDirectSoundBuffer8* b = Make(data);
    IDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(DS_OK, ds->DuplicateSoundBuffer(b, &dup));
    IDirectSoundBuffer8* d = nullptr;
    ASSERT_EQ(S_OK, dup->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&d)));
    dup->Release();
    // The duplicate is a separate object with its own cursor and status.
    ASSERT_NE(static_cast<IDirectSoundBuffer*>(b), static_cast<IDirectSoundBuffer*>(d));

    b->Play(0, 0, 0);
    TestMixSound(300);
    EXPECT_EQ(0u, Status(d));
    EXPECT_EQ(0u, Pos(d));
    d->Play(0, 0, 0);
    auto out = TestMixSound(1);
    // Voices are summed: the original is at frame 300 while the duplicate starts at frame 0.
    EXPECT_EQ(data[300] + data[0], out[0]);
    b->Stop();
    EXPECT_EQ(DWORD(DSBSTATUS_PLAYING), Status(d));

    b->Release();  // the data stay with the duplicate
    out = TestMixSound(2);
    // The duplicate goes on reading frames 1 and 2 after the original's last reference is gone.
    EXPECT_EQ(data[1], out[0]);
    EXPECT_EQ(data[2], out[2]);
    d->Release();
}

TEST_F(MixerTest, SetFrequencyChangesPitchAtOnce) {
    auto data = Ramp(1000);
    IDirectSoundBuffer8* b = Make(data);
    DWORD f = 0;
    b->GetFrequency(&f);
    EXPECT_EQ(44100u, f);
    b->Play(0, 0, 0);
    TestMixSound(10);
    ASSERT_EQ(DS_OK, b->SetFrequency(2 * f));
    b->GetFrequency(&f);
    EXPECT_EQ(88200u, f);
    auto out = TestMixSound(100);
    // Doubling the rate after 10 frames makes each output frame step two source frames, so output
    // i is data[10 + 2i].
    for (int i = 0; i < 100; i++) ASSERT_EQ(data[size_t(10 + 2 * i)], out[size_t(2 * i)]) << i;
    // 10 + 2 x 100 = 210 frames, which is 420 bytes.
    EXPECT_EQ(2u * 210u, Pos(b));
    EXPECT_EQ(DS_OK, b->SetFrequency(DSBFREQUENCY_ORIGINAL));
    b->GetFrequency(&f);
    EXPECT_EQ(44100u, f);
    // Values outside the accepted frequency range, such as 99 and 200001, are refused.
    EXPECT_EQ(DSERR_INVALIDPARAM, b->SetFrequency(99));
    EXPECT_EQ(DSERR_INVALIDPARAM, b->SetFrequency(200001));
    b->Release();
}

TEST_F(MixerTest, LowerRatesAreInterpolatedLinearly) {
    std::vector<int16_t> data = {0, 1000, 3000, 3000};
    IDirectSoundBuffer8* b = Make(data, 1, 22050);
    b->Play(0, 0, 0);
    auto out = TestMixSound(6);
    // 22050 Hz into 44100 Hz output: each source frame spans two output frames. The odd outputs
    // fall halfway between neighbours: 500 between 0 and 1000, 2000 between 1000 and 3000.
    const int16_t expect[6] = {0, 500, 1000, 2000, 3000, 3000};
    for (int i = 0; i < 6; i++) EXPECT_EQ(expect[i], out[size_t(2 * i)]) << i;
    b->Release();
}

TEST_F(MixerTest, StereoEightBitAndClamping) {
    // Stereo keeps its channels.
    IDirectSoundBuffer8* s = Make({100, -200, 300, -400}, 2);
    s->Play(0, 0, 0);
    auto out = TestMixSound(2);
    EXPECT_EQ(100, out[0]);
    EXPECT_EQ(-200, out[1]);
    EXPECT_EQ(300, out[2]);
    EXPECT_EQ(-400, out[3]);
    s->Release();

    // 8-bit samples are unsigned around 128.
    WAVEFORMATEX f8 = {WAVE_FORMAT_PCM, 1, 44100, 44100, 1, 8, 0};
    // Each byte maps to (b - 128) x 256. 255 gives 32512, 0 gives -32768, and 192 gives 16384.
    const uint8_t bytes[4] = {128, 255, 0, 192};
    IDirectSoundBuffer8* e = MakeRaw(&f8, bytes, 4);
    e->Play(0, 0, 0);
    out = TestMixSound(4);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(127 * 256, out[2]);
    EXPECT_EQ(-32768, out[4]);
    EXPECT_EQ(64 * 256, out[6]);
    e->Release();

    // Two loud voices saturate instead of wrapping.
    IDirectSoundBuffer8* a = Make({30000, -30000});
    IDirectSoundBuffer8* b = Make({30000, -30000});
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    out = TestMixSound(2);
    // 30000 + 30000 would exceed the 16-bit range, so the sum stops at 32767 and the negative sum
    // at -32768.
    EXPECT_EQ(32767, out[0]);
    EXPECT_EQ(-32768, out[2]);
    a->Release();
    b->Release();
}

TEST_F(MixerTest, VolumeAndPanAttenuate) {
    IDirectSoundBuffer8* b = Make({16000, 16000, 16000});
    LONG v = 1;
    b->GetVolume(&v);
    EXPECT_EQ(0, v);
    // Volume is in hundredths of a decibel, and 0 is the full level.
    ASSERT_EQ(DS_OK, b->SetVolume(-600));  // -6 dB: about half
    ASSERT_EQ(DS_OK, b->SetPan(DSBPAN_RIGHT));
    b->Play(0, 0, 0);
    auto out = TestMixSound(1);
    EXPECT_EQ(0, out[0]);
    // Full right pan silences the left channel. The right channel is 16000 x 10^(-6/20), about
    // 8019.
    EXPECT_NEAR(8019, out[1], 2);
    // Positive volumes and pans below the left limit are refused.
    EXPECT_EQ(DSERR_INVALIDPARAM, b->SetVolume(1));
    EXPECT_EQ(DSERR_INVALIDPARAM, b->SetPan(-10001));
    b->Release();
}

struct FormatCase {
    const char* name;
    WORD tag, channels;
    DWORD rate;
    WORD align, bits;
    DWORD bytes;
    DWORD descSize;
    HRESULT expect;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class BufferFormatTest : public MixerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BufferFormatTest, CreateAcceptsPcmOnly) {
    const FormatCase& c = GetParam();
    // The average byte rate is derived as rate x align, so it always agrees with the alignment
    // under test.
    WAVEFORMATEX f = {c.tag, c.channels, c.rate, c.rate * c.align, c.align, c.bits, 0};
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = c.descSize;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = &f;
    // A non-null starting value shows that a refused creation writes null back instead of leaving
    // the pointer untouched.
    IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
    EXPECT_EQ(c.expect, ds->CreateSoundBuffer(&desc, &b, nullptr));
    if (SUCCEEDED(c.expect)) {
        ASSERT_NE(nullptr, b);
        b->Release();
    } else {
        EXPECT_EQ(nullptr, b);
    }
}

// AlignMismatch gives stereo 16-bit an alignment of 2 where 4 is needed. EmptyData and HugeData
// fail on the buffer size, not on the format.
INSTANTIATE_TEST_SUITE_P(
    Formats, BufferFormatTest,
    ::testing::Values(FormatCase{"Stereo16", 1, 2, 44100, 4, 16, 400, 36, DS_OK},
                      FormatCase{"Mono8At11025", 1, 1, 11025, 1, 8, 400, 36, DS_OK},
                      FormatCase{"SizeOfRecord", 1, 1, 44100, 2, 16, 400, sizeof(DSBUFFERDESC), DS_OK},
                      FormatCase{"WrongDescSize", 1, 1, 44100, 2, 16, 400, 20, DSERR_INVALIDPARAM},
                      FormatCase{"NotPcm", 2, 1, 22050, 256, 4, 400, 36, DSERR_BADFORMAT},
                      FormatCase{"ThreeChannels", 1, 3, 44100, 6, 16, 400, 36, DSERR_BADFORMAT},
                      FormatCase{"TwentyFourBit", 1, 2, 44100, 6, 24, 400, 36, DSERR_BADFORMAT},
                      FormatCase{"AlignMismatch", 1, 2, 44100, 2, 16, 400, 36, DSERR_BADFORMAT},
                      FormatCase{"RateTooLow", 1, 1, 50, 2, 16, 400, 36, DSERR_BADFORMAT},
                      FormatCase{"EmptyData", 1, 1, 44100, 2, 16, 0, 36, DSERR_INVALIDPARAM},
                      FormatCase{"HugeData", 1, 1, 44100, 2, 16, 0x7FFFFFF0u, 36, DSERR_INVALIDPARAM}),
    [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

// The primary buffer is made without a format and still accepts SetFormat. It starts at volume and
// pan 0, offers no IDirectSoundBuffer8 interface, and cannot be duplicated.
TEST_F(MixerTest, PrimaryBufferKeepsItsSettings) {
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    IDirectSoundBuffer* p = nullptr;
    ASSERT_EQ(DS_OK, ds->CreateSoundBuffer(&desc, &p, nullptr));
    EXPECT_EQ(DS_OK, ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY));
    WAVEFORMATEX f = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    EXPECT_EQ(DS_OK, p->SetFormat(&f));
    LONG vol = 1, pan = 1;
    EXPECT_EQ(DS_OK, p->GetVolume(&vol));
    EXPECT_EQ(DS_OK, p->GetPan(&pan));
    EXPECT_EQ(0, vol);
    EXPECT_EQ(0, pan);
    EXPECT_EQ(DS_OK, p->SetVolume(vol));
    EXPECT_EQ(DS_OK, p->SetPan(pan));
    void* q = nullptr;
    EXPECT_EQ(E_NOINTERFACE, p->QueryInterface(IID_IDirectSoundBuffer8, &q));
    IDirectSoundBuffer* dup = nullptr;
    EXPECT_EQ(DSERR_INVALIDCALL, ds->DuplicateSoundBuffer(p, &dup));
    // A refused duplicate leaves the output pointer null.
    EXPECT_EQ(nullptr, dup);
    p->Release();
}

// Buffers advance by themselves outside test mode, with an audio output (the dummy driver) and
// without any.
class RealTimeTest : public ::testing::TestWithParam<bool> {};

TEST_P(RealTimeTest, BuffersAdvanceInRealTime) {
    const bool noOutput = GetParam();
    // Both switches are set before the device is created so that the new device starts in
    // real-time mode with or without output.
    TestSetSoundNoOutput(noOutput);
    TestSetSoundRealTime(true);
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &ds, nullptr));
    // The no-output switch decides whether the device reports an output.
    EXPECT_EQ(!noOutput, TestSoundHasOutput());
    // A tenth of a second of sound.
    std::vector<int16_t> data(4410, 1000);
    WAVEFORMATEX f = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = 36;
    desc.dwBufferBytes = DWORD(data.size() * 2);
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(DS_OK, ds->CreateSoundBuffer(&desc, &b, nullptr));
    b->Play(0, 0, 0);
    // Starts as playing so the loop polls at least once. It then waits in 10 ms steps, up to about
    // 4 s, for the 0.1 s sound to end.
    DWORD status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 400 && (status & DSBSTATUS_PLAYING); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->GetStatus(&status);
    }
    EXPECT_EQ(0u, status & DSBSTATUS_PLAYING);
    b->Release();
    ds->Release();
    // Restores the test-mode mixing that the other tests rely on.
    TestSetSoundRealTime(false);
    TestSetSoundNoOutput(false);
}

INSTANTIATE_TEST_SUITE_P(Outputs, RealTimeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             // Names each instance after whether it runs with an output.
                             return std::string(i.param ? "WithoutOutput" : "WithOutput");
                         });

}  // namespace
