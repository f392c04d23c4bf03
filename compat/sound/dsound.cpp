// DirectSound 8 on one SDL audio stream: a software mixer with linear resampling and clamping.
// Buffer state is shared with the audio thread under the mixer's mutex. Without an audio output a
// clock thread advances the buffers in real time and throws the mix away.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "compat/sound/dsound.h"
#include "compat/sound/internal.h"
#include "compat/win/refcount.h"
#include "compat/seams.h"

const GUID IID_IDirectSound8 = {0x4a1c7b60, 0x2e0f, 0x4b1d, {0x9e, 0x31, 0x5c, 0x07, 0x0d, 0x42, 0x11, 0x01}};
const GUID IID_IDirectSoundBuffer = {0x4a1c7b60, 0x2e0f, 0x4b1d, {0x9e, 0x31, 0x5c, 0x07, 0x0d, 0x42, 0x11, 0x02}};
const GUID IID_IDirectSoundBuffer8 = {0x4a1c7b60, 0x2e0f, 0x4b1d, {0x9e, 0x31, 0x5c, 0x07, 0x0d, 0x42, 0x11, 0x03}};

namespace {

// Every mix runs at this rate. A buffer's frequency divided by it is how far the buffer's position
// moves per output frame, so a 22050 Hz buffer steps 0.5 frames each output frame.
constexpr int kRate = 44100;
// This bounds the stack accumulator in MixToS16 (2048 floats for stereo). Callers split larger
// requests into pieces of this size.
constexpr int kChunk = 1024;  // frames mixed at a time

// Whether buffers advance on their own (read by the audio thread): unless switched, not in test mode.
bool RealTime() {
    // A negative switch means unset, so the answer follows test mode. Setting the switch to 0 or 1
    // overrides test mode either way.
    int v = compat::Seams().soundRealTime.load();
    return v < 0 ? !compat::Seams().testMode.load() : v != 0;
}

// Accepts only plain PCM that SoundData::Frame can decode: 1 or 2 channels, 8 or 16 bits, and a
// block align equal to channels times bytes per sample (16-bit stereo gives 4). The rate must lie
// within the DirectSound frequency limits. A null format fails.
bool PcmFormatOk(const WAVEFORMATEX* f) {
    return f && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
           (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 && f->nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// Sample bytes in the format of their file; shared by a buffer and its duplicates.
struct SoundData {
    WAVEFORMATEX fmt;
    std::vector<uint8_t> bytes;
    // Trailing bytes short of a whole frame are ignored: 10 bytes of 16-bit stereo give 2 frames.
    size_t frames() const { return bytes.size() / fmt.nBlockAlign; }
    // Frame i as left/right in -1..1.
    void Frame(size_t i, float* l, float* r) const {
        // 8-bit samples are unsigned with 128 as silence, and 16-bit ones are signed
        // little-endian. Mono copies left into right. The caller keeps i below frames().
        const uint8_t* p = bytes.data() + i * fmt.nBlockAlign;
        if (fmt.wBitsPerSample == 8) {
            *l = (float(p[0]) - 128.0f) / 128.0f;
            *r = fmt.nChannels == 2 ? (float(p[1]) - 128.0f) / 128.0f : *l;
        } else {
            *l = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
            *r = fmt.nChannels == 2 ? float(int16_t(uint16_t(p[2] | (p[3] << 8)))) / 32768.0f : *l;
        }
    }
};

class SoundBuffer;

// The mixer behind one device: its buffers and its output.
class Mixer {
public:
    std::mutex mutex;
    std::vector<SoundBuffer*> buffers;  // every live secondary buffer

    Mixer();
    ~Mixer() { Shutdown(); }
    void Shutdown();
    // Started only for a mixer without output. The thread runs until Shutdown sets stop_ and joins
    // it.
    void StartClock() { clock_ = std::thread(&Mixer::ClockThread, this); }
    // This is false when the no-output switch was set, when the audio subsystem failed to start,
    // or when no device opened.
    bool hasOutput() const { return device_ != 0; }
    // Adds `frames` frames of every playing buffer to out (stereo floats) and advances them.
    // The caller holds the mutex.
    void MixLocked(float* out, int frames);
    // At most kChunk frames.
    void MixToS16(int16_t* out, int frames) {
        // The accumulator is zeroed because MixLocked adds into it. It is sized for kChunk stereo
        // frames, which is why frames must not exceed kChunk.
        float acc[kChunk * 2] = {};
        {
            std::lock_guard<std::mutex> lock(mutex);
            MixLocked(acc, frames);
        }
        for (size_t i = 0; i < size_t(frames) * 2; i++) {
            // Clamping makes loud buffers summed past 1.0 saturate rather than wrap: a sum of 1.5
            // becomes 32767.
            float v = std::clamp(acc[i] * 32768.0f, -32768.0f, 32767.0f);
            out[i] = int16_t(std::lrintf(v));
        }
    }

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int len);
    void ClockThread();

    // 0 when there is no output; hasOutput and Shutdown test it.
    SDL_AudioDeviceID device_ = 0;
    // Records that this mixer started SDL's audio subsystem, so Shutdown quits it at most once
    // even though it runs from both the device and the mixer destructor.
    bool sdlInit_ = false;
    std::thread clock_;
    // With clockCv_ and stop_, this lets Shutdown wake the clock thread early from its 5 ms wait
    // and end it.
    std::mutex clockMutex_;
    std::condition_variable clockCv_;
    bool stop_ = false;
};

// Holds the mixer of the most recently created device. It is held weakly so it dies with its
// device. SoundMixCurrent and SoundHasOutput read it under g_currentMutex.
std::mutex g_currentMutex;
std::weak_ptr<Mixer> g_current;

// One class serves as both kinds of buffer. The primary holds only a format and levels. A
// secondary owns a position and plays shared SoundData, and it stays in its mixer's list for its
// whole life.
class SoundBuffer final : public wincompat::RefCounted<IDirectSoundBuffer8> {
public:
    // Primary buffer.
    explicit SoundBuffer(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)), primary_(true) {
        // The primary reports 44100 Hz 16-bit stereo until SetFormat replaces it: block align 4
        // and 176400 bytes per second.
        primaryFmt_ = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    }
    // Secondary buffer over data (new or shared with the buffer it duplicates).
    SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SoundData> data, DWORD freq, LONG volume, LONG pan)
        : mixer_(std::move(mixer)), primary_(false), data_(std::move(data)), freq_(freq), volume_(volume), pan_(pan) {
        // Registering under the mutex keeps the audio thread from walking the list while it grows.
        // The destructor removes the entry the same way.
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        mixer_->buffers.push_back(this);
    }
    ~SoundBuffer() override {
        // The primary never joined the list, so there is nothing to remove.
        if (primary_) return;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        auto& v = mixer_->buffers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

    bool primary() const { return primary_; }
    const std::shared_ptr<SoundData>& data() const { return data_; }
    const std::shared_ptr<Mixer>& mixer() const { return mixer_; }
    DWORD freq() const { return freq_; }
    LONG volume() const { return volume_; }
    LONG pan() const { return pan_; }
    int starts() {
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        return starts_;
    }

    // The primary answers only the base interface; secondaries also answer the 8 interface.
    bool Answers(REFIID riid) const override { return riid == IID_IDirectSoundBuffer || (!primary_ && riid == IID_IDirectSoundBuffer8); }

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        DWORD pos = 0;
        if (!primary_) {
            std::lock_guard<std::mutex> lock(mixer_->mutex);
            // Play and write cursors are the same byte offset: the whole-frame part of the
            // position times the block align. So frame 10.6 of 16-bit stereo reports 40. The
            // primary reports 0.
            pos = DWORD(size_t(pos_) * data_->fmt.nBlockAlign);
        }
        if (play) *play = pos;
        if (write) *write = pos;
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX out, DWORD size, LPDWORD written) override {
        const WAVEFORMATEX& f = primary_ ? primaryFmt_ : data_->fmt;
        // The needed size is reported even without an output struct, so a caller can pass a null
        // out with a size pointer. With neither pointer the call fails.
        if (written) *written = sizeof(WAVEFORMATEX);
        if (!out) return written ? DS_OK : DSERR_INVALIDPARAM;
        if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
        *out = f;
        return DS_OK;
    }
    HRESULT GetVolume(LPLONG v) override {
        if (!v) return DSERR_INVALIDPARAM;
        *v = volume_;
        return DS_OK;
    }
    HRESULT GetPan(LPLONG p) override {
        if (!p) return DSERR_INVALIDPARAM;
        *p = pan_;
        return DS_OK;
    }
    HRESULT GetFrequency(LPDWORD f) override {
        if (!f) return DSERR_INVALIDPARAM;
        *f = primary_ ? primaryFmt_.nSamplesPerSec : freq_;
        return DS_OK;
    }
    HRESULT GetStatus(LPDWORD status) override {
        if (!status) return DSERR_INVALIDPARAM;
        *status = 0;
        if (primary_) return DS_OK;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        // Status is 0 for the primary and for a stopped buffer; looping shows only while playing.
        if (playing_) *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2, DWORD flags) override {
        if (!p1 || !n1) return DSERR_INVALIDPARAM;
        *p1 = nullptr;
        *n1 = 0;
        if (p2) *p2 = nullptr;
        if (n2) *n2 = 0;
        // Only one Lock may be open at a time. Buffers hold at least 4 bytes, so staging_ stays
        // non-empty from Lock until Unlock.
        if (primary_ || !staging_.empty()) return DSERR_INVALIDCALL;
        const DWORD size = DWORD(data_->bytes.size());
        // With this flag the given offset is replaced by the current byte position.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        // A length up to the whole size is allowed if it starts inside the buffer. Any range that
        // runs off the end wraps to the start.
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // Example: a 100-byte buffer locked at 80 for 50 bytes gives 20 bytes at offset 80 and 30
        // at the start, which needs the second pointer pair.
        DWORD first = std::min(bytes, size - offset);
        DWORD second = bytes - first;
        if (second && (!p2 || !n2)) return DSERR_INVALIDPARAM;
        // Writers fill a copy; Unlock publishes it, so the audio thread never reads half-written data.
        try {
            std::lock_guard<std::mutex> lock(mixer_->mutex);
            // The copy starts from the current bytes, so parts outside the locked range come back
            // unchanged at Unlock. Taking it under the mutex keeps a duplicate's Unlock, which
            // writes the same shared bytes, from changing them mid-copy.
            staging_ = data_->bytes;
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        *p1 = staging_.data() + offset;
        *n1 = first;
        if (second) {
            *p2 = staging_.data();
            *n2 = second;
        }
        return DS_OK;
    }
    HRESULT Play(DWORD reserved, DWORD, DWORD flags) override {
        if (reserved != 0) return DSERR_INVALIDPARAM;
        if (primary_) return DS_OK;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        // Only a move from silent to playing counts, so a second Play that just changes looping
        // leaves starts_ alone.
        if (!playing_) starts_++;
        playing_ = true;
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD pos) override {
        if (primary_) return DSERR_INVALIDCALL;
        if (pos >= data_->bytes.size() && pos != 0) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        // The byte offset is rounded down to a whole frame: byte 7 of 16-bit stereo becomes frame
        // 1.
        pos_ = double(pos / data_->fmt.nBlockAlign);
        return DS_OK;
    }
    HRESULT SetFormat(LPCWAVEFORMATEX f) override {
        if (!primary_) return DSERR_INVALIDCALL;
        if (!PcmFormatOk(f)) return DSERR_BADFORMAT;
        // The output stream stays 44100 Hz stereo 16-bit; SDL converts for the hardware.
        primaryFmt_ = *f;
        // cbSize is cleared because only the base WAVEFORMATEX is stored, with no extra bytes
        // after it.
        primaryFmt_.cbSize = 0;
        return DS_OK;
    }
    HRESULT SetVolume(LONG v) override {
        if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        volume_ = v;  // the primary buffer's level is kept but never applied to the system mixer
        return DS_OK;
    }
    HRESULT SetPan(LONG p) override {
        if (p < DSBPAN_LEFT || p > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        pan_ = p;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD f) override {
        if (primary_) return DSERR_INVALIDCALL;
        // DSBFREQUENCY_ORIGINAL restores the data's own rate before the range check.
        if (f == DSBFREQUENCY_ORIGINAL) f = data_->fmt.nSamplesPerSec;
        if (f < DSBFREQUENCY_MIN || f > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        freq_ = f;
        return DS_OK;
    }
    HRESULT Stop() override {
        if (primary_) return DS_OK;
        std::lock_guard<std::mutex> lock(mixer_->mutex);
        playing_ = false;
        return DS_OK;
    }
    HRESULT Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2) override {
        if (primary_ || staging_.empty()) return DSERR_INVALIDCALL;
        // Each returned pointer must lie in the staging copy with its whole length inside, as the
        // pointers from Lock do.
        auto inside = [&](LPVOID p, DWORD n) {
            uint8_t* b = static_cast<uint8_t*>(p);
            return b >= staging_.data() && size_t(b - staging_.data()) + n <= staging_.size();
        };
        // A null pointer skips its region.
        if ((p1 && !inside(p1, n1)) || (p2 && !inside(p2, n2))) return DSERR_INVALIDPARAM;
        {
            std::lock_guard<std::mutex> lock(mixer_->mutex);
            auto copy = [&](LPVOID p, DWORD n) {
                if (!p || !n) return;
                size_t off = size_t(static_cast<uint8_t*>(p) - staging_.data());
                // Only the regions handed back are written into the shared data, at the same
                // offsets. Every buffer sharing the data hears the change from its next mix.
                std::memcpy(data_->bytes.data() + off, staging_.data() + off, n);
            };
            copy(p1, n1);
            copy(p2, n2);
        }
        // Swapping with an empty vector frees the copy and reopens the buffer for the next Lock.
        std::vector<uint8_t>().swap(staging_);
        return DS_OK;
    }
    HRESULT Restore() override { return DS_OK; }

    // Adds this buffer's next frames to out; under the mixer's mutex.
    void MixLocked(float* out, int frames) {
        // Reached from the SDL callback, the clock thread and SoundMixCurrent, each holding the
        // mixer's mutex.
        if (!playing_) return;
        const SoundData& d = *data_;
        const size_t n = d.frames();
        if (n == 0) {
            playing_ = false;
            pos_ = 0;
            return;
        }
        // Volume and pan are in hundredths of a decibel, so gain is 10^(v/2000) and -600 gives
        // about 0.5. Pan only lowers the far side: pan 1000 leaves right at full gain and scales
        // left by about 0.32.
        const float gain = std::pow(10.0f, float(volume_) / 2000.0f);
        const float gl = gain * (pan_ > 0 ? std::pow(10.0f, float(-pan_) / 2000.0f) : 1.0f);
        const float gr = gain * (pan_ < 0 ? std::pow(10.0f, float(pan_) / 2000.0f) : 1.0f);
        const double step = double(freq_) / kRate;
        for (int i = 0; i < frames; i++) {
            size_t k = size_t(pos_);
            float t = float(pos_ - double(k));
            // Linear interpolation between frame k and the next. Past the last frame, a loop
            // blends toward frame 0 and a one-shot holds its last frame. At position 3.25 the
            // output is 75% of frame 3 and 25% of frame 4.
            float l0, r0, l1, r1;
            d.Frame(k, &l0, &r0);
            if (k + 1 < n) d.Frame(k + 1, &l1, &r1);
            else if (looping_) d.Frame(0, &l1, &r1);
            else l1 = l0, r1 = r0;
            out[2 * i] += gl * (l0 + (l1 - l0) * t);
            out[2 * i + 1] += gr * (r0 + (r1 - r0) * t);
            pos_ += step;
            if (pos_ >= double(n)) {
                if (looping_) {
                    // fmod keeps the fraction when a loop wraps: a 10-frame buffer at position
                    // 10.5 resumes at 0.5.
                    pos_ = std::fmod(pos_, double(n));
                } else {
                    // The end of a one-shot stops it and rewinds it for the next Play.
                    playing_ = false;
                    pos_ = 0;
                    return;
                }
            }
        }
    }

private:
    std::shared_ptr<Mixer> mixer_;
    const bool primary_;
    WAVEFORMATEX primaryFmt_{};
    std::shared_ptr<SoundData> data_;
    std::vector<uint8_t> staging_;  // what a Lock handed out, until Unlock
    // Shared with the audio thread (under the mixer's mutex).
    DWORD freq_ = kRate;
    LONG volume_ = 0;
    LONG pan_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    int starts_ = 0;  // Play calls that found the buffer silent
    double pos_ = 0;  // in frames
};

Mixer::Mixer() {
    // With the no-output switch set, SDL is not touched, and DirectSoundCreate8 starts the clock
    // thread instead.
    if (compat::Seams().soundNoOutput.load()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    sdlInit_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 512 frames per callback is about 11.6 ms at 44100 Hz.
    want.samples = 512;
    want.callback = &Mixer::Callback;
    want.userdata = this;
    // SDL converts to whatever the hardware takes, so the mix always runs at 44100 Hz stereo 16-bit.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Unpausing starts the callbacks.
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void Mixer::Shutdown() {
    // Each step clears its own flag, so the second Shutdown call from the Mixer destructor does
    // nothing.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (sdlInit_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlInit_ = false;
    }
    if (clock_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(clockMutex_);
            // stop_ is set under clockMutex_ so the thread cannot miss it between its check and
            // its wait.
            stop_ = true;
        }
        clockCv_.notify_all();
        clock_.join();
    }
}

void Mixer::MixLocked(float* out, int frames) {
    // Buffers are visited in creation order, each adding into the same accumulator.
    for (SoundBuffer* b : buffers) b->MixLocked(out, frames);
}

void SDLCALL Mixer::Callback(void* user, Uint8* stream, int len) {
    Mixer* m = static_cast<Mixer*>(user);
    // A stereo 16-bit frame is four bytes.
    int frames = len / 4;
    // When buffers do not advance on their own, the output is silence and no buffer moves;
    // SoundMixCurrent then moves them by hand.
    if (!RealTime()) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    // The mix is split into kChunk pieces because MixToS16's accumulator holds no more. Each piece
    // takes and releases the mutex.
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        m->MixToS16(out, n);
        out += 2 * n;
        frames -= n;
    }
}

// Without an audio output: advance the buffers at the output rate and discard the mix.
void Mixer::ClockThread() {
    using Clock = std::chrono::steady_clock;
    std::vector<float> scratch(size_t(kChunk) * 2);
    auto start = Clock::now();
    // Frames due are counted from the start time, not per wake, so a late wake catches up in full:
    // 20 ms after start, 882 frames are due.
    int64_t done = 0;
    std::unique_lock<std::mutex> lock(clockMutex_);
    while (!stop_) {
        // clockMutex_ is released only during this wait, which ends after 5 ms or when Shutdown
        // signals.
        clockCv_.wait_for(lock, std::chrono::milliseconds(5));
        if (stop_) break;
        auto now = Clock::now();
        if (!RealTime()) {
            // Resetting the start while buffers stand still keeps a switch back on from releasing
            // a burst for the paused time.
            start = now;
            done = 0;
            continue;
        }
        int64_t due = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count() * kRate / 1000000;
        while (done < due) {
            int n = int(std::min<int64_t>(due - done, kChunk));
            // The scratch is cleared each pass because MixLocked only adds; the mix is then
            // dropped.
            std::fill(scratch.begin(), scratch.end(), 0.0f);
            {
                std::lock_guard<std::mutex> mix(mutex);
                MixLocked(scratch.data(), n);
            }
            done += n;
        }
    }
}

// The device and its buffers own the mixer jointly, so buffers released after the device still
// find their mixer's mutex and list. Destroying the device shuts the output down even while
// buffers live on.
class SoundDevice final : public wincompat::RefCounted<IDirectSound8> {
public:
    SoundDevice() : mixer_(std::make_shared<Mixer>()) {}
    ~SoundDevice() override { mixer_->Shutdown(); }
    const std::shared_ptr<Mixer>& mixer() const { return mixer_; }

