// Picture files built byte by byte: BMPs of every depth and layout, and crafted PNG and JPEG files of
// the kinds that made other decoders crash, stall or ask for gigabytes. Used by the picture tests and the file-reader
// benchmark; nothing here depends on the test framework.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crafted {

inline std::string Le16(uint32_t v) { return {char(v & 0xff), char((v >> 8) & 0xff)}; }
inline std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }
inline std::string Be16(uint32_t v) { return {char((v >> 8) & 0xff), char(v & 0xff)}; }
inline std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xffff); }

// ---------------------------------------------------------------- BMP

// A 54-byte header of a 24-bit BMP of w x h pixels, the pixel data to follow (or not).
inline std::string BmpHeader(uint32_t w, uint32_t h) {
    uint32_t rowBytes = (w * 3 + 3) & ~3u;
    uint64_t data = uint64_t(rowBytes) * h;
    std::string b = "BM" + Le32(uint32_t(54 + data)) + Le32(0) + Le32(54);
    b += Le32(40) + Le32(w) + Le32(h) + Le16(1) + Le16(24) + Le32(0) + Le32(uint32_t(data)) + Le32(2835) +
         Le32(2835) + Le32(0) + Le32(0);
    return b;
}

// How a BMP stores its picture.
struct BmpLayout {
    int bits = 24;            // 32, 24, 16 (5-5-5), or 8, 4, 1 with a palette
    bool topDown = false;     // rows stored top row first, the height negated
    bool coreHeader = false;  // the oldest header: 12 bytes, 16-bit sides, palette entries of 3 bytes
    bool rle = false;         // run-length encoded: RLE8 at 8 bits, RLE4 at 4 bits
    bool alphaMask = false;   // 32 bits with bit fields naming an alpha mask (a header of 56 bytes or more)
    uint32_t gap = 0;         // bytes between the palette and the pixels
    uint32_t headerSize = 0;  // the info header's size when not the usual one (40, or 56 with an alpha mask),
                              // grown with zeros; 40 with an alpha mask puts the colour masks after it
    // Header fields that misstate the pixels, in files the reader must refuse:
    int declaredBits = 0;      // the bit count the header names, when not `bits`
    int64_t compression = -1;  // the coding the header names, when not the one the pixels are stored in
    int64_t offset = -1;       // where the header says the pixels start, when not where they do
    size_t cut = 0;            // the file ends after this many bytes, when not 0
};

// One row of palette indices run-length encoded at 8 or 4 bits: runs of one index as counted pairs,
// stretches of three or more differing indices in absolute mode (padded to 16 bits), the rest as runs of 1.
inline std::string RleRow(const uint8_t* index, int w, int bits) {
    std::string out;
    auto pack = [&](const uint8_t* p, int n) {  // n indices, packed and padded to a whole 16-bit word
        std::string b;
        for (int i = 0; i < n; ++i) {
            if (bits == 8)
                b += char(p[i]);
            else if (i % 2 == 0)
                b += char(p[i] << 4);
            else
                b.back() = char(uint8_t(b.back()) | p[i]);
        }
        if (b.size() % 2) b += '\0';
        return b;
    };
    int x = 0;
    while (x < w) {
        int run = 1;
        while (x + run < w && run < 255 && index[x + run] == index[x]) ++run;
        if (run >= 2) {
            out += char(run);
            out += char(bits == 8 ? index[x] : (index[x] << 4) | index[x]);
            x += run;
            continue;
        }
        int lone = 1;  // indices that differ from the next one
        while (x + lone < w && lone < 255 && (x + lone + 1 >= w || index[x + lone] != index[x + lone + 1])) ++lone;
        if (lone >= 3) {
            out += '\0';
            out += char(lone);
            out += pack(index + x, lone);
        } else {
            for (int i = 0; i < lone; ++i) {
                out += '\1';
                out += char(bits == 8 ? index[x + i] : index[x + i] << 4);
            }
        }
        x += lone;
    }
    return out;
}

