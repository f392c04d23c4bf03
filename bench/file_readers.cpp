// The game's file readers on crafted files: pictures through both texture loaders (as LoadText calls
// D3DXCreateTextureFromFileExA, and D3DXCreateTextureFromFileA as meshes do) and wave files (headers
// declaring more data than they hold, a sound behind a chunk of 1 GiB) through the wave reader and
// LoadWAVE. The files are made at start in a scratch folder removed at the end.
// Each case is one benchmark, so it can run as its own process for its peak memory (Baseline is the
// device alone, BaselineWithoutDevice nothing at all, for the wave cases).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "compat/testing/testing.h"
#include "platform/mesh.h"
#include "platform/sound.h"
#include "tests/xfile/crafted_pictures.h"
#include "tools/playscript/holder_scope.h"

namespace {

std::string g_folder;

std::string PathOf(const std::string& name) { return g_folder + "/" + name; }

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(PathOf(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A 4096 x 4096 24-bit BMP of colour bands, written a row at a time.
void WriteLargestBmp(const std::string& name) {
    const uint32_t side = 4096;
    std::ofstream out(PathOf(name), std::ios::binary);
    const std::string header = crafted::BmpHeader(side, side);
    out.write(header.data(), std::streamsize(header.size()));
    std::string row(side * 3, '\0');
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            row[x * 3] = char(x ^ y);
            row[x * 3 + 1] = char(x >> 4);
            row[x * 3 + 2] = char(y >> 4);
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

void MakeFiles() {
    char tmpl[] = "/tmp/bench_file_readers_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    g_folder = tmpl;
    WriteFile("jpeg_bad_huffman.bmp", crafted::JpegWithOversizedHuffmanTable());
    WriteFile("jpeg_100_scans.bmp", crafted::JpegWithManyScans(4096, 4096, 100));
    WriteFile("jpeg_1000_scans.bmp", crafted::JpegWithManyScans(4096, 4096, 1000));
    WriteFile("png_inflating_1gib.bmp", crafted::InflatingPng(uint64_t(1) << 30));
    WriteFile("png_1gib_chunk.bmp", crafted::PngDeclaringAGigabyteChunk());
    WriteLargestBmp("bmp_4096.bmp");
    // 44 bytes: RIFF header, a 16-byte PCM format, and a data chunk declaring 256 MiB (the largest sound
    // buffer, to the last whole sample) or 4 GiB that it does not hold.
    using crafted::Le16;
    using crafted::Le32;
    const std::string fmt = "fmt " + Le32(16) + Le16(1) + Le16(2) + Le32(44100) + Le32(44100 * 4) + Le16(4) + Le16(16);
    for (auto [name, size] : {std::pair<const char*, uint32_t>{"wav_256mib_header.wav", 0x0FFFFFFCu},
                              std::pair<const char*, uint32_t>{"wav_4gib_header.wav", 0xFFFFFFFFu}}) {
        std::string body = "WAVE" + fmt + "data" + Le32(size);
        WriteFile(name, "RIFF" + Le32(uint32_t(body.size())) + body);
    }
    // 1 GiB: the format, a chunk of 1 GiB of nothing (a hole, no room on disk), then one 4-byte frame.
    const uint32_t gap = 1u << 30;
    const std::string head = "WAVE" + fmt + "junk" + Le32(gap);
    const std::string tail = "data" + Le32(4) + "\x01\x02\x03\x04";
    std::ofstream big(PathOf("wav_1gib_chunk.wav"), std::ios::binary);
    const std::string riff = "RIFF" + Le32(uint32_t(head.size() + gap + tail.size())) + head;
    big.write(riff.data(), std::streamsize(riff.size()));
    big.seekp(std::streamoff(riff.size() + gap));
    big.write(tail.data(), std::streamsize(tail.size()));
}

const char* const kPictures[] = {"jpeg_bad_huffman", "jpeg_100_scans", "jpeg_1000_scans", "png_inflating_1gib",
                                 "png_1gib_chunk",   "bmp_4096"};

bool OpenDevice(HolderScope& holder, benchmark::State& state) {
    if (holder.Open()) return true;
    state.SkipWithError("no device");
    return false;
}

void BM_Baseline(benchmark::State& state) {
    HolderScope holder;
    if (!OpenDevice(holder, state)) return;
    for (auto _ : state) benchmark::ClobberMemory();
}

// The wave cases open no device; this is their baseline.
void BM_BaselineWithoutDevice(benchmark::State& state) {
    for (auto _ : state) benchmark::ClobberMemory();
}

// The picture as LoadText loads it: one level of the largest size, placed unscaled, black keyed out.
void BM_LoadText(benchmark::State& state, const std::string& file) {
    HolderScope holder;
    if (!OpenDevice(holder, state)) return;
    int loaded = 0;
    for (auto _ : state) {
        IDirect3DTexture9* tex = nullptr;
        LoadText(&tex, file.c_str(), 4096, 4096, 0xFF000000);
        loaded = tex != nullptr;
        if (tex) tex->Release();
    }
    state.counters["loaded"] = loaded;
}

// The picture as a mesh's material loads it: sides raised to powers of two, the full mip chain.
void BM_FromFile(benchmark::State& state, const std::string& file) {
    HolderScope holder;
    if (!OpenDevice(holder, state)) return;
    int loaded = 0;
    for (auto _ : state) {
        IDirect3DTexture9* tex = nullptr;
        D3DXCreateTextureFromFileA(holder.Device(), file.c_str(), &tex);
        loaded = tex != nullptr;
        if (tex) tex->Release();
    }
    state.counters["loaded"] = loaded;
}

const char* const kWaves[] = {"wav_256mib_header", "wav_4gib_header", "wav_1gib_chunk"};

void BM_WaveReaderOpen(benchmark::State& state, const std::string& file) {
    int opened = 0;
    for (auto _ : state) {
        CWaveSoundRead reader;
        opened = SUCCEEDED(reader.Open(file.c_str()));
    }
    state.counters["opened"] = opened;
}

void BM_LoadWave(benchmark::State& state, const std::string& file) {
    IDirectSound8* ds = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &ds, nullptr)) || !ds) {
        state.SkipWithError("no sound device");
        return;
    }
    int loaded = 0;
    for (auto _ : state) {
        IDirectSoundBuffer8* buffer = nullptr;
        LoadWAVE(buffer, file.c_str(), ds);
        loaded = buffer != nullptr;
        if (buffer) buffer->Release();
    }
    state.counters["loaded"] = loaded;
    ds->Release();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CompatTestingEnable();
    MakeFiles();
    if (g_folder.empty()) return 1;
    benchmark::RegisterBenchmark("Baseline", BM_Baseline)->Unit(benchmark::kMillisecond);
    for (const char* name : kPictures) {
        const std::string file = PathOf(std::string(name) + ".bmp");
        benchmark::RegisterBenchmark(("LoadText/" + std::string(name)).c_str(), BM_LoadText, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FromFile/" + std::string(name)).c_str(), BM_FromFile, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BaselineWithoutDevice", BM_BaselineWithoutDevice)->Unit(benchmark::kMillisecond);
    for (const char* name : kWaves) {
        const std::string file = PathOf(std::string(name) + ".wav");
        benchmark::RegisterBenchmark(("WaveReaderOpen/" + std::string(name)).c_str(), BM_WaveReaderOpen, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LoadWave/" + std::string(name)).c_str(), BM_LoadWave, file)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
