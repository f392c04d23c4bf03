// The millisecond clock against the system's uptime, and game paths found beside the program when the
// working directory holds no regular file under the name (in-process and by starting the built
// program elsewhere).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "compat/testing/testing.h"
#include "compat/win/files.h"
#include "compat/win/internal.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The system's uptime in milliseconds, cut to 32 bits (/proc/uptime counts in steps of 10 ms).
DWORD UptimeMs() {
    std::ifstream in("/proc/uptime");
    double seconds = -1.0;
    in >> seconds;
    EXPECT_GE(seconds, 0.0);
    return (DWORD)(uint64_t)(seconds * 1000.0 + 0.5);
}

TEST(Clock, UninjectedReadingsAreMillisecondsSinceTheSystemStarted) {
    TestSetClock(5);
    TestUseRealClock();
    const DWORD before = UptimeMs();
    const DWORD first = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD second = timeGetTime();
    const DWORD after = UptimeMs();
    // Differences as 32-bit values, so the checks hold across the clock's wrap as well.
    const int32_t span = (int32_t)(after - before);
    ASSERT_GE(span, 30);
    for (DWORD reading : {first, second}) {
        const int32_t sinceBefore = (int32_t)(reading - before);
        EXPECT_GE(sinceBefore, -10) << reading << " uptime " << before;
        EXPECT_LE(sinceBefore, span + 10) << reading << " uptime " << before << ".." << after;
    }
    EXPECT_GE((int32_t)(second - first), 30);
    EXPECT_LE((int32_t)(second - first), span + 20);
}

void Touch(const std::string& file) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "x";
}

// Runs with the working directory and the program's folder set to scratch folders of their own.
class ProgramFolderPaths : public ::testing::Test {
protected:
    ScratchFolder cwd{"cwd"}, program{"program"};
    std::string oldCwd;
    void SetUp() override {
        ASSERT_FALSE(cwd.Path().empty());
        ASSERT_FALSE(program.Path().empty());
        oldCwd = fs::current_path().string();
        fs::current_path(cwd.Path());
        TestSetProgramFolder(program.Path().c_str());
    }
    void TearDown() override {
        TestSetProgramFolder(nullptr);
        fs::current_path(oldCwd);
    }
};

TEST_F(ProgramFolderPaths, TheWorkingDirectoryFirstThenBesideTheProgram) {
    const std::string p = program.Path() + "/";
    Touch(p + "Data/Texture/ステータス.bmp");
    Touch(p + "Data/Sound/puni.wav");
    Touch("Data/Sound/puni.wav");
    Touch(p + "Data/Xfile/only_beside.x");
    Touch("Data/XFILE/Both.X");
    Touch(p + "Data/Xfile/both.x");
    // Only a regular file in the working directory is taken; anything else under the name leaves the
    // file beside the program to be found.
    fs::create_directories("Data/Object/Start.txt");
    Touch(p + "Data/Object/Start.txt");
    ASSERT_EQ(mkfifo("Data/Sound/pipe.wav", 0600), 0);
    Touch(p + "Data/Sound/pipe.wav");
    fs::create_directory_symlink(cwd.Path() + "/Data/Object/Start.txt", "Data/Object/dirlink.txt");
    Touch(p + "Data/Object/dirlink.txt");
    fs::create_symlink(cwd.Path() + "/Data/gone.txt", "Data/Object/dangling.txt");
    Touch(p + "Data/Object/dangling.txt");
    Touch("Data/Object/target.txt");
    fs::create_symlink(cwd.Path() + "/Data/Object/target.txt", "Data/Object/link.txt");  // counts as the file
    Touch(p + "Data/Object/link.txt");
    // A folder matching the exact name does not hide a regular file matching by case, one folder up.
    fs::create_directories("data/object/twin.txt");
    Touch("Data/Object/Twin.TXT");
    Touch(p + "Data/Object/twin.txt");
    // No regular file anywhere: the path of what is there, the working directory's first.
    fs::create_directories("Data/Object/nofile.txt");
    fs::create_directories(p + "Data/Object/nofile.txt");
    ASSERT_EQ(mkfifo("Data/Sound/onlypipe.wav", 0600), 0);
    fs::create_directories(p + "Data/Object/onlydir.txt");
    struct Case {
        const char* gamePath;
        std::string expected;
    } cases[] = {
        {".\\Data\\Texture\\ステータス.bmp", p + "Data/Texture/ステータス.bmp"},
        {".\\DATA\\texture\\ステータス.BMP", p + "Data/Texture/ステータス.bmp"},  // case ignored there too
        {".\\Data\\Xfile\\only_beside.x", p + "Data/Xfile/only_beside.x"},
        {".\\Data\\Sound\\puni.wav", "Data/Sound/puni.wav"},                      // the working directory's own
        {".\\Data\\Xfile\\both.x", "Data/XFILE/Both.X"},                          // matched by case, still first
        {".\\Data\\none.x", "Data/none.x"},                                       // missing everywhere
        {"/nowhere/Data/Sound/puni.wav", "/nowhere/Data/Sound/puni.wav"},         // an absolute path stays
        {".\\Data\\Object\\Start.txt", p + "Data/Object/Start.txt"},               // a folder here
        {".\\Data\\Sound\\pipe.wav", p + "Data/Sound/pipe.wav"},                   // a named pipe here
        {".\\Data\\Object\\dirlink.txt", p + "Data/Object/dirlink.txt"},           // a link to a folder here
        {".\\Data\\Object\\dangling.txt", p + "Data/Object/dangling.txt"},         // a link to nothing here
        {".\\Data\\Object\\link.txt", "Data/Object/link.txt"},
        {".\\data\\object\\twin.txt", "Data/Object/Twin.TXT"},
        {".\\Data\\Object\\nofile.txt", "Data/Object/nofile.txt"},
        {".\\Data\\Sound\\onlypipe.wav", "Data/Sound/onlypipe.wav"},
        {".\\Data\\Object\\onlydir.txt", p + "Data/Object/onlydir.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveGamePath(c.gamePath), c.expected) << c.gamePath;

    // Through the opener: the folder in the working directory hides nothing, and where no regular file
    // exists the opener refuses what is there, as before.
    const int fd = OpenGameFile(".\\Data\\Object\\Start.txt");
    EXPECT_GE(fd, 0) << std::strerror(errno);
    if (fd >= 0) {
        char c = 0;
        EXPECT_EQ(read(fd, &c, 1), 1);
        EXPECT_EQ(c, 'x');
        close(fd);
    }
    // A writer held on the pipe, so that an open that waited for one could not hang the test.
    const int writer = open("Data/Sound/onlypipe.wav", O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const struct {
        const char* gamePath;
        int error;
    } refused[] = {{".\\Data\\Object\\nofile.txt", EISDIR},
                   {".\\Data\\Sound\\onlypipe.wav", ENODEV},
                   {".\\Data\\Object\\onlydir.txt", EISDIR},
                   {".\\Data\\none.x", ENOENT}};
    for (const auto& r : refused) {
        errno = 0;
        const int refusedFd = OpenGameFile(r.gamePath);
        const int error = errno;
        EXPECT_EQ(refusedFd, -1) << r.gamePath;
        if (refusedFd >= 0) close(refusedFd);
        EXPECT_EQ(error, r.error) << r.gamePath;
    }
    close(writer);
}

#ifdef BRICKMOOR_PROGRAM
// Whether the file holds a byte other than zero from offset *from on; *from moves to its end.
bool NonZeroFrom(const std::string& file, size_t* from) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg((std::streamoff)*from);
    char buf[4096];
    bool found = false;
    while (in.read(buf, sizeof(buf)) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); i++) found = found || buf[i] != 0;
        *from += (size_t)in.gcount();
    }
    return found;
}

