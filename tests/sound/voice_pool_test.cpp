// Loading wave files into buffers, voice pools and the player: the lowest silent voice starts, a
// full pool drops the effect, and a file that cannot be used leaves an empty slot that every
// function skips and is named on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "compat/testing/sound_testing.h"
#include "platform/sound.h"
#include "wave_fixtures.h"

using namespace wavefix;

namespace {

class VoicePoolTest : public ::testing::Test {
protected:
    IDirectSound8* ds = nullptr;
    void SetUp() override { ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &ds, nullptr)); }
    void TearDown() override { ds->Release(); }

    // 16-bit mono 44100 Hz samples 1, 2, 3, ... n.
    static std::string Samples(int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += U16(uint16_t(i));
        return s;
    }
    std::string File(const std::string& name, int frames) {
        return Write(name, Riff(Pcm(1, 44100, 16) + Chunk("data", Samples(frames))));
    }
    static std::vector<int16_t> Contents(IDirectSoundBuffer8* b) {
        void *p1, *p2;
        DWORD n1, n2;
        EXPECT_EQ(DS_OK, b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER));
        std::vector<int16_t> v(n1 / 2);
        std::memcpy(v.data(), p1, v.size() * 2);
        b->Unlock(p1, n1, p2, n2);
        return v;
    }
    // The whole buffer as bytes.
    static std::string Bytes(IDirectSoundBuffer8* b) {
        void *p1, *p2;
        DWORD n1, n2;
        EXPECT_EQ(DS_OK, b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER));
        std::string s(static_cast<const char*>(p1), n1);
        if (p2) s.append(static_cast<const char*>(p2), n2);
        b->Unlock(p1, n1, p2, n2);
        return s;
    }
    static bool Playing(IDirectSoundBuffer8* b) {
        DWORD s = 0;
        b->GetStatus(&s);
        return (s & DSBSTATUS_PLAYING) != 0;
    }
    static DWORD Pos(IDirectSoundBuffer8* b) {
        DWORD p = 0;
        b->GetCurrentPosition(&p, nullptr);
        return p;
    }
    static void ReleasePool(IDirectSoundBuffer8** pool, int n) {
        for (int i = 0; i < n; i++)
            if (pool[i]) {
                pool[i]->Release();
                pool[i] = nullptr;
            }
    }
};

TEST_F(VoicePoolTest, LoadWaveFillsABufferOfTheFilesFormat) {
    IDirectSoundBuffer8* b = nullptr;
    std::string path = Write("Load8", Riff(Chunk("data", "\x10\x20\x30\x40") + Pcm(1, 22050, 8)));
    LoadWAVE(b, path.c_str(), ds);
    ASSERT_NE(nullptr, b);
    DWORD f = 0;
    b->GetFrequency(&f);
    EXPECT_EQ(22050u, f);
    void *p1, *p2;
    DWORD n1, n2;
    ASSERT_EQ(DS_OK, b->Lock(0, 4, &p1, &n1, &p2, &n2, 0));
    EXPECT_EQ(std::string("\x10\x20\x30\x40"), std::string(static_cast<char*>(p1), n1));
    b->Unlock(p1, n1, p2, n2);
    EXPECT_FALSE(Playing(b));
    b->Release();
}

