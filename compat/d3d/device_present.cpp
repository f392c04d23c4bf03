// The device's GL context and back buffer: the framebuffer object, Present with scaling and pacing, read-back.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/d3d/device.h"
#include "compat/seams.h"
#include "compat/win/internal.h"

namespace d3dcompat {

// The table of GL entry points loaded by Device::Init through GLFuncs::Load and called from each
// of the device's files.
GLFuncs gl;

bool GLFuncs::Load() {
// Each field gets SDL_GL_GetProcAddress's result cast to its own pointer type, null when the name
// is unknown.
#define LOAD(field, name) field = reinterpret_cast<decltype(field)>(SDL_GL_GetProcAddress(name))
    LOAD(GenFramebuffers, "glGenFramebuffers");
    LOAD(DeleteFramebuffers, "glDeleteFramebuffers");
    LOAD(BindFramebuffer, "glBindFramebuffer");
    LOAD(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    LOAD(CheckFramebufferStatus, "glCheckFramebufferStatus");
    LOAD(GenRenderbuffers, "glGenRenderbuffers");
    LOAD(DeleteRenderbuffers, "glDeleteRenderbuffers");
    LOAD(BindRenderbuffer, "glBindRenderbuffer");
    LOAD(RenderbufferStorage, "glRenderbufferStorage");
    LOAD(BlitFramebuffer, "glBlitFramebuffer");
    LOAD(ActiveTexture, "glActiveTexture");
    LOAD(BlendEquation, "glBlendEquation");
    LOAD(PointParameterf, "glPointParameterf");
    LOAD(PointParameterfv, "glPointParameterfv");
#undef LOAD
    // True only if all 14 entry points were found; Init fails otherwise.
    return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && FramebufferRenderbuffer &&
           CheckFramebufferStatus && GenRenderbuffers && DeleteRenderbuffers && BindRenderbuffer &&
           RenderbufferStorage && BlitFramebuffer && ActiveTexture && BlendEquation && PointParameterf &&
           PointParameterfv;
}

// ---------------------------------------------------------------- the context and its back buffer

// Every resource holds a reference to the device, so none is alive here.
Device::~Device() {
    // GL objects can be deleted only with the context current; the context itself is deleted
    // whether or not the window still exists.
    if (MakeCurrent()) {
        if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
        if (colorRb_) gl.DeleteRenderbuffers(1, &colorRb_);
        if (depthRb_) gl.DeleteRenderbuffers(1, &depthRb_);
        SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(context_);
    // Clears the global so the test hooks never reach a destroyed device.
    if (g_currentDevice == this) g_currentDevice = nullptr;
    d3d_->Release();
}

bool Device::Init() {
    if (!MakeCurrent()) return false;
    if (!gl.Load()) {
        std::fprintf(stderr, "OpenGL: framebuffer objects are not available\n");
        return false;
    }
    // With either extension GL reads D3DCOLOR's B, G, R, A bytes as given; without it Draw
    // swizzles every coloured draw.
    bgraColors_ = SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") ||
                  SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra");
    // Test mode turns off vsync so frames are not held back by the display.
    SDL_GL_SetSwapInterval(compat::Seams().testMode ? 0 : 1);

    // Colour and depth renderbuffers form the back buffer. fbo_ stays bound as GL_FRAMEBUFFER from
    // here on, so every draw and Clear lands in it; Present rebinds it after its blit.
    gl.GenRenderbuffers(1, &colorRb_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kBackBufferWidth, kBackBufferHeight);
    gl.GenRenderbuffers(1, &depthRb_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kBackBufferWidth, kBackBufferHeight);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "OpenGL: the 1024 x 768 framebuffer cannot be made\n");
        return false;
    }
    // Fixed GL settings: D3D's texture origin, points and the light model.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // Every draw supplies positions, so the vertex array stays enabled; Draw switches the other
    // arrays per draw.
    glEnableClientState(GL_VERTEX_ARRAY);
    // Scissoring stays on so ApplyViewport's scissor keeps draws and clears inside the viewport;
    // Present turns it off only around its own clear and blit.
    glEnable(GL_SCISSOR_TEST);
    // The whole back buffer starts black with depth 1.
    glScissor(0, 0, kBackBufferWidth, kBackBufferHeight);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Pacing measures the first frame from the end of Init.
    lastPresent_ = SDL_GetPerformanceCounter();
    // A GL error raised anywhere in the setup fails Init.
    return glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------- present

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
    // A vanished window is reported as a lost device.
    if (!MakeCurrent()) return D3DERR_DEVICELOST;
    // Scale the back buffer to the window, keeping 4:3 with black bars.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        // Widest 4:3 area that fits. For 1920x1080, dh = 1440 is too tall, so dh = 1080, dw =
        // 1440, dx = 240, dy = 0; for 800x900, dw = 800, dh = 600, dx = 0, dy = 150.
        int dw = w, dh = w * 3 / 4;
        if (dh > h) {
            dh = h;
            dw = h * 4 / 3;
        }
        int dx = (w - dw) / 2, dy = (h - dh) / 2;
        // Binding GL_FRAMEBUFFER to 0 sets both read and draw targets to the window. Scissor and
        // colour mask are reset because draw state may have narrowed them, which would leave stale
        // pixels in the bars.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Only the read target changes, so the blit copies fbo_ onto the window with linear
        // filtering.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        gl.BlitFramebuffer(0, 0, kBackBufferWidth, kBackBufferHeight, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                           GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        // Restores fbo_ as read and draw target and re-enables scissoring so later draws go to the
        // back buffer again.
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glEnable(GL_SCISSOR_TEST);
    }
    // As on a 60 Hz display: never sooner than 1/60 s after the previous present.
    if (!compat::Seams().testMode) {
        Uint64 freq = SDL_GetPerformanceFrequency();
        Uint64 due = lastPresent_ + freq / 60;
        for (Uint64 now = SDL_GetPerformanceCounter(); now < due; now = SDL_GetPerformanceCounter()) {
            // The wait sleeps to within about a millisecond of the deadline and spins the rest.
            // With freq = 10,000,000 and 120,000 ticks left, ms = 12, so it sleeps 11 ms and then
            // loops until due.
            Uint64 ms = (due - now) * 1000 / freq;
            if (ms > 1) SDL_Delay((Uint32)(ms - 1));
        }
    }
    // Taken after the wait, so the next frame's deadline counts from this present.
    lastPresent_ = SDL_GetPerformanceCounter();
    CompatNotePresented();
    return D3D_OK;
}

bool Device::ReadBack(std::vector<uint32_t>& pixels) {
    if (!MakeCurrent()) return false;
    // glReadPixels writes with a 4-byte pack alignment, and each pixel is 4 bytes, so rows pack
    // with no padding.
    std::vector<uint32_t> rows((size_t)kBackBufferWidth * kBackBufferHeight);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // On a little-endian host each GL_BGRA byte quad reads as a 0xAARRGGBB value.
    glReadPixels(0, 0, kBackBufferWidth, kBackBufferHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    pixels.resize(rows.size());
    // GL's first row is the bottom one.
    for (int y = 0; y < kBackBufferHeight; y++)
        std::memcpy(&pixels[(size_t)y * kBackBufferWidth], &rows[(size_t)(kBackBufferHeight - 1 - y) * kBackBufferWidth],
                    kBackBufferWidth * sizeof(uint32_t));
    return true;
}

bool MakeDeviceCurrent(Device* device) { return device->MakeCurrent(); }

// False when no device exists, so test hooks can call it at any time.
bool ReadBackBuffer(std::vector<uint32_t>& pixels) {
    if (!g_currentDevice) return false;
    return g_currentDevice->ReadBack(pixels);
}

}  // namespace d3dcompat