// The built program started from a folder that holds no data file finds its data beside itself, even
// where a folder or a named pipe lies in a data file's place: no error box, and the title is reached (its
// music, the pipe's name here, is the first sound the program plays; SDL's disk driver records it).
// SIGTERM reaches the program as a window close, so it then ends through its normal shutdown.
TEST(ProgramStartedElsewhere, ReachesTheTitleWithoutAnErrorBoxAndEndsCleanly) {
    ScratchFolder folder("run");
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_TRUE(fs::exists(fs::path(BRICKMOOR_PROGRAM).parent_path() / "Data"));
    const std::string sound = folder.Path() + "/sound.raw", errors = folder.Path() + "/stderr.txt";
    ASSERT_TRUE(folder.MakeFolders("Data/Object/Start.txt"));
    ASSERT_TRUE(folder.MakeFolders("Data/Sound"));
    ASSERT_EQ(mkfifo((folder / "Data/Sound/loop_18.wav").c_str(), 0600), 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('='));
        // No display: an error box could never wait for a click.
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name.rfind("SDL_", 0) == 0) continue;
        env.push_back(var);
    }
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + sound);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = BRICKMOOR_PROGRAM;
    char* argv[] = {program.data(), nullptr};

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = open("/dev/null", O_WRONLY);
        if (chdir(folder.Path().c_str()) != 0 || err < 0 || out < 0) _exit(126);
        dup2(err, 2);
        dup2(out, 1);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }

    // Wait for the title's music, or for the program to end by itself (it must not).
    bool title = false, ended = false;
    int status = 0;
    size_t read = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);  // only against a hang
    while (!title && !ended && std::chrono::steady_clock::now() < limit) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        title = NonZeroFrom(sound, &read);
        if (!title && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(title) << "the title's music never played";
    EXPECT_FALSE(ended) << "the program ended by itself";
    if (!ended) {
        kill(pid, SIGTERM);
        const auto stop = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "the program did not end on SIGTERM";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    // Message boxes are also written to standard error as "caption: text".
    for (const char* caption : {"error: ", "ERROR: ", "エラー: ", "Frame: "})
        EXPECT_EQ(text.str().find(caption), std::string::npos) << text.str();
    // Nothing was written into the folder it was started from but what the test asked for.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "sound.raw" || name == "stderr.txt" || name == "Data") << name;
    }
}
#endif

}  // namespace
