// Wave files built in memory and written to a scratch folder, so each case states exactly its bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/scratch_folder.h"

namespace wavefix {

inline std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
inline std::string U32(uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// A chunk with its pad byte when the size is odd.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string s = id + U32(uint32_t(body.size())) + body;
    if (body.size() & 1) s += '\0';
    return s;
}
// A chunk whose header states `size`, whatever follows.
inline std::string ChunkSized(const std::string& id, uint32_t size, const std::string& body) {
    return id + U32(size) + body;
}
inline std::string Riff(const std::string& body, const std::string& form = "WAVE", const std::string& tag = "RIFF") {
    return tag + U32(uint32_t(4 + body.size())) + form + body;
}
inline std::string Fmt16(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    uint16_t align = uint16_t(channels * bits / 8);
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}
inline std::string Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    return Chunk("fmt ", Fmt16(1, channels, rate, bits));
}
// n bytes counting up from `first`.
inline std::string Ramp(size_t n, int first = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = char((first + int(i)) & 0xFF);
    return s;
}
// Writes bytes to a file named after the running test in a scratch folder the program removes when it
// ends; returns its path.
inline std::string Write(const std::string& name, const std::string& bytes) {
    static ScratchFolder folder("wave");
    return folder.Write("wavetest_" + name + ".wav", bytes);
}
// Writes `head`, `gap` bytes of a hole that takes no room on disk, then `tail`; returns its path, or ""
// on failure.
inline std::string WriteSparse(const std::string& name, const std::string& head, uint64_t gap,
                               const std::string& tail) {
    std::string path = Write(name, head);
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "r+b");
    if (!f) return "";
    bool ok = fseeko(f, off_t(head.size() + gap), SEEK_SET) == 0 &&
              std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? path : "";
}

}  // namespace wavefix
