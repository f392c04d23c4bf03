// Data paths that name no regular file: a named pipe (with or without a writer) or a folder where a
// sound, a picture, a mesh, a blueprint or a skinned model should be is refused at once by its loader,
// exactly as a missing file is; no load waits and no descriptor is left open.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "compat/testing/testing.h"
#include "match/match.h"
#include "platform/mesh.h"
#include "platform/model.h"
#include "platform/sound.h"
#include "tools/playscript/holder_scope.h"

namespace {

const char kSound[] = "Data/Sound/s.wav";
const char kPicture[] = "Data/Texture/p.bmp";
const char kMesh[] = "Data/Xfile/m.x";
const char kBlueprint[] = "Data/Object/b.txt";
const char kModel[] = "Data/Xfile/c.x";

std::string GamePath(const std::string& relative) {
    std::string p = ".\\" + relative;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Should a loader wait on a pipe after all, this ends the wait once a generous time has passed: it
// closes the writers the test holds, so a waiting read sees the pipe's end, and keeps opening each pipe
// for writing, so a waiting open returns. The test then fails instead of hanging. The writers are its
// own from the start and closed at the end.
class PipeWatchdog {
public:
    PipeWatchdog(std::vector<std::string> pipes, std::vector<int> writers)
        : pipes_(std::move(pipes)), writers_(std::move(writers)), thread_([this] { Run(); }) {}
    ~PipeWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
        for (int fd : writers_) close(fd);
    }
    bool Fired() const { return fired_; }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
        fired_ = true;
        for (int fd : writers_) close(fd);
        writers_.clear();
        while (!done_) {
            for (const std::string& p : pipes_) {
                // Succeeds only while a reader has the pipe open.
                int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) close(fd);
            }
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
        }
    }
    std::vector<std::string> pipes_;
    std::vector<int> writers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// The process's open descriptors, each with what it names.
std::map<int, std::string> OpenDescriptors() {
    std::map<int, std::string> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        ADD_FAILURE() << "cannot list /proc/self/fd";
        return fds;
    }
    while (dirent* de = readdir(dir)) {
        if (de->d_name[0] == '.' || std::atoi(de->d_name) == dirfd(dir)) continue;
        const std::string link = std::string("/proc/self/fd/") + de->d_name;
        char target[4096];
        const ssize_t n = readlink(link.c_str(), target, sizeof target);
        fds[std::atoi(de->d_name)] = n >= 0 ? std::string(target, (size_t)n) : std::string("?");
    }
    closedir(dir);
    return fds;
}

// What the loaders make of the four paths.
struct Outcome {
    bool sound = false, picture = false, plainPicture = false, mesh = false, model = false;
    int blueprint = -1;
    size_t boxes = 0;
    std::string err;
};

Outcome LoadAll() {
    Outcome o;
    TestClearMessageBoxes();
    IDirectSound8* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    testing::internal::CaptureStderr();
    IDirectSoundBuffer8* sound = nullptr;
    LoadWAVE(sound, GamePath(kSound).c_str(), ds);
    o.sound = sound != nullptr;
    LPDIRECT3DTEXTURE9 text = nullptr;
    LoadText(&text, GamePath(kPicture).c_str(), 16, 16, 0);
    o.picture = text != nullptr;
    IDirect3DTexture9* plain = nullptr;
    o.plainPicture = D3DXCreateTextureFromFileA(CDirectX9::_CDirectX9_.lpD3DDevice, GamePath(kPicture).c_str(),
                                                &plain) != D3DXERR_INVALIDDATA;
    XFILE mesh;
    LoadMesh(&mesh, GamePath(kMesh).c_str());
    o.mesh = mesh.lpMesh != nullptr;
    CD3DXObject model;
    o.model = model.Load(GamePath(kModel).c_str());
    static _OBJECT blueprint;
    o.blueprint = OpenObject(GamePath(kBlueprint).c_str(), &blueprint);
    o.err = testing::internal::GetCapturedStderr();
    o.boxes = TestMessageBoxes().size();
    if (sound) sound->Release();
    if (text) text->Release();
    if (plain) plain->Release();
    ReleaseMesh(&mesh);
    model.Release();
    if (ds) ds->Release();
    return o;
}

TEST(NotAFile, PipesAndFoldersAreRefusedAtOnceAsMissingFiles) {
    HolderScope holder;
    ASSERT_TRUE(holder.Open());
    const char* const paths[] = {kSound, kPicture, kMesh, kBlueprint, kModel};
    enum Kind { kMissing, kFolder, kPipe, kWrittenPipe };
    // A pipe with no writer reads as empty at once; one that the test holds open for writing would make
    // a read wait for ever.
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{kMissing, "missing"},
                 {kFolder, "a folder"},
                 {kPipe, "a named pipe"},
                 {kWrittenPipe, "a named pipe held open for writing"}};
    Outcome missing;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        ScratchFolder scratch("notafile");
        std::vector<std::string> pipes;
        std::vector<int> writers;
        for (const char* rel : paths) {
            const std::string folder = std::string(rel).substr(0, std::string(rel).rfind('/'));
            ASSERT_TRUE(scratch.MakeFolders(folder));
            if (k.kind == kFolder) {
                ASSERT_TRUE(scratch.MakeFolders(rel));
            }
            if (k.kind == kPipe || k.kind == kWrittenPipe) {
                ASSERT_EQ(mkfifo((scratch / rel).c_str(), 0600), 0) << rel;
                pipes.push_back(scratch / rel);
            }
            if (k.kind == kWrittenPipe) {
                // Opening for reading and writing does not wait (Linux); nothing is ever written.
                const int fd = open((scratch / rel).c_str(), O_RDWR | O_CLOEXEC);
                ASSERT_GE(fd, 0) << rel;
                writers.push_back(fd);
            }
        }
        ASSERT_TRUE(scratch.Enter());
        Outcome o;
        bool waited = false;
        std::map<int, std::string> before, after;
        {
            PipeWatchdog watchdog(pipes, writers);
            before = OpenDescriptors();
            o = LoadAll();
            after = OpenDescriptors();
            waited = watchdog.Fired();
        }
        EXPECT_FALSE(waited) << "a loader waited on a pipe";
        // (A watchdog that fired has closed the test's own writers.)
        if (!waited) {
            EXPECT_EQ(after, before) << "a refusal left a descriptor open, or closed one";
        }
        EXPECT_FALSE(o.sound);
        EXPECT_FALSE(o.picture);
        EXPECT_FALSE(o.plainPicture);
        EXPECT_FALSE(o.mesh);
        EXPECT_FALSE(o.model);
        EXPECT_EQ(o.blueprint, 0);
        // The sound, the picture and the mesh are named on stderr (the blueprint is named by the
        // message that follows a failed read), and the mesh shows its message box.
        for (const char* rel : {kSound, kPicture, kMesh})
            EXPECT_NE(o.err.find("Brickmoor: could not read " + GamePath(rel) + "\n"), std::string::npos)
                << rel << " unnamed in:\n" << o.err;
        EXPECT_EQ(o.boxes, 1u);
        if (k.kind == kMissing) {
            missing = o;
        } else {
            EXPECT_EQ(o.err, missing.err);
            EXPECT_EQ(o.boxes, missing.boxes);
        }
    }
}

}  // namespace
