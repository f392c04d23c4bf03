// winmm buffered file access over a file read whole into memory at open.
// The read window handed out by mmioGetInfo is at most kWindow bytes long, so callers that walk the
// window see refills as they would with a real I/O buffer. Every access stops at the file's end.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "compat/win/mmsystem.h"

namespace {

constexpr size_t kWindow = 8192;
constexpr uint64_t kMaxFile = 0x7FFFFFFF;  // positions are LONG

}  // namespace

struct HMMIO__ {
    std::vector<char> data;  // the file, plus one byte so data() is never null
    size_t size = 0;         // the file's real size
    size_t pos = 0;          // current position
    size_t winStart = 0;     // read window [winStart, winEnd)
    size_t winEnd = 0;

    char* base() { return data.data(); }
    void SetWindowAt(size_t p) {
        winStart = p;
        winEnd = p + kWindow < size ? p + kWindow : size;
    }
    // Position of a pointer into the read window, or false when it lies outside it.
    bool PointerToPos(const char* p, size_t* out) {
        if (p < base() + winStart || p > base() + winEnd) return false;
        *out = size_t(p - base());
        return true;
    }
    void FillInfo(MMIOINFO* info) {
        info->pchBuffer = base() + winStart;
        info->cchBuffer = LONG(kWindow);
        info->pchNext = base() + pos;
        info->pchEndRead = base() + winEnd;
        info->pchEndWrite = base() + winStart;
        info->lBufOffset = LONG(winStart);
        info->lDiskOffset = LONG(winEnd);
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
    std::string path = ResolveGamePath(szFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fail(MMIOERR_FILENOTFOUND);
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxFile) return fail(MMIOERR_CANNOTOPEN);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return fail(MMIOERR_CANNOTOPEN);
    auto h = std::make_unique<HMMIO__>();
    h->data.resize(size_t(st.st_size) + 1);
    h->size = std::fread(h->data.data(), 1, size_t(st.st_size), f.get());
    h->SetWindowAt(0);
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
    size_t left = h->pos < h->size ? h->size - h->pos : 0;
    size_t n = size_t(cch) < left ? size_t(cch) : left;
    if (n) std::memcpy(pch, h->base() + h->pos, n);
    h->pos += n;
    return LONG(n);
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
    h->pos = size_t(to);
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
    uint64_t p = h->pos;
    for (;;) {
        if (p + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        FOURCC id = HMMIO__::Le32(h->base() + p);
        DWORD size = HMMIO__::Le32(h->base() + p + 4);
        bool isList = id == FOURCC_RIFF || id == FOURCC_LIST;
        if (isList && p + 12 > end) return MMIOERR_CHUNKNOTFOUND;
        FOURCC type = isList ? HMMIO__::Le32(h->base() + p + 8) : 0;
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
            h->pos = size_t(p + (isList ? 12 : 8));
            return MMSYSERR_NOERROR;
        }
        p += 8 + uint64_t(size) + (size & 1);
    }
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO lpck, UINT) {
    if (!h || !lpck) return MMSYSERR_INVALPARAM;
    uint64_t to = uint64_t(lpck->dwDataOffset) + lpck->cksize + (lpck->cksize & 1);
    // A pad byte missing at the very end of the file is tolerated; a chunk beyond the end is not.
    if (to == uint64_t(h->size) + 1 && (lpck->cksize & 1)) to = h->size;
    if (to > h->size) return MMIOERR_CANNOTSEEK;
    h->pos = size_t(to);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO h, LPMMIOINFO info, UINT) {
    if (!h || !info) return MMSYSERR_INVALPARAM;
    if (h->pos < h->winStart || h->pos > h->winEnd) h->SetWindowAt(h->pos);
    std::memset(info, 0, sizeof(*info));
    info->dwFlags = MMIO_READ | MMIO_ALLOCBUF;
    h->FillInfo(info);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO h, LPCMMIOINFO info, UINT) {
    if (!h || !info) return MMSYSERR_INVALPARAM;
    size_t p;
    if (!h->PointerToPos(info->pchNext, &p)) return MMSYSERR_INVALPARAM;
    h->pos = p;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO h, LPMMIOINFO info, UINT wFlags) {
    if (!h) return MMSYSERR_INVALHANDLE;
    if (wFlags != MMIO_READ) return MMIOERR_CANNOTREAD;
    if (info) {
        size_t p;
        if (!h->PointerToPos(info->pchNext, &p)) return MMSYSERR_INVALPARAM;
        h->pos = p;
    }
    h->SetWindowAt(h->pos);
    if (info) h->FillInfo(info);
    return MMSYSERR_NOERROR;
}