// A BMP of w x h pixels given top row first as ARGB, stored as the layout says. 32 bits keep the alpha
// in the file, 24 bits drop it, 16 bits keep the top 5 bits of each colour channel (5-5-5). At 8, 4 and
// 1 bits the pixels are indices into `palette` (its alpha dropped): pixel i is palette[index[i]]; the
// oldest header stores 2^bits palette entries, the unused ones black.
inline std::string BmpLaidOut(const BmpLayout& layout, int w, int h, const std::vector<uint32_t>& argb,
                              const std::vector<uint32_t>& palette = {}, const std::vector<uint8_t>& index = {}) {
    const int bits = layout.bits;
    const uint32_t rowBytes = ((uint32_t(w) * bits + 31) / 32) * 4;
    std::string pixels;
    if (layout.rle) {
        for (int y = h - 1; y >= 0; --y) {
            pixels += RleRow(index.data() + size_t(y) * w, w, bits);
            pixels += y > 0 ? std::string("\0\0", 2) : std::string("\0\1", 2);  // end of row, of picture
        }
    }
    for (int r = 0; r < h && !layout.rle; ++r) {
        const int y = layout.topDown ? r : h - 1 - r;
        std::string row(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const uint32_t c = bits > 8 ? argb[i] : 0;
            switch (bits) {
                case 32: row.replace(size_t(x) * 4, 4, Le32(c)); break;
                case 24: row.replace(size_t(x) * 3, 3, Le32(c).substr(0, 3)); break;
                case 16: {
                    const uint32_t r5 = (c >> 19) & 31, g5 = (c >> 11) & 31, b5 = (c >> 3) & 31;
                    row.replace(size_t(x) * 2, 2, Le16((r5 << 10) | (g5 << 5) | b5));
                    break;
                }
                default: {  // packed indices, the leftmost pixel in the highest bits
                    const int perByte = 8 / bits;
                    const int shift = (perByte - 1 - x % perByte) * bits;
                    row[size_t(x / perByte)] = char(uint8_t(row[size_t(x / perByte)]) | (index[i] << shift));
                }
            }
        }
        pixels += row;
    }
    std::string info, colours;
    const uint32_t declaredBits = uint32_t(layout.declaredBits ? layout.declaredBits : bits);
    if (layout.coreHeader) {
        info = Le32(12) + Le16(uint32_t(w)) + Le16(uint32_t(h)) + Le16(1) + Le16(declaredBits);
        for (size_t i = 0; bits <= 8 && i < (size_t(1) << bits); ++i)
            colours += Le32(i < palette.size() ? palette[i] : 0u).substr(0, 3);
    } else {
        const uint32_t compression = layout.compression >= 0 ? uint32_t(layout.compression)
                                     : layout.rle                ? (bits == 8 ? 1 : 2)
                                     : layout.alphaMask          ? 3
                                                                 : 0;
        const uint32_t height = layout.topDown ? uint32_t(-h) : uint32_t(h);
        const uint32_t size = layout.headerSize ? layout.headerSize : layout.alphaMask ? 56 : 40;
        info = Le32(size) + Le32(uint32_t(w)) + Le32(height) + Le16(1) + Le16(declaredBits) + Le32(compression) +
               Le32(uint32_t(pixels.size())) + Le32(2835) + Le32(2835) + Le32(uint32_t(palette.size())) + Le32(0);
        if (layout.alphaMask) info += Le32(0x00FF0000) + Le32(0x0000FF00) + Le32(0x000000FF);
        if (layout.alphaMask && size >= 56) info += Le32(0xFF000000);
        if (info.size() < size) info.resize(size, '\0');
        for (uint32_t c : palette) colours += Le32(c & 0xFFFFFF);
    }
    const uint32_t offset = uint32_t(14 + info.size() + colours.size()) + layout.gap;
    std::string file = "BM" + Le32(offset + uint32_t(pixels.size())) + Le32(0) +
                       Le32(layout.offset >= 0 ? uint32_t(layout.offset) : offset) + info + colours +
                       std::string(layout.gap, '\x5A') + pixels;
    if (layout.cut) file.resize(layout.cut);
    return file;
}

// A bottom-up, uncompressed BMP with the 40-byte header (see BmpLaidOut).
inline std::string Bmp(int w, int h, int bits, const std::vector<uint32_t>& argb,
                       const std::vector<uint32_t>& palette = {}, const std::vector<uint8_t>& index = {}) {
    BmpLayout layout;
    layout.bits = bits;
    return BmpLaidOut(layout, w, h, argb, palette, index);
}

// A 24-bit BMP with the oldest, 12-byte header (16-bit sides), bottom-up, pixels given top row first.
inline std::string BmpWithCoreHeader(int w, int h, const std::vector<uint32_t>& argb) {
    BmpLayout layout;
    layout.coreHeader = true;
    return BmpLaidOut(layout, w, h, argb);
}

// A 32-bit BMP whose bit fields name an alpha mask, so its alpha counts (see BmpLaidOut).
inline std::string BmpWithAlphaMask(int w, int h, const std::vector<uint32_t>& argb) {
    BmpLayout layout;
    layout.bits = 32;
    layout.alphaMask = true;
    return BmpLaidOut(layout, w, h, argb);
}

// ---------------------------------------------------------------- PNG

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    return Be32(uint32_t(data.size())) + type + data + Be32(Crc32(type + data));
}

// A zlib stream holding the bytes in one stored block.
inline std::string Stored(const std::string& raw) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return std::string("\x78\x01\x01", 3) + Le16(uint32_t(raw.size())) + Le16(~uint32_t(raw.size()) & 0xffff) + raw +
           Be32((b << 16) | a);
}

inline std::string PngSignatureAndHeader(uint32_t w, uint32_t h) {
    std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
}

// An 8-bit RGBA PNG of w x h declared pixels whose image data are the given chunks' contents.
inline std::string Png(uint32_t w, uint32_t h, const std::vector<std::string>& idat) {
    std::string png = PngSignatureAndHeader(w, h);
    for (const std::string& d : idat) png += PngChunk("IDAT", d);
    return png + PngChunk("IEND", "");
}

