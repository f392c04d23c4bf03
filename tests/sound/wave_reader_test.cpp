// The wave reader on a table of generated files: chunk order, format variants, pad bytes, extra
// chunks, and broken files that must be refused without reading past their end.
#include <gtest/gtest.h>

#include "platform/sound.h"
#include "wave_fixtures.h"

using namespace wavefix;

namespace {

struct ReaderCase {
    const char* name;
    std::string bytes;
    bool opens;
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint16_t cbSize;
    std::string extra;   // the extra format bytes
    uint32_t dataSize;   // sample bytes to read: the data chunk's size, or what the file holds of it
    std::string data;    // the sample bytes
};
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReaderCase> Cases() {
    const std::string d = Ramp(12);
    const std::string big = Ramp(20000, 7);  // more than one read window
    std::vector<ReaderCase> c;
    auto ok = [&](const char* name, std::string bytes, uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits,
                  const std::string& data, uint16_t cb = 0, std::string extra = "") {
        c.push_back({name, std::move(bytes), true, tag, ch, rate, bits, cb, std::move(extra), uint32_t(data.size()), data});
    };
    auto bad = [&](const char* name, std::string bytes) {
        c.push_back({name, std::move(bytes), false, 0, 0, 0, 0, 0, "", 0, ""});
    };
    ok("Stereo16", Riff(Pcm(2, 44100, 16) + Chunk("data", d)), 1, 2, 44100, 16, d);
    ok("DataBeforeFmt", Riff(Chunk("data", d) + Pcm(2, 44100, 16)), 1, 2, 44100, 16, d);
    ok("Mono8At22050", Riff(Pcm(1, 22050, 8) + Chunk("data", d)), 1, 1, 22050, 8, d);
    ok("PcmFmtOf18Bytes", Riff(Chunk("fmt ", Fmt16(1, 1, 44100, 16) + U16(0x7777)) + Chunk("data", d)), 1, 1, 44100,
       16, d);
    ok("OddListChunkBeforeData", Riff(Pcm(1, 44100, 16) + Chunk("LIST", "INFOabc") + Chunk("data", d)), 1, 1, 44100,
       16, d);
    ok("OddDataChunk", Riff(Pcm(1, 11025, 8) + Chunk("data", Ramp(7)) + Chunk("junk", "x")), 1, 1, 11025, 8, Ramp(7));
    ok("DataAcrossReadWindows", Riff(Pcm(2, 44100, 16) + Chunk("data", big)), 1, 2, 44100, 16, big);
    ok("NonPcmNoExtra", Riff(Chunk("fmt ", Fmt16(2, 1, 22050, 4) + U16(0)) + Chunk("data", d)), 2, 1, 22050, 4, d);
    ok("NonPcmWithExtra", Riff(Chunk("fmt ", Fmt16(2, 1, 22050, 4) + U16(4) + "abcd") + Chunk("data", d)), 2, 1,
       22050, 4, d, 4, "abcd");
    // A data chunk that ends exactly at the end of the file, its pad byte missing, is whole.
    ok("OddDataAtTheEndWithoutPad", Riff(Pcm(1, 11025, 8) + ChunkSized("data", 7, Ramp(7))), 1, 1, 11025, 8, Ramp(7));
    // A whole chunk is read as it stands, even when it ends inside a sample frame.
    ok("WholeChunkOfHalfAFrame", Riff(Pcm(2, 44100, 16) + Chunk("data", Ramp(6))), 1, 2, 44100, 16, Ramp(6));
    // A data chunk longer than the file holds counts the whole frames the file holds, however long it
    // claims to be.
    ok("DataBeyondFile", Riff(Pcm(1, 44100, 16) + ChunkSized("data", 100, d)), 1, 1, 44100, 16, d);
    ok("DataOneByteBeyondFile", Riff(Pcm(1, 44100, 16) + ChunkSized("data", 13, d)), 1, 1, 44100, 16, d);
    ok("DataEndsInsideAFrame", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 400, Ramp(14))), 1, 2, 44100, 16,
       Ramp(12));
    ok("DataOf4GiB", Riff(Pcm(1, 44100, 16) + ChunkSized("data", 0xFFFFFFFFu, d)), 1, 1, 44100, 16, d);
    // A block alignment of 0 counts as one byte; the reader tests no format field.
    ok("ZeroBlockAlignBeyondFile",
       Riff(Chunk("fmt ", U16(1) + U16(1) + U32(44100) + U32(88200) + U16(0) + U16(16)) +
            ChunkSized("data", 100, Ramp(5))),
       1, 1, 44100, 16, Ramp(5));
    bad("Missing", "");
    bad("Empty", std::string());
    bad("ShortHeader", "RIFF\x10");
    bad("NotRiff", Riff(Pcm(1, 44100, 16) + Chunk("data", d), "WAVE", "RIFX"));
    bad("NotWave", Riff(Pcm(1, 44100, 16) + Chunk("data", d), "AVI "));
    bad("NoFmt", Riff(Chunk("data", d)));
    bad("FmtUnder16", Riff(Chunk("fmt ", Fmt16(1, 1, 44100, 16).substr(0, 14)) + Chunk("data", d)));
    bad("NoData", Riff(Pcm(1, 44100, 16) + Chunk("LIST", "INFO")));
    bad("NonPcmExtraBeyondFile", Riff(Chunk("fmt ", Fmt16(2, 1, 22050, 4) + U16(500) + "ab")));
    bad("FmtBeyondFile", Riff(ChunkSized("fmt ", 4000, Fmt16(1, 1, 44100, 16))));
    // The RIFF size bounds the search: a data chunk behind it is not found.
    {
        std::string body = Pcm(1, 44100, 16);
        std::string bytes = "RIFF" + U32(uint32_t(4 + body.size())) + "WAVE" + body + Chunk("data", d);
        bad("DataOutsideRiff", bytes);
    }
    bad("TruncatedFmt", Riff(Pcm(1, 44100, 16)).substr(0, 30));
    // A data chunk longer than the file that holds no whole frame of it is refused.
    bad("DataOf256MiBInA44ByteFile", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 0x0FFFFFFCu, "")));
    bad("DataOf4GiBInA44ByteFile", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 0xFFFFFFFFu, "")));
    bad("DataBeyondFileUnderOneFrame", Riff(Pcm(2, 44100, 16) + ChunkSized("data", 8, "abc")));
    return c;
}

class WaveReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WaveReaderTest, ReadsOrRefuses) {
    const ReaderCase& c = GetParam();
    std::string path = std::string(c.name) == "Missing" ? "wavetest_no_such_file.wav" : Write(c.name, c.bytes);
    CWaveSoundRead reader;
    HRESULT hr = reader.Open(path.c_str());
    if (!c.opens) {
        EXPECT_EQ(E_FAIL, hr);
        // Nothing of a refused file stays allocated (checked by the leak checker) or open.
        return;
    }
    ASSERT_EQ(S_OK, hr);
    ASSERT_NE(nullptr, reader.pwfxInfo);
    EXPECT_EQ(c.tag, reader.pwfxInfo->wFormatTag);
    EXPECT_EQ(c.channels, reader.pwfxInfo->nChannels);
    EXPECT_EQ(c.rate, reader.pwfxInfo->nSamplesPerSec);
    EXPECT_EQ(c.bits, reader.pwfxInfo->wBitsPerSample);
    EXPECT_EQ(c.cbSize, reader.pwfxInfo->cbSize);
    EXPECT_EQ(c.extra, std::string(reinterpret_cast<const char*>(reader.pwfxInfo + 1), c.cbSize));
    EXPECT_EQ(c.dataSize, reader.ckIn.cksize);

    // Read in uneven pieces, as a locked buffer of two regions would be.
    std::vector<BYTE> got(c.dataSize + 16, 0xEE);
    UINT first = c.dataSize / 3 + 1, n1 = 0, n2 = 0;
    HRESULT r1 = reader.Read(first, got.data(), &n1);
    HRESULT r2 = reader.Read(c.dataSize - first + 16, got.data() + first, &n2);
    EXPECT_EQ(S_OK, r1);
    EXPECT_EQ(S_OK, r2);
    EXPECT_EQ(first, n1);
    EXPECT_EQ(c.dataSize - first, n2);  // lowered to what the chunk has left
    EXPECT_EQ(c.data, std::string(got.begin(), got.begin() + c.dataSize));
    EXPECT_EQ(0xEE, got[c.dataSize]);
}

