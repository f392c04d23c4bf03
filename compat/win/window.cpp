// Window, message queue, keyboard state, message boxes, clock and paths on SDL2.
#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compat/input/internal.h"
#include "compat/seams.h"
#include "compat/win/internal.h"
#include "compat/win/win32.h"

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct HWND__ {
    SDL_Window* window = nullptr;
    WNDPROC proc = nullptr;
};

namespace {

struct WindowLayer {
    std::string className;
    WNDPROC classProc = nullptr;
    std::unique_ptr<HWND__> window;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    bool presentedSinceIdle = true;
    int cursorCount = 0;
    std::vector<CapturedMessageBox> boxes;  // in test mode, instead of showing them
};

WindowLayer& Layer() {
    static WindowLayer layer;
    return layer;
}

using compat::Seams;

int DummyDesktop;
int DummyModule;

// Turns one SDL event into a window message; false when the event carries none.
bool TranslateEvent(const SDL_Event& ev, MSG* msg) {
    HWND hwnd = Layer().window.get();
    std::memset(msg, 0, sizeof(MSG));
    msg->hwnd = hwnd;
    msg->time = timeGetTime();
    switch (ev.type) {
    case SDL_QUIT:
        msg->message = WM_CLOSE;
        return true;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            msg->message = WM_CLOSE;
            return true;
        }
        return false;
    case SDL_KEYDOWN:
        msg->message = WM_KEYDOWN;
        msg->wParam = (WPARAM)ev.key.keysym.sym;
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- window class and window

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName) return 0;
    Layer().className = wc->lpszClassName;
    Layer().classProc = wc->lpfnWndProc;
    return 1;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className || Layer().className != className) return FALSE;
    Layer().className.clear();
    Layer().classProc = nullptr;
    return TRUE;
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds keep the GL and EGL drivers loaded for the whole run, so that a leak report from
// inside them names the driver (and is suppressed) instead of an unloaded, unknown module.
static void PinGraphicsDrivers() {
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    const char* libs[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgallium_dri.so",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* lib : libs) dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}
#endif

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int, int, int width, int height, HWND,
                     HMENU, HINSTANCE, LPVOID) {
    WindowLayer& layer = Layer();
    if (!className || layer.className != className) return nullptr;
#if defined(__SANITIZE_ADDRESS__)
    PinGraphicsDrivers();
#endif
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return nullptr;
        }
    }
    SDL_Window* window = SDL_CreateWindow(windowName ? windowName : "", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return nullptr;
    }
    if (layer.window && layer.window->window) SDL_DestroyWindow(layer.window->window);
    layer.window = std::make_unique<HWND__>();
    layer.window->window = window;
    layer.window->proc = layer.classProc;
    return layer.window.get();
}