// One RGBA row of 1 x 1: no filter, then red, green, blue, alpha.
inline const std::string kOneOpaquePixel("\x00\x20\x40\x60\xFF", 5);

// Bits written least significant first, as deflate packs them.
class BitWriter {
public:
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
    }
    // A Huffman code, its first bit the code's most significant.
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
    }
    std::string Done() {
        if (used_) bytes_ += char(partial_);
        partial_ = 0;
        used_ = 0;
        return bytes_;
    }

private:
    void Bit(uint32_t b) {
        partial_ |= b << used_;
        if (++used_ == 8) {
            bytes_ += char(partial_);
            partial_ = 0;
            used_ = 0;
        }
    }
    std::string bytes_;
    uint32_t partial_ = 0;
    int used_ = 0;
};

// A 1 x 1 PNG whose image data inflate to about `inflated` zero bytes: one dynamic deflate block whose
// only codes are the literal 0, the end of the block and a 258-byte copy of distance 1, the copy one bit
// long, so every two bits of the file make 258 bytes (about 1 MB of file per GiB).
inline std::string InflatingPng(uint64_t inflated) {
    BitWriter w;
    w.Bits(1, 1);         // last block
    w.Bits(2, 2);         // dynamic codes
    w.Bits(286 - 257, 5);  // literal/length codes up to 285
    w.Bits(0, 5);         // one distance code
    w.Bits(18 - 4, 4);    // code-length codes given up to the 18th in their order
    // Code-length code lengths in deflate's order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1:
    // 18 (a run of zeros) gets 1 bit, lengths 1 and 2 get 2 bits.
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int sym : order) w.Bits(sym == 18 ? 1 : (sym == 1 || sym == 2) ? 2 : 0, 3);
    // Their codes: 18 -> 0, 1 -> 10, 2 -> 11.
    auto length2 = [&] { w.Code(3, 2); };
    auto length1 = [&] { w.Code(2, 2); };
    auto zeros = [&](int n) {
        w.Code(0, 1);
        w.Bits(uint32_t(n - 11), 7);
    };
    length2();  // literal 0
    zeros(138);
    zeros(117);  // literals 1 to 255 unused
    length2();   // end of block
    zeros(28);   // lengths 257 to 284 unused
    length1();   // length 258
    length1();   // distance code 0 (distance 1)
    // Literal/length codes: 285 -> 0, literal 0 -> 10, end of block -> 11; the distance code is 0.
    w.Code(2, 2);  // the filter byte 0
    uint64_t out = 1;
    for (; out + 258 <= inflated; out += 258) {
        w.Code(0, 1);
        w.Code(0, 1);
    }
    w.Code(3, 2);
    const uint32_t adler = ((uint32_t(out % 65521)) << 16) | 1u;  // of zero bytes only
    const std::string zlib = std::string("\x78\x01", 2) + w.Done() + Be32(adler);
    return Png(1, 1, {zlib});
}

// A PNG of a few dozen bytes whose second data chunk declares 1 GiB: a decoder that gathers the data
// chunks before inflating them grows its buffer to 2 GiB for it.
inline std::string PngDeclaringAGigabyteChunk() {
    return PngSignatureAndHeader(1, 1) + PngChunk("IDAT", "x") + Be32(1u << 30) + "IDAT" + std::string(8, '\0');
}

// ---------------------------------------------------------------- JPEG

inline std::string JpegSegment(uint8_t marker, const std::string& body) {
    return std::string{char(0xFF), char(marker)} + Be16(uint32_t(body.size() + 2)) + body;
}

// A progressive greyscale JPEG of w x h declared pixels with `scans` DC scans of one byte of data each:
// every scan walks all the picture's blocks.
inline std::string JpegWithManyScans(uint32_t w, uint32_t h, int scans) {
    std::string j = "\xFF\xD8";
    j += JpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));  // quantisation table 0
    j += JpegSegment(0xC2, "\x08" + Be16(h) + Be16(w) + std::string("\x01\x01\x11\x00", 4));
    j += JpegSegment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));  // DC 0
    for (int s = 0; s < scans; ++s)
        j += JpegSegment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) + std::string(1, '\0');
    return j + "\xFF\xD9";
}

// A baseline JPEG whose Huffman table declares 16 x 52 = 832 codes, more than any table holds.
inline std::string JpegWithOversizedHuffmanTable() {
    std::string j = "\xFF\xD8";
    j += JpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    j += JpegSegment(0xC0, "\x08" + Be16(8) + Be16(8) + std::string("\x01\x01\x11\x00", 4));
    std::string dht(1, '\0');
    dht += std::string(16, char(52));
    for (int i = 0; i < 16 * 52; ++i) dht += char(i & 0xFF);
    j += JpegSegment(0xC4, dht.substr(0, 1 + 16 + 700));  // the segment ends inside the values
    return j + "\xFF\xD9";
}

}  // namespace crafted