// A file the loader cannot use leaves an empty slot that every function skips, and is named once on
// stderr: "could not read" when the reader refuses it, "could not use" when the device refuses what was
// read. Without a device nothing is tried and nothing is named.
TEST_F(VoicePoolTest, FilesItCannotUseLeaveTheSlotEmptyAndAreNamed) {
    const std::string badTag = Write("BadTag", Riff(Pcm(1, 44100, 16) + Chunk("data", Samples(4)), "WAVX"));
    struct Case {
        const char* name;
        std::string path;
        const char* line;  // "read", "use", or null for no line
        IDirectSound8* device;
    };
    const Case cases[] = {
        // The reader refuses these.
        {"BadTag", badTag, "read", ds},
        {"NoData", Write("NoData", Riff(Pcm(1, 44100, 16))), "read", ds},
        // Headers alone, their data chunks declaring 256 MiB (the largest buffer the device makes, to the
        // last whole frame: a slot left empty shows that no buffer of that size was made) and 4 GiB.
        {"HugeDataHeader", Write("HugeDataHeader", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 0x0FFFFFFCu, ""))),
         "read", ds},
        {"HugeDataHeader4GiB",
         Write("HugeDataHeader4GiB", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 0xFFFFFFFFu, ""))), "read", ds},
        // Less than one whole frame of a chunk that runs past the end of the file.
        {"UnderOneFrame", Write("UnderOneFrame", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 400, "\x01\x02\x03"))),
         "read", ds},
        {"Missing", ".\\Data\\Sound\\no_such_sound.wav", "read", ds},
        {"Folder", badTag.substr(0, badTag.rfind('/')), "read", ds},
        // The reader takes these; the device refuses their format or their size.
        {"NotPcm", Write("NotPcm", Riff(Chunk("fmt ", Fmt16(2, 1, 22050, 4) + U16(0)) + Chunk("data", Samples(4)))),
         "use", ds},
        // A block alignment of 0: the reader counts bytes, the device refuses the format.
        {"ZeroBlockAlign",
         Write("ZeroBlockAlign", Riff(Chunk("fmt ", U16(1) + U16(1) + U32(44100) + U32(88200) + U16(0) + U16(16)) +
                                      ChunkSized("data", 100, Samples(3)))),
         "use", ds},
        {"TwentyFourBit", Write("TwentyFourBit", Riff(Pcm(1, 44100, 24) + Chunk("data", Ramp(30)))), "use", ds},
        {"EmptyData", Write("EmptyData", Riff(Pcm(1, 44100, 16) + Chunk("data", ""))), "use", ds},
        // A sound that plays, but no device to make it on.
        {"NoDevice", File("NoDevice", 4), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.path.empty()) << c.name;
        IDirectSoundBuffer8* pool[5] = {};
        pool[0] = reinterpret_cast<IDirectSoundBuffer8*>(0x1);  // whatever the slot held is replaced
        testing::internal::CaptureStderr();
        LoadWAVE(pool[0], c.path.c_str(), c.device);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.line ? "Brickmoor: could not " + std::string(c.line) + " " + c.path + "\n" : "", err) << c.name;
        EXPECT_EQ(nullptr, pool[0]) << c.name;
        Make3DSoundArray(pool, ds, 5);
        MyPlaySound(pool, 5);
        for (auto* v : pool) EXPECT_EQ(nullptr, v) << c.name;
    }
}

// A data chunk that runs past the end of the file gives a buffer of the whole frames the file holds,
// filled with them, and a pool of voices that play them.
TEST_F(VoicePoolTest, ShortDataPlaysTheWholeFramesItHolds) {
    struct Short {
        const char* name;
        uint16_t channels;
        uint32_t declared;   // bytes the data chunk claims
        std::string held;    // bytes the file holds of it
        std::string played;  // the buffer
    };
    const std::string stereo = Samples(7);  // 3 stereo frames and half of a fourth
    const Short files[] = {
        {"OneFrameShort", 1, 8, Samples(3), Samples(3)},
        {"EndsInsideAFrame", 2, 40, stereo, stereo.substr(0, 12)},
        {"Declares256MiB", 2, 0x0FFFFFFCu, stereo, stereo.substr(0, 12)},
        {"Declares4GiB", 1, 0xFFFFFFFFu, Samples(5), Samples(5)},
    };
    for (const Short& f : files) {
        IDirectSoundBuffer8* pool[2] = {};
        LoadWAVE(pool[0], Write(f.name, Riff(Pcm(f.channels, 44100, 16) + ChunkSized("data", f.declared, f.held))).c_str(),
                 ds);
        ASSERT_NE(nullptr, pool[0]) << f.name;
        ASSERT_EQ(f.played, Bytes(pool[0])) << f.name;  // its length is the buffer's
        Make3DSoundArray(pool, ds, 2);
        MyPlaySound(pool, 2);
        ASSERT_TRUE(Playing(pool[0])) << f.name;
        // The voice ends with the last frame held.
        const DWORD frames = DWORD(f.played.size() / (2 * f.channels));
        TestMixSound(int(frames) - 1);
        EXPECT_TRUE(Playing(pool[0])) << f.name;
        TestMixSound(1);
        EXPECT_FALSE(Playing(pool[0])) << f.name;
        ReleasePool(pool, 2);
    }
}

// Only the chunk headers of a large chunk standing before the sound are read (the file is sparse:
// 1 GiB of nothing on disk).
TEST_F(VoicePoolTest, ALargeChunkBeforeTheSoundIsSteppedOver) {
    const uint32_t gap = 1u << 30;
    const std::string head = Pcm(1, 22050, 16) + "junk" + U32(gap);
    const std::string tail = Chunk("data", Samples(4));
    const std::string riff = "RIFF" + U32(uint32_t(4 + head.size() + gap + tail.size())) + "WAVE";
    std::string path = WriteSparse("LargeChunk", riff + head, gap, tail);
    ASSERT_FALSE(path.empty());
    IDirectSoundBuffer8* b = nullptr;
    LoadWAVE(b, path.c_str(), ds);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(Samples(4), Bytes(b));
    b->Release();
}

