// Wave files and sound voices.
// A sound is a RIFF/WAVE file read whole into one secondary buffer; an effect that may overlap itself
// becomes a pool of voices sharing that data. A slot whose file could not be read stays null, and
// every function here skips a null voice.
#pragma once

#include "compat/sound/dsound.h"
#include "compat/win/mmsystem.h"
#include "compat/win/win32.h"

// Status word of the voice MyPlaySound looked at last.
extern DWORD SFlag;

// With the file at its start: reads the RIFF header into *pckInRIFF and the format into a new block
// in *ppwfxInfo (null on failure).
HRESULT ReadMMIO(HMMIO hmmioIn, MMCKINFO* pckInRIFF, WAVEFORMATEX** ppwfxInfo);
HRESULT WaveOpenFile(const char* strFileName, HMMIO* phmmioIn, WAVEFORMATEX** ppwfxInfo, MMCKINFO* pckInRIFF);
// Positions the file at the sample bytes of the "data" chunk and fills *pckIn.
HRESULT WaveStartDataRead(HMMIO* phmmioIn, MMCKINFO* pckIn, MMCKINFO* pckInRIFF);
// Copies up to cbRead sample bytes; *cbActualRead is the count copied (0 on failure).
HRESULT WaveReadFile(HMMIO hmmioIn, UINT cbRead, BYTE* pbDest, MMCKINFO* pckIn, UINT* cbActualRead);

// One reader of one open wave file.
class CWaveSoundRead {
public:
    WAVEFORMATEX* pwfxInfo;  // owned; null until a file is opened
    HMMIO hmmioIn;
    MMCKINFO ckIn;           // the "data" chunk; cksize counts the sample bytes not yet read (right after
                             // Open or Reset the whole chunk, or of a chunk that runs past the end of
                             // the file the whole sample frames the file holds)
    MMCKINFO ckInRIFF;

    CWaveSoundRead();
    ~CWaveSoundRead();
    CWaveSoundRead(const CWaveSoundRead&) = delete;
    CWaveSoundRead& operator=(const CWaveSoundRead&) = delete;

    HRESULT Open(const char* strFilename);
    // Positions the file at the sample bytes; refuses a chunk that runs past the end of the file
    // holding no whole sample frame.
    HRESULT Reset();
    HRESULT Read(UINT nSizeToRead, BYTE* pbData, UINT* pnSizeRead);
    HRESULT Close();
};

// Reads the wave file fname into a new buffer in pDSData (left null when the file cannot be read or the
// device refuses its format, and then named on stderr; left null without a device, with no line).
void LoadWAVE(IDirectSoundBuffer8*& pDSData, const char* fname, IDirectSound8* lpDSound);
// Turns the buffer in MySound[0] into ArrayNum voices sharing its data.
void Make3DSoundArray(IDirectSoundBuffer8** MySound, IDirectSound8* Tmp3DS, int32_t ArrayNum);
// Plays the lowest-numbered silent voice of the pool once; drops the effect when all are playing.
void MyPlaySound(IDirectSoundBuffer8** MySound, int32_t ArrayNum);
