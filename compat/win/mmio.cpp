// winmm buffered file access, read through an I/O buffer of the handle's own (as MMIO_ALLOCBUF gives).
// The buffer holds at most kBuffer bytes of the file at one offset: reads and chunk walks refill it
// where they need bytes, mmioSeek only moves the position, mmioAdvance refills it for a caller that
// walks it through mmioGetInfo. The file is never read whole, and every access stops at its end.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "compat/win/files.h"
#include "compat/win/mmsystem.h"

namespace {

constexpr size_t kBuffer = 8192;           // the size the real library allocates by default
constexpr uint64_t kMaxFile = 0x7FFFFFFF;  // positions are LONG

// Reads up to n bytes at offset; fewer only at the end of the file. -1 on a read error.
ssize_t ReadFully(int fd, char* dst, size_t n, uint64_t offset) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, dst + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return ssize_t(done);
}

}  // namespace

struct HMMIO__ {
    int fd = -1;
    uint64_t size = 0;          // the file's size at open
    uint64_t pos = 0;           // current position
    std::array<char, kBuffer> buffer;  // the I/O buffer
    uint64_t bufStart = 0;      // file offset of buffer[0]
    size_t bufLen = 0;          // bytes of the file the buffer holds

    ~HMMIO__() {
        if (fd >= 0) close(fd);
    }
    char* base() { return buffer.data(); }
    bool InBuffer(uint64_t p) const { return p >= bufStart && p < bufStart + bufLen; }
    // Fills the buffer with the bytes at p. False on a read error (the buffer then holds nothing).
    bool FillAt(uint64_t p) {
        bufStart = p;
        bufLen = 0;
        size_t want = p < size ? size_t(std::min<uint64_t>(kBuffer, size - p)) : 0;
        ssize_t got = want ? ReadFully(fd, base(), want, p) : 0;
        if (got < 0) return false;
        bufLen = size_t(got);
        return true;
    }
    // Copies up to n bytes from the position on, through the buffer; advances the position.
    // The count copied (fewer at the end of the file), or -1 on a read error.
    LONG Read(char* dst, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (!InBuffer(pos)) {
                if (!FillAt(pos)) return -1;
                if (bufLen == 0) break;  // end of the file
            }
            size_t at = size_t(pos - bufStart);
            size_t take = std::min(bufLen - at, n - done);
            std::memcpy(dst + done, base() + at, take);
            done += take;
            pos += take;
        }
        return LONG(done);
    }
    bool ReadAt(uint64_t p, char* dst, size_t n) {
        pos = p;
        return Read(dst, n) == LONG(n);
    }
    // Position of a pointer into the buffer's filled part, or false when it lies outside it.
    bool PointerToPos(const char* p, uint64_t* out) {
        if (p < base() || p > base() + bufLen) return false;
        *out = bufStart + uint64_t(p - base());
        return true;
    }
    void FillInfo(MMIOINFO* info) {
        info->pchBuffer = base();
        info->cchBuffer = LONG(kBuffer);
        info->pchNext = base() + (pos - bufStart);
        info->pchEndRead = base() + bufLen;
        info->pchEndWrite = base();
        info->lBufOffset = LONG(bufStart);
        info->lDiskOffset = LONG(bufStart + bufLen);
        info->hmmio = this;
    }
    static DWORD Le32(const char* p) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        return DWORD(u[0]) | (DWORD(u[1]) << 8) | (DWORD(u[2]) << 16) | (DWORD(u[3]) << 24);
    }
};

HMMIO mmioOpenA(const char* szFileName, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags) {
    auto fail = [&](UINT err) -> HMMIO {
        if (lpmmioinfo) lpmmioinfo->wErrorRet = err;
        return nullptr;
    };
    if (!szFileName) return fail(MMSYSERR_INVALPARAM);
    // Read-only: this stand-in never writes or creates files.
    if (dwOpenFlags & (MMIO_WRITE | MMIO_READWRITE | 0x00001000 /* create */)) return fail(MMIOERR_CANNOTOPEN);
    // Only a regular file opens: a folder or a pipe is refused at once, as a file that cannot be opened.
    auto h = std::make_unique<HMMIO__>();
    h->fd = OpenGameFile(szFileName);
    if (h->fd < 0) return fail(errno == ENOENT ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN);
    struct stat st;
    if (fstat(h->fd, &st) != 0 || uint64_t(st.st_size) > kMaxFile) return fail(MMIOERR_CANNOTOPEN);
    h->size = uint64_t(st.st_size);
    if (lpmmioinfo) lpmmioinfo->wErrorRet = MMSYSERR_NOERROR;
    return h.release();
}

