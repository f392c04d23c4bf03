// Wave files and sound voices: the RIFF/WAVE reader, the loader, the voice pools and the player.
#include "platform/sound.h"

#include <new>

#include "platform/unread.h"

DWORD SFlag;

namespace {

const FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
const FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

WAVEFORMATEX* NewFormat(size_t extra) {
    BYTE* block = new (std::nothrow) BYTE[sizeof(WAVEFORMATEX) + extra];
    return reinterpret_cast<WAVEFORMATEX*>(block);
}

void FreeFormat(WAVEFORMATEX*& f) {
    delete[] reinterpret_cast<BYTE*>(f);
    f = nullptr;
}

}  // namespace

HRESULT ReadMMIO(HMMIO hmmioIn, MMCKINFO* pckInRIFF, WAVEFORMATEX** ppwfxInfo) {
    *ppwfxInfo = nullptr;
    if (mmioDescend(hmmioIn, pckInRIFF, nullptr, 0) != 0) return E_FAIL;
    if (pckInRIFF->ckid != FOURCC_RIFF || pckInRIFF->fccType != kWave) return E_FAIL;

    MMCKINFO ckFmt = {};
    ckFmt.ckid = kFmt;
    if (mmioDescend(hmmioIn, &ckFmt, pckInRIFF, MMIO_FINDCHUNK) != 0) return E_FAIL;
    if (ckFmt.cksize < sizeof(PCMWAVEFORMAT)) return E_FAIL;

    PCMWAVEFORMAT pcm;
    if (mmioRead(hmmioIn, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) != LONG(sizeof(pcm))) return E_FAIL;

    if (pcm.wf.wFormatTag == WAVE_FORMAT_PCM) {
        *ppwfxInfo = NewFormat(0);
        if (!*ppwfxInfo) return E_FAIL;
        std::memcpy(*ppwfxInfo, &pcm, sizeof(pcm));
        (*ppwfxInfo)->cbSize = 0;
    } else {
        WORD extra = 0;
        if (mmioRead(hmmioIn, reinterpret_cast<HPSTR>(&extra), sizeof(extra)) != LONG(sizeof(extra))) return E_FAIL;
        *ppwfxInfo = NewFormat(extra);
        if (!*ppwfxInfo) return E_FAIL;
        std::memcpy(*ppwfxInfo, &pcm, sizeof(pcm));
        (*ppwfxInfo)->cbSize = extra;
        HPSTR tail = reinterpret_cast<HPSTR>(*ppwfxInfo) + sizeof(WAVEFORMATEX);
        if (mmioRead(hmmioIn, tail, extra) != LONG(extra)) {
            FreeFormat(*ppwfxInfo);
            return E_FAIL;
        }
    }

    if (mmioAscend(hmmioIn, &ckFmt, 0) != 0) {
        FreeFormat(*ppwfxInfo);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveOpenFile(const char* strFileName, HMMIO* phmmioIn, WAVEFORMATEX** ppwfxInfo, MMCKINFO* pckInRIFF) {
    HMMIO h = mmioOpenA(strFileName, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!h) return E_FAIL;
    HRESULT hr = ReadMMIO(h, pckInRIFF, ppwfxInfo);
    if (FAILED(hr)) {
        mmioClose(h, 0);
        return hr;
    }
    *phmmioIn = h;
    return S_OK;
}

HRESULT WaveStartDataRead(HMMIO* phmmioIn, MMCKINFO* pckIn, MMCKINFO* pckInRIFF) {
    // Back to the first sub-chunk behind "WAVE": "fmt " and "data" may come in either order.
    if (mmioSeek(*phmmioIn, LONG(pckInRIFF->dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) return E_FAIL;
    pckIn->ckid = kData;
    if (mmioDescend(*phmmioIn, pckIn, pckInRIFF, MMIO_FINDCHUNK) != 0) return E_FAIL;
    return S_OK;
}

HRESULT WaveReadFile(HMMIO hmmioIn, UINT cbRead, BYTE* pbDest, MMCKINFO* pckIn, UINT* cbActualRead) {
    *cbActualRead = 0;
    MMIOINFO info;
    if (mmioGetInfo(hmmioIn, &info, 0) != 0) return E_FAIL;

    UINT n = cbRead;
    if (n > pckIn->cksize) n = pckIn->cksize;
    pckIn->cksize -= n;

    for (UINT i = 0; i < n; i++) {
        if (info.pchNext == info.pchEndRead) {
            if (mmioAdvance(hmmioIn, &info, MMIO_READ) != 0) return E_FAIL;
            // Still empty after a refill: the file ends inside the chunk.
            if (info.pchNext == info.pchEndRead) return E_FAIL;
        }
        pbDest[i] = BYTE(*info.pchNext);
        info.pchNext++;
    }

    if (mmioSetInfo(hmmioIn, &info, 0) != 0) return E_FAIL;
    *cbActualRead = n;
    return S_OK;
}

CWaveSoundRead::CWaveSoundRead() : pwfxInfo(nullptr), hmmioIn(nullptr), ckIn(), ckInRIFF() {}

CWaveSoundRead::~CWaveSoundRead() {
    Close();
    FreeFormat(pwfxInfo);
}

HRESULT CWaveSoundRead::Open(const char* strFilename) {
    FreeFormat(pwfxInfo);
    Close();  // a reader opened twice does not keep the first file open
    HRESULT hr = WaveOpenFile(strFilename, &hmmioIn, &pwfxInfo, &ckInRIFF);
    if (FAILED(hr)) return hr;
    return Reset();
}

HRESULT CWaveSoundRead::Reset() {
    HRESULT hr = WaveStartDataRead(&hmmioIn, &ckIn, &ckInRIFF);
    if (FAILED(hr)) return hr;
    // A data chunk that runs past the end of the file counts only the whole sample frames the file
    // holds from the chunk's start, so the buffer made from it is never longer than what is copied
    // into it. A block alignment of 0 counts as 1 byte: the reader tests no format field, the device
    // refuses a format that makes no sense. A file holding no whole frame is refused.
    const LONG fileEnd = mmioSeek(hmmioIn, 0, SEEK_END);
    if (fileEnd == -1 || mmioSeek(hmmioIn, LONG(ckIn.dwDataOffset), SEEK_SET) == -1) return E_FAIL;
    const uint64_t held = uint64_t(fileEnd) - ckIn.dwDataOffset;
    if (ckIn.cksize > held) {
        const DWORD frame = pwfxInfo && pwfxInfo->nBlockAlign ? pwfxInfo->nBlockAlign : 1;
        ckIn.cksize = DWORD(held - held % frame);
        if (ckIn.cksize == 0) return E_FAIL;
    }
    return S_OK;
}

HRESULT CWaveSoundRead::Read(UINT nSizeToRead, BYTE* pbData, UINT* pnSizeRead) {
    return WaveReadFile(hmmioIn, nSizeToRead, pbData, &ckIn, pnSizeRead);
}

HRESULT CWaveSoundRead::Close() {
    if (hmmioIn) {
        mmioClose(hmmioIn, 0);
        hmmioIn = nullptr;
    }
    return S_OK;
}

void LoadWAVE(IDirectSoundBuffer8*& pDSData, const char* fname, IDirectSound8* lpDSound) {
    CWaveSoundRead reader;
    // A file that cannot be read, or a format the device refuses, leaves the slot empty and is named on
    // stderr. Without a device nothing is tried and nothing is named.
    pDSData = nullptr;
    if (!lpDSound) return;
    if (FAILED(reader.Open(fname))) {
        NameUnusableFile(fname, FILE_UNREAD);
        return;
    }

    DSBUFFERDESC dsbd;
    std::memset(&dsbd, 0, sizeof(dsbd));
    dsbd.dwSize = 36;
    dsbd.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS |
                   DSBCAPS_GETCURRENTPOSITION2;
    dsbd.dwBufferBytes = reader.ckIn.cksize;
    dsbd.lpwfxFormat = reader.pwfxInfo;
    dsbd.guid3DAlgorithm = GUID_NULL;

    // From here the file was read: whatever the device refuses is named as unusable.
    IDirectSoundBuffer* first = nullptr;
    if (FAILED(lpDSound->CreateSoundBuffer(&dsbd, &first, nullptr)) || !first) {
        NameUnusableFile(fname, FILE_REFUSED);
        return;
    }
    IDirectSoundBuffer8* buffer = nullptr;
    first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
    first->Release();
    if (!buffer) {
        NameUnusableFile(fname, FILE_REFUSED);
        return;
    }
    pDSData = buffer;

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = buffer->Lock(0, reader.ckIn.cksize, &p1, &n1, &p2, &n2, 0);
    if (hr == DSERR_BUFFERLOST) {
        buffer->Restore();
        hr = buffer->Lock(0, reader.ckIn.cksize, &p1, &n1, &p2, &n2, 0);
    }
    if (FAILED(hr)) {
        // The buffer stays in the slot, as before, without the file's samples.
        NameUnusableFile(fname, FILE_REFUSED);
        return;
    }

    // The buffer is as long as the sample bytes the file holds (Reset lowered a chunk that runs past the
    // end of the file to its whole frames), so these reads fill all of it.
    UINT got = 0;
    bool read = SUCCEEDED(reader.Read(n1, static_cast<BYTE*>(p1), &got));
    if (read && n2 != 0) read = SUCCEEDED(reader.Read(n2, static_cast<BYTE*>(p2), &got));
    buffer->Unlock(p1, n1, p2, n2);
    // A file that fails while its samples are copied keeps what was copied, and is named as unread.
    if (!read) NameUnusableFile(fname, FILE_UNREAD);
}

void Make3DSoundArray(IDirectSoundBuffer8** MySound, IDirectSound8* Tmp3DS, int32_t ArrayNum) {
    IDirectSoundBuffer8* original = MySound[0];
    // An empty slot stays an empty pool.
    if (!original || !Tmp3DS || ArrayNum < 1) return;
    for (int32_t i = 0; i < ArrayNum; i++) {
        // Slot 0 receives the first duplicate; the later ones are made from it.
        IDirectSoundBuffer8* source = i == 0 ? original : MySound[0];
        IDirectSoundBuffer* dup = nullptr;
        IDirectSoundBuffer8* voice = nullptr;
        if (source && SUCCEEDED(Tmp3DS->DuplicateSoundBuffer(source, &dup)) && dup) {
            dup->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&voice));
            dup->Release();
        }
        MySound[i] = voice;
    }
    original->Release();
}

void MyPlaySound(IDirectSoundBuffer8** MySound, int32_t ArrayNum) {
    for (int32_t i = 0; i < ArrayNum; i++) {
        if (!MySound[i]) continue;
        MySound[i]->GetStatus(&SFlag);
        if (!(SFlag & DSBSTATUS_PLAYING)) {
            MySound[i]->Play(0, 0, 0);
            return;
        }
    }
}