TEST_F(VoicePoolTest, PoolHoldsDistinctVoicesSharingOneSound) {
    IDirectSoundBuffer8* pool[5] = {};
    LoadWAVE(pool[0], File("Pool", 100).c_str(), ds);
    ASSERT_NE(nullptr, pool[0]);
    Make3DSoundArray(pool, ds, 5);
    for (int i = 0; i < 5; i++) {
        ASSERT_NE(nullptr, pool[i]);
        for (int j = 0; j < i; j++) EXPECT_NE(pool[i], pool[j]);
        EXPECT_EQ(Samples(100), std::string(reinterpret_cast<const char*>(Contents(pool[i]).data()), 200));
    }
    // Each voice holds exactly one reference (the loaded original is gone).
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(2u, pool[i]->AddRef());
        EXPECT_EQ(1u, pool[i]->Release());
    }
    ReleasePool(pool, 5);
}

TEST_F(VoicePoolTest, LowestSilentVoiceStartsAndAFullPoolDropsTheEffect) {
    IDirectSoundBuffer8* pool[5] = {};
    LoadWAVE(pool[0], File("Busy", 1000).c_str(), ds);
    Make3DSoundArray(pool, ds, 5);
    for (int i = 0; i < 5; i++) {
        MyPlaySound(pool, 5);
        EXPECT_TRUE(Playing(pool[i])) << i;
        for (int j = i + 1; j < 5; j++) EXPECT_FALSE(Playing(pool[j])) << j;
        TestMixSound(10);
    }
    // All five play: a sixth request is dropped and restarts nothing.
    DWORD before[5];
    for (int i = 0; i < 5; i++) before[i] = Pos(pool[i]);
    MyPlaySound(pool, 5);
    EXPECT_TRUE(SFlag & DSBSTATUS_PLAYING);
    for (int i = 0; i < 5; i++) EXPECT_EQ(before[i], Pos(pool[i])) << i;

    // Voice 2 finishes while 0, 1, 3 and 4 still play: the next request plays voice 2 from its start.
    pool[2]->SetCurrentPosition(2 * 995);
    TestMixSound(10);
    ASSERT_FALSE(Playing(pool[2]));
    for (int i : {0, 1, 3, 4}) ASSERT_TRUE(Playing(pool[i])) << i;
    MyPlaySound(pool, 5);
    EXPECT_TRUE(Playing(pool[2]));
    EXPECT_EQ(0u, Pos(pool[2]));
    ReleasePool(pool, 5);
}

TEST_F(VoicePoolTest, PoolOfOneStillPlayingDoesNothing) {
    IDirectSoundBuffer8* beep[2] = {};
    LoadWAVE(beep[0], File("Beep", 1000).c_str(), ds);
    MyPlaySound(beep, 1);
    TestMixSound(100);
    MyPlaySound(beep, 1);
    EXPECT_EQ(200u, Pos(beep[0]));
    EXPECT_TRUE(Playing(beep[0]));
    // The count-down doubles the pitch, then halves it again.
    DWORD f = 0;
    beep[0]->GetFrequency(&f);
    beep[0]->SetFrequency(f * 2);
    TestMixSound(100);
    EXPECT_EQ(600u, Pos(beep[0]));
    beep[0]->Release();
}

TEST_F(VoicePoolTest, PartlyEmptyPoolSkipsItsEmptySlots) {
    IDirectSoundBuffer8* pool[3] = {};
    LoadWAVE(pool[0], File("Partly", 100).c_str(), ds);
    Make3DSoundArray(pool, ds, 3);
    pool[0]->Release();
    pool[0] = nullptr;
    MyPlaySound(pool, 3);
    EXPECT_TRUE(Playing(pool[1]));
    EXPECT_FALSE(Playing(pool[2]));
    ReleasePool(pool, 3);
}

}  // namespace

namespace {

// Every sound the game loads reads, by the game's own path, into a buffer that plays, and names nothing.
TEST(GameSounds, EverySoundFileLoads) {
    IDirectSound8* ds = nullptr;
    ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &ds, nullptr));
    const char* names[] = {"puni",    "poi2",    "poi2re",  "bupyo2",  "seikai", "bui",   "b_009",
                           "ok1a",    "r01",     "notennki2", "loop_12", "loop_18", "synth-sweep2",
                           "b_002",   "b_003",   "b_008"};
    for (const char* n : names) {
        std::string path = std::string(".\\Data\\Sound\\") + n + ".wav";
        IDirectSoundBuffer8* b = nullptr;
        testing::internal::CaptureStderr();
        LoadWAVE(b, path.c_str(), ds);
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << path;
        ASSERT_NE(nullptr, b) << path;
        DWORD f = 0;
        b->GetFrequency(&f);
        EXPECT_GE(f, 8000u) << path;
        b->Play(0, 0, 0);
        DWORD s = 0;
        b->GetStatus(&s);
        EXPECT_TRUE(s & DSBSTATUS_PLAYING) << path;
        // Some sound, not silence, within its first second.
        auto out = TestMixSound(44100);
        int peak = 0;
        for (int16_t v : out) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 100) << path;
        b->Release();
    }
    ds->Release();
}

}  // namespace