MMRESULT mmioClose(HMMIO hmmio, UINT) {
    if (!hmmio) return MMSYSERR_INVALHANDLE;
    delete hmmio;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO h, HPSTR pch, LONG cch) {
    if (!h || cch < 0 || (!pch && cch > 0)) return -1;
    return h->Read(pch, size_t(cch));
}

LONG mmioSeek(HMMIO h, LONG lOffset, int iOrigin) {
    if (!h) return -1;
    int64_t from;
    switch (iOrigin) {
        case SEEK_SET: from = 0; break;
        case SEEK_CUR: from = int64_t(h->pos); break;
        case SEEK_END: from = int64_t(h->size); break;
        default: return -1;
    }
    int64_t to = from + lOffset;
    if (to < 0 || to > int64_t(h->size)) return -1;
    h->pos = uint64_t(to);  // the buffer is refilled when bytes are read there
    return LONG(to);
}

MMRESULT mmioDescend(HMMIO h, LPMMCKINFO lpck, LPCMMCKINFO lpckParent, UINT wFlags) {
    if (!h || !lpck) return MMSYSERR_INVALPARAM;
    // The search ends at the end of the parent's data, and never beyond the file.
    uint64_t end = h->size;
    if (lpckParent) {
        uint64_t parentEnd = uint64_t(lpckParent->dwDataOffset) + lpckParent->cksize;
        if (parentEnd < end) end = parentEnd;
    }
    const FOURCC want = lpck->ckid;
    const FOURCC wantType = lpck->fccType;
    const uint64_t start = h->pos;
    uint64_t p = start;
    // Only the chunk headers are read; a chunk that is skipped is stepped over, not read.
    for (;;) {
        char head[12];
        if (p + 8 > end || !h->ReadAt(p, head, 8)) {
            h->pos = start;
            return MMIOERR_CHUNKNOTFOUND;
        }
        FOURCC id = HMMIO__::Le32(head);
        DWORD size = HMMIO__::Le32(head + 4);
        bool isList = id == FOURCC_RIFF || id == FOURCC_LIST;
        if (isList && (p + 12 > end || !h->ReadAt(p + 8, head + 8, 4))) {
            h->pos = start;
            return MMIOERR_CHUNKNOTFOUND;
        }
        FOURCC type = isList ? HMMIO__::Le32(head + 8) : 0;
        bool match;
        if (wFlags & MMIO_FINDCHUNK) match = id == want;
        else if (wFlags & MMIO_FINDRIFF) match = id == FOURCC_RIFF && type == wantType;
        else if (wFlags & MMIO_FINDLIST) match = id == FOURCC_LIST && type == wantType;
        else match = true;  // the chunk at the current position
        if (match) {
            lpck->ckid = id;
            lpck->cksize = size;
            lpck->fccType = type;
            lpck->dwDataOffset = DWORD(p + 8);
            lpck->dwFlags = 0;
            h->pos = p + (isList ? 12 : 8);
            return MMSYSERR_NOERROR;
        }
        p += 8 + uint64_t(size) + (size & 1);
    }
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO lpck, UINT) {
    if (!h || !lpck) return MMSYSERR_INVALPARAM;
    uint64_t to = uint64_t(lpck->dwDataOffset) + lpck->cksize + (lpck->cksize & 1);
    // A pad byte missing at the very end of the file is tolerated; a chunk beyond the end is not.
    if (to == h->size + 1 && (lpck->cksize & 1)) to = h->size;
    if (to > h->size) return MMIOERR_CANNOTSEEK;
    h->pos = to;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO h, LPMMIOINFO info, UINT) {
    if (!h || !info) return MMSYSERR_INVALPARAM;
    // A position outside the buffer (after a seek) starts a buffer there; a read error leaves it
    // empty, and the caller's mmioAdvance reports the error.
    if (h->pos < h->bufStart || h->pos > h->bufStart + h->bufLen) h->FillAt(h->pos);
    std::memset(info, 0, sizeof(*info));
    info->dwFlags = MMIO_READ | MMIO_ALLOCBUF;
    h->FillInfo(info);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO h, LPCMMIOINFO info, UINT) {
    if (!h || !info) return MMSYSERR_INVALPARAM;
    uint64_t p;
    if (!h->PointerToPos(info->pchNext, &p)) return MMSYSERR_INVALPARAM;
    h->pos = p;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO h, LPMMIOINFO info, UINT wFlags) {
    if (!h) return MMSYSERR_INVALHANDLE;
    if (wFlags != MMIO_READ) return MMIOERR_CANNOTREAD;
    if (info) {
        uint64_t p;
        if (!h->PointerToPos(info->pchNext, &p)) return MMSYSERR_INVALPARAM;
        h->pos = p;
    }
    if (!h->FillAt(h->pos)) return MMIOERR_CANNOTREAD;
    if (info) h->FillInfo(info);
    return MMSYSERR_NOERROR;
}