    bool Answers(REFIID riid) const override { return riid == IID_IDirectSound8; }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // 36 is the record's size with 4-byte pointers, as the game writes it.
        if (!desc || outer || (desc->dwSize != 36 && desc->dwSize != sizeof(DSBUFFERDESC))) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // The primary takes no size and no format; its format comes from SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            *out = new SoundBuffer(mixer_);
            return DS_OK;
        }
        if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        if (!PcmFormatOk(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        std::shared_ptr<SoundData> data;
        try {
            data = std::make_shared<SoundData>();
            data->fmt = *desc->lpwfxFormat;
            // cbSize is cleared since no extra format bytes are kept.
            data->fmt.cbSize = 0;
            // Filled with silence until the owner writes the samples.
            data->bytes.assign(desc->dwBufferBytes, data->fmt.wBitsPerSample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        *out = new SoundBuffer(mixer_, data, data->fmt.nSamplesPerSec, 0, 0);
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* out) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        // Only buffers made here can be duplicated; foreign objects and the primary are refused.
        SoundBuffer* src = dynamic_cast<SoundBuffer*>(original);
        if (!src || src->primary()) return DSERR_INVALIDCALL;
        LONG volume, pan;
        DWORD freq;
        {
            // The levels are read under the mixer's mutex because the setters write them under it.
            std::lock_guard<std::mutex> lock(src->mixer()->mutex);
            volume = src->volume();
            pan = src->pan();
            freq = src->freq();
        }
        *out = new SoundBuffer(src->mixer(), src->data(), freq, volume, pan);
        return DS_OK;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        // Any level from normal to write-primary is accepted and has no effect.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        return DS_OK;
    }

private:
    std::shared_ptr<Mixer> mixer_;
};

}  // namespace

HRESULT DirectSoundCreate8(LPCGUID, LPDIRECTSOUND8* ppDS8, LPUNKNOWN pUnkOuter) {
    if (!ppDS8) return DSERR_INVALIDPARAM;
    *ppDS8 = nullptr;
    if (pUnkOuter) return DSERR_INVALIDPARAM;
    SoundDevice* dev;
    try {
        dev = new SoundDevice();
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    // Without an output the buffers still advance in real time.
    if (!dev->mixer()->hasOutput()) dev->mixer()->StartClock();
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        // The newest device becomes the one the harness mixes and queries. An older device keeps
        // its own mixer and output.
        g_current = dev->mixer();
    }
    *ppDS8 = dev;
    return DS_OK;
}

void SoundMixCurrent(int16_t* out, int frames) {
    std::shared_ptr<Mixer> m;
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        // The shared_ptr is held through the mix, so releasing the device meanwhile does not free
        // the mixer mid-call.
        m = g_current.lock();
    }
    if (!m) {
        // Silence is four bytes per frame.
        std::memset(out, 0, size_t(frames) * 4);
        return;
    }
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        m->MixToS16(out, n);
        out += 2 * n;
        frames -= n;
    }
}

int SoundPlayStarts(IDirectSoundBuffer* buffer) {
    SoundBuffer* b = dynamic_cast<SoundBuffer*>(buffer);
    // A foreign or primary buffer reports 0.
    return b && !b->primary() ? b->starts() : 0;
}


bool SoundHasOutput() {
    std::lock_guard<std::mutex> lock(g_currentMutex);
    auto m = g_current.lock();
    // This is false when no device is alive or the newest one has no output.
    return m && m->hasOutput();
}