BOOL DestroyWindow(HWND hWnd) {
    WindowLayer& layer = Layer();
    if (!hWnd || hWnd != layer.window.get()) return FALSE;
    if (hWnd->proc) hWnd->proc(hWnd, WM_DESTROY, 0, 0);
    if (hWnd->window) SDL_DestroyWindow(hWnd->window);
    layer.window.reset();
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int cmdShow) {
    if (!hWnd || !hWnd->window) return FALSE;
    if (cmdShow == SW_HIDE) {
        SDL_HideWindow(hWnd->window);
    } else {
        SDL_SetWindowFullscreen(hWnd->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowWindow(hWnd->window);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) { return hWnd ? TRUE : FALSE; }

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(&DummyDesktop); }

HMODULE GetModuleHandleA(LPCSTR) { return reinterpret_cast<HMODULE>(&DummyModule); }

SDL_Window* CompatGetSDLWindow(HWND hWnd) {
    if (!hWnd || hWnd != Layer().window.get()) return nullptr;
    return hWnd->window;
}

// ---------------------------------------------------------------- messages

void CompatNotePresented() { Layer().presentedSinceIdle = true; }

BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT removeMsg) {
    WindowLayer& layer = Layer();
    // A posted quit comes before anything else.
    if (layer.quitPosted) {
        std::memset(msg, 0, sizeof(MSG));
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)layer.quitCode;
        if (removeMsg & PM_REMOVE) layer.quitPosted = false;
        return TRUE;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_JOYDEVICEADDED) PadJoysticksAdded();  // a pad that has gone may be back
            MSG m;
            if (TranslateEvent(ev, &m)) layer.queue.push_back(m);
        }
    }
    if (!layer.queue.empty()) {
        *msg = layer.queue.front();
        if (removeMsg & PM_REMOVE) layer.queue.pop_front();
        return TRUE;
    }
    // Idle: when the last idle turn presented nothing, rest a moment so a waiting scene does not spin a core.
    if (!layer.presentedSinceIdle && !Seams().testMode) std::this_thread::sleep_for(std::chrono::microseconds(500));
    layer.presentedSinceIdle = false;
    if (Seams().idleHook) Seams().idleHook();
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    HWND hwnd = msg->hwnd ? msg->hwnd : Layer().window.get();
    WNDPROC proc = hwnd ? hwnd->proc : Layer().classProc;
    if (!proc) proc = Layer().classProc;
    if (!proc) return 0;
    return proc(hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

void PostQuitMessage(int exitCode) {
    Layer().quitPosted = true;
    Layer().quitCode = exitCode;
}

// ---------------------------------------------------------------- keyboard and cursor

// The SDL keys that make up one virtual key (at most two: either Ctrl, either Enter).
int VirtualKeyToScancodes(int vKey, int out[2]) {
    int n = 0;
    auto fromKey = [&](SDL_Keycode k) {
        SDL_Scancode sc = SDL_GetScancodeFromKey(k);
        if (sc != SDL_SCANCODE_UNKNOWN && n < 2) out[n++] = sc;
    };
    if (vKey >= 'A' && vKey <= 'Z') {
        // Letters follow the current layout, as virtual keys do.
        fromKey((SDL_Keycode)(SDLK_a + (vKey - 'A')));
        if (n == 0) out[n++] = SDL_SCANCODE_A + (vKey - 'A');
        return n;
    }
    if (vKey >= '0' && vKey <= '9') {
        out[n++] = vKey == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (vKey - '1');
        return n;
    }
    switch (vKey) {
    case VK_BACK: out[n++] = SDL_SCANCODE_BACKSPACE; break;
    case VK_TAB: out[n++] = SDL_SCANCODE_TAB; break;
    case VK_RETURN: out[n++] = SDL_SCANCODE_RETURN; out[n++] = SDL_SCANCODE_KP_ENTER; break;
    case VK_SHIFT: out[n++] = SDL_SCANCODE_LSHIFT; out[n++] = SDL_SCANCODE_RSHIFT; break;
    case VK_CONTROL: out[n++] = SDL_SCANCODE_LCTRL; out[n++] = SDL_SCANCODE_RCTRL; break;
    case VK_MENU: out[n++] = SDL_SCANCODE_LALT; out[n++] = SDL_SCANCODE_RALT; break;
    case VK_ESCAPE: out[n++] = SDL_SCANCODE_ESCAPE; break;
    case VK_SPACE: out[n++] = SDL_SCANCODE_SPACE; break;
    case VK_LEFT: out[n++] = SDL_SCANCODE_LEFT; break;
    case VK_UP: out[n++] = SDL_SCANCODE_UP; break;
    case VK_RIGHT: out[n++] = SDL_SCANCODE_RIGHT; break;
    case VK_DOWN: out[n++] = SDL_SCANCODE_DOWN; break;
    default: break;
    }
    return n;
}

SHORT GetAsyncKeyState(int vKey) {
    if (vKey < 0 || vKey > 255) return 0;
    const signed char injected = Seams().injectedKeys[size_t(vKey)];
    if (injected >= 0) return injected ? (SHORT)0x8000 : 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    int numKeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numKeys);
    int codes[2];
    int n = VirtualKeyToScancodes(vKey, codes);
    for (int i = 0; i < n; ++i) {
        if (codes[i] < numKeys && state[codes[i]]) return (SHORT)0x8000;
    }
    return 0;
}

int ShowCursor(BOOL show) {
    WindowLayer& layer = Layer();
    layer.cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(layer.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return layer.cursorCount;
}

// ---------------------------------------------------------------- message boxes and strings

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    std::string t = text ? text : "";
    std::string c = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
    if (Seams().testMode) {
        Layer().boxes.push_back({t, c, type});
        return IDOK;
    }
    Uint32 flags = (type & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_Window* parent = Layer().window ? Layer().window->window : nullptr;
    if (parent) SDL_SetWindowFullscreen(parent, 0);  // a box behind a full-screen window would be unreachable
    SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), nullptr);
    if (parent && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN))
        SDL_SetWindowFullscreen(parent, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return IDOK;
}

int lstrlenA(LPCSTR s) { return s ? (int)std::strlen(s) : 0; }

// ---------------------------------------------------------------- clock

