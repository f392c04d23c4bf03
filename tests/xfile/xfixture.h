// Small helpers for the .x tests: a private temporary folder and files written into it.
#pragma once

#include <cstdio>
#include <string>

#include "common/scratch_folder.h"

// A private temporary folder for one test, removed with its files afterwards.
class TempDir : public ScratchFolder {
public:
    TempDir() : ScratchFolder("xfile") {}
    const std::string& path() const { return Path(); }
};

#include <cstdint>
#include <vector>

#include "crafted_pictures.h"

// A 24-bit bottom-up BMP of w x h ARGB pixels given top row first (alpha dropped).
inline std::string Bmp24(int w, int h, const std::vector<uint32_t>& argb) { return crafted::Bmp(w, h, 24, argb); }

// The 18-byte header of an uncompressed true-colour TGA stored top row first (descriptor: origin and alpha bits).
inline std::string TgaHeader(int w, int h, int bits, int descriptor) {
    std::string b(18, '\0');
    b[2] = 2;
    b[12] = char(w & 0xff);
    b[13] = char(w >> 8);
    b[14] = char(h & 0xff);
    b[15] = char(h >> 8);
    b[16] = char(bits);
    b[17] = char(descriptor);
    return b;
}

// A 32-bit uncompressed TGA stored top row first, alpha kept.
inline std::string Tga32(int w, int h, const std::vector<uint32_t>& argb) {
    std::string b = TgaHeader(w, h, 32, 0x28) + std::string(size_t(w) * h * 4, '\0');  // top-left, 8 alpha bits
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        uint32_t c = argb[i];
        b[18 + i * 4] = char(c & 0xff);
        b[18 + i * 4 + 1] = char((c >> 8) & 0xff);
        b[18 + i * 4 + 2] = char((c >> 16) & 0xff);
        b[18 + i * 4 + 3] = char(c >> 24);
    }
    return b;
}
