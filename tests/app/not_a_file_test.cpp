// Data paths that name no regular file: a named pipe or a folder where a sound, a picture, a mesh or a
// blueprint should be is refused at once by its loader, exactly as a missing file is, and no load waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "compat/testing/testing.h"
#include "match/match.h"
#include "platform/mesh.h"
#include "platform/sound.h"
#include "tools/playscript/holder_scope.h"

namespace {

const char kSound[] = "Data/Sound/s.wav";
const char kPicture[] = "Data/Texture/p.bmp";
const char kMesh[] = "Data/Xfile/m.x";
const char kBlueprint[] = "Data/Object/b.txt";

std::string GamePath(const std::string& relative) {
    std::string p = ".\\" + relative;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Should a loader wait on a pipe after all, this opens the pipes for writing once a generous time has
// passed, so the waiting open returns and the test fails instead of hanging.
class PipeRescue {
public:
    explicit PipeRescue(std::vector<std::string> pipes) : pipes_(std::move(pipes)), thread_([this] { Run(); }) {}
    ~PipeRescue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Rescued() const { return rescued_; }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
        while (!done_) {
            for (const std::string& p : pipes_) {
                // Succeeds only while a reader has the pipe open.
                int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    rescued_ = true;
                    close(fd);
                }
            }
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; });
        }
    }
    std::vector<std::string> pipes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

// What the loaders make of the four paths.
struct Outcome {
    bool sound = false, picture = false, plainPicture = false, mesh = false;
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
    static _OBJECT blueprint;
    o.blueprint = OpenObject(GamePath(kBlueprint).c_str(), &blueprint);
    o.err = testing::internal::GetCapturedStderr();
    o.boxes = TestMessageBoxes().size();
    if (sound) sound->Release();
    if (text) text->Release();
    if (plain) plain->Release();
    ReleaseMesh(&mesh);
    if (ds) ds->Release();
    return o;
}

TEST(NotAFile, PipesAndFoldersAreRefusedAtOnceAsMissingFiles) {
    HolderScope holder;
    ASSERT_TRUE(holder.Open());
    const char* const paths[] = {kSound, kPicture, kMesh, kBlueprint};
    enum Kind { kMissing, kFolder, kPipe };
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{kMissing, "missing"}, {kFolder, "a folder"}, {kPipe, "a named pipe"}};
    Outcome missing;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        ScratchFolder scratch("notafile");
        std::vector<std::string> pipes;
        for (const char* rel : paths) {
            const std::string folder = std::string(rel).substr(0, std::string(rel).rfind('/'));
            ASSERT_TRUE(scratch.MakeFolders(folder));
            if (k.kind == kFolder) {
                ASSERT_TRUE(scratch.MakeFolders(rel));
            }
            if (k.kind == kPipe) {
                ASSERT_EQ(mkfifo((scratch / rel).c_str(), 0600), 0) << rel;
                pipes.push_back(scratch / rel);
            }
        }
        ASSERT_TRUE(scratch.Enter());
        Outcome o;
        bool rescued = false;
        {
            PipeRescue rescue(pipes);
            o = LoadAll();
            rescued = rescue.Rescued();
        }
        EXPECT_FALSE(rescued) << "a loader waited on a pipe";
        EXPECT_FALSE(o.sound);
        EXPECT_FALSE(o.picture);
        EXPECT_FALSE(o.plainPicture);
        EXPECT_FALSE(o.mesh);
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