DWORD timeGetTime() {
    if (Seams().clockInjected) return Seams().clock;
    // Milliseconds since the system started (suspended time included, as the system's uptime counts
    // it); the 32-bit result wraps about every 49.7 days.
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms = (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
    return (DWORD)ms;
}

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

// ---------------------------------------------------------------- paths

namespace {
bool PathExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Kinds as stat sees them: a link counts as what it points to.
bool IsKind(const std::string& p, mode_t kind) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// Finds the relative or absolute path p below base ("" for the working directory, else a folder
// ending in '/'): the exact name, or else each component matched without regard to case. Returns
// base + the name found, or "" when some component is missing.
std::string FindBelow(const std::string& base, const std::string& p) {
    if (PathExists(base + p)) return base + p;
    std::string resolved = base;
    size_t pos = 0;
    if (p[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string comp = p.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty() || comp == ".") continue;
        std::string candidate = resolved + comp;
        if (!PathExists(candidate)) {
            DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str());
            if (!dir) return std::string();
            bool found = false;
            while (dirent* de = readdir(dir)) {
                if (strcasecmp(de->d_name, comp.c_str()) == 0) {
                    candidate = resolved + de->d_name;
                    found = true;
                    break;
                }
            }
            closedir(dir);
            if (!found) return std::string();
        }
        resolved = candidate;
        if (pos <= p.size()) resolved += "/";
    }
    return resolved;
}

// Below the folder `dir` ("" for the working directory, else ending in '/'), the regular file that
// comps[i..] name, each component its exact name or else any name equal to it without regard to case.
// Every folder that matches is tried in turn, the exact name first, so a folder or a pipe whose name
// matches never hides a regular file that matches as well. Returns "" when none does.
std::string FindRegularIn(const std::string& dir, const std::vector<std::string>& comps, size_t i) {
    const std::string& comp = comps[i];
    const bool last = i + 1 == comps.size();
    auto tryName = [&](const std::string& name) {
        const std::string path = dir + name;
        if (last) return IsKind(path, S_IFREG) ? path : std::string();
        return IsKind(path, S_IFDIR) ? FindRegularIn(path + "/", comps, i + 1) : std::string();
    };
    std::string found = tryName(comp);
    if (!found.empty()) return found;
    std::vector<std::string> others;
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* de = readdir(d))
            if (strcasecmp(de->d_name, comp.c_str()) == 0 && comp != de->d_name) others.push_back(de->d_name);
        closedir(d);
    }
    for (const std::string& name : others) {
        found = tryName(name);
        if (!found.empty()) return found;
    }
    return std::string();
}

// FindBelow, but only a regular file (or a link to one) counts as found.
std::string FindRegularBelow(const std::string& base, const std::string& p) {
    if (IsKind(base + p, S_IFREG)) return base + p;
    // A path that ends in a folder's name ("a/", "a/.", "a/..") names no regular file.
    const std::string tail = p.substr(p.rfind('/') + 1);
    if (tail.empty() || tail == "." || tail == "..") return std::string();
    std::vector<std::string> comps;
    for (size_t pos = p[0] == '/' ? 1 : 0; pos <= p.size();) {
        size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string comp = p.substr(pos, next - pos);
        pos = next + 1;
        if (!comp.empty() && comp != ".") comps.push_back(comp);
    }
    return FindRegularIn(p[0] == '/' ? "/" : base, comps, 0);
}
}  // namespace

const std::string& ProgramFolder() {
    if (Seams().programFolderSet) return Seams().programFolder;
    // Asked once: the program does not move while it runs.
    static const std::string folder = [] {
        std::string f;
        if (char* base = SDL_GetBasePath()) {
            f = base;
            SDL_free(base);
        }
        if (!f.empty() && f.back() != '/') f += '/';
        return f;
    }();
    return folder;
}

std::string ResolveGamePath(const char* gamePath) {
    if (!gamePath) return std::string();
    std::string p = gamePath;
    for (char& ch : p)
        if (ch == '\\') ch = '/';
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p.empty()) return p;
    // Started from another folder, the data beside the program is found all the same.
    const bool besideProgram = p[0] != '/' && !ProgramFolder().empty();
    // Only a regular file is taken: a folder or a pipe under the name does not hide the file beside
    // the program.
    std::string found = FindRegularBelow("", p);
    if (found.empty() && besideProgram) found = FindRegularBelow(ProgramFolder(), p);
    if (!found.empty()) return found;
    // No regular file anywhere: whatever is there under the name, for the opener to refuse.
    found = FindBelow("", p);
    if (found.empty() && besideProgram) found = FindBelow(ProgramFolder(), p);
    return found.empty() ? p : found;
}

// ---------------------------------------------------------------- links for the headless harness

void CompatPostWindowClose() {
    MSG m;
    std::memset(&m, 0, sizeof(m));
    m.hwnd = Layer().window.get();
    m.message = WM_CLOSE;
    Layer().queue.push_back(m);
}

std::vector<CapturedMessageBox>& CompatMessageBoxes() { return Layer().boxes; }

void CompatResetWindowLayer() {
    WindowLayer& layer = Layer();
    layer.quitPosted = false;
    layer.queue.clear();
    if (layer.window && layer.window->window) SDL_DestroyWindow(layer.window->window);
    layer.window.reset();
    layer.className.clear();
    layer.classProc = nullptr;
}