INSTANTIATE_TEST_SUITE_P(Files, WaveReaderTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

// A read that runs into the end of the file fails, the bytes the file holds having arrived.
TEST(WaveReader, ReadPastTheEndOfTheFileFails) {
    std::string path = Write("ReadPastEnd", Riff(Pcm(1, 8000, 8) + Chunk("data", Ramp(10))));
    CWaveSoundRead reader;
    ASSERT_EQ(S_OK, reader.Open(path.c_str()));
    reader.ckIn.cksize = 20;  // as if the chunk went on beyond the file
    std::vector<BYTE> got(24, 0xEE);
    UINT n = 99;
    EXPECT_EQ(E_FAIL, reader.Read(20, got.data(), &n));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(Ramp(10), std::string(got.begin(), got.begin() + 10));
    EXPECT_EQ(0xEE, got[10]);
}

TEST(WaveReader, ResetStartsTheDataAgainAndCloseIsRepeatable) {
    std::string path = Write("Reset", Riff(Pcm(1, 8000, 8) + Chunk("data", Ramp(10))));
    CWaveSoundRead reader;
    ASSERT_EQ(S_OK, reader.Open(path.c_str()));
    BYTE buf[10];
    UINT n = 0;
    ASSERT_EQ(S_OK, reader.Read(4, buf, &n));
    ASSERT_EQ(S_OK, reader.Reset());
    EXPECT_EQ(10u, reader.ckIn.cksize);
    ASSERT_EQ(S_OK, reader.Read(10, buf, &n));
    EXPECT_EQ(10u, n);
    EXPECT_EQ(1, buf[0]);
    EXPECT_EQ(S_OK, reader.Close());
    EXPECT_EQ(S_OK, reader.Close());
    EXPECT_EQ(nullptr, reader.hmmioIn);
}

// The RIFF calls themselves: descend, ascend over a pad byte, seek limits.
TEST(Mmio, ChunkWalkStaysInsideTheFile) {
    std::string path = Write("MmioWalk", Riff(Chunk("odd ", "abc") + Chunk("next", "wxyz")));
    HMMIO h = mmioOpenA(path.c_str(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(nullptr, h);
    MMCKINFO riff = {};
    ASSERT_EQ(0u, mmioDescend(h, &riff, nullptr, 0));
    EXPECT_EQ(FOURCC_RIFF, riff.ckid);
    EXPECT_EQ(mmioFOURCC('W', 'A', 'V', 'E'), riff.fccType);
    EXPECT_EQ(8u, riff.dwDataOffset);
    MMCKINFO odd = {};
    ASSERT_EQ(0u, mmioDescend(h, &odd, &riff, 0));
    EXPECT_EQ(3u, odd.cksize);
    ASSERT_EQ(0u, mmioAscend(h, &odd, 0));
    EXPECT_EQ(LONG(12 + 8 + 4), mmioSeek(h, 0, SEEK_CUR));  // behind the pad byte
    MMCKINFO next = {};
    next.ckid = mmioFOURCC('n', 'e', 'x', 't');
    ASSERT_EQ(0u, mmioDescend(h, &next, &riff, MMIO_FINDCHUNK));
    char buf[8];
    EXPECT_EQ(4, mmioRead(h, buf, 8));  // stops at the end of the file
    EXPECT_EQ(0, mmioRead(h, buf, 8));
    MMCKINFO none = {};
    none.ckid = mmioFOURCC('n', 'o', 'n', 'e');
    mmioSeek(h, 12, SEEK_SET);
    EXPECT_EQ(UINT(MMIOERR_CHUNKNOTFOUND), mmioDescend(h, &none, &riff, MMIO_FINDCHUNK));
    LONG size = mmioSeek(h, 0, SEEK_END);
    EXPECT_EQ(-1, mmioSeek(h, size + 1, SEEK_SET));
    EXPECT_EQ(-1, mmioSeek(h, -1, SEEK_SET));
    EXPECT_EQ(0u, mmioClose(h, 0));
    EXPECT_EQ(nullptr, mmioOpenA(path.c_str(), nullptr, MMIO_WRITE));
}

// mmio reads through a buffer of its own: never more of the file than the buffer's length at once,
// refilled by mmioAdvance where the caller has got to, and started anew where mmioSeek moved.
TEST(Mmio, ReadsThroughItsOwnBuffer) {
    const std::string bytes = Ramp(20000, 3);
    std::string path = Write("MmioBuffer", bytes);
    HMMIO h = mmioOpenA(path.c_str(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(nullptr, h);
    char two[2];
    ASSERT_EQ(2, mmioRead(h, two, 2));
    MMIOINFO info;
    ASSERT_EQ(0u, mmioGetInfo(h, &info, 0));
    std::string seen = bytes.substr(0, 2);
    int refills = 0;
    for (int round = 0; round < 10; round++) {  // 20000 bytes take three buffers
        ASSERT_LE(info.pchNext, info.pchEndRead);
        ASSERT_LE(info.pchEndRead - info.pchBuffer, info.cchBuffer);
        ASSERT_EQ(LONG(seen.size()), info.lBufOffset + LONG(info.pchNext - info.pchBuffer));
        seen.append(info.pchNext, info.pchEndRead);
        info.pchNext = info.pchEndRead;
        ASSERT_EQ(0u, mmioAdvance(h, &info, MMIO_READ));
        if (info.pchNext == info.pchEndRead) break;  // the end of the file
        refills++;
    }
    EXPECT_EQ(bytes, seen);
    EXPECT_GE(refills, 2);
    ASSERT_EQ(0u, mmioSetInfo(h, &info, 0));
    EXPECT_EQ(20000, mmioSeek(h, 0, SEEK_CUR));
    // Back into the middle: the buffer and mmioRead both go on from there.
    for (LONG at : {15000, 5, 8195}) {  // the last one reads across the end of the buffer at 5
        ASSERT_EQ(at, mmioSeek(h, at, SEEK_SET));
        ASSERT_EQ(0u, mmioGetInfo(h, &info, 0));
        EXPECT_EQ(bytes[size_t(at)], *info.pchNext) << at;
        info.pchNext++;
        ASSERT_EQ(0u, mmioSetInfo(h, &info, 0));
        ASSERT_EQ(2, mmioRead(h, two, 2));
        EXPECT_EQ(bytes.substr(size_t(at) + 1, 2), std::string(two, 2)) << at;
    }
    EXPECT_EQ(0u, mmioClose(h, 0));
}

}  // namespace
