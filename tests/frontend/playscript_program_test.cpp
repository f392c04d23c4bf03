// Play scripts that run the whole program: keys by turn, captures, state lines, the window close.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "tools/playscript/program.h"

namespace {

std::vector<std::string> RunScript(const std::string& text, int* code) {
    PlayScript script;
    std::string error;
    EXPECT_TRUE(ParsePlayScript(text, &script, &error)) << error;
    std::vector<std::string> lines;
    *code = RunProgramScript(script, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

TEST(PlayScriptProgram, TitleSkipStartIntoTheOptionScreenWithACaptureAndAClose) {
    ScratchFolder scratch("program_title");
    const std::string capture = scratch / "program_title.png";
    int code = -1;
    std::vector<std::string> lines = RunScript(
        "program\n"
        "seed 4242\n"
        "tap 3 Space\n"
        "capture 5 " + capture + "\n"
        "state 5\n"
        "tap 8 Enter\n"
        "state 50\n"
        "close 50\n"
        "frames 1000\n",
        &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("turn 5 scene TitleMain ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" menu 0"), std::string::npos) << lines[0];
    // Enter on Start: 27 fade frames, then the option screen.
    EXPECT_EQ(lines[1].rfind("turn 50 scene OptionMain ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "exit 0 turns 50");
    struct stat st;
    EXPECT_EQ(stat(capture.c_str(), &st), 0);
}

TEST(PlayScriptProgram, ProgramScriptsParse) {
    PlayScript script;
    std::string error;
    EXPECT_TRUE(ParsePlayScript("program\ncapture 2 a.png\nclose 9\n", &script, &error)) << error;
    EXPECT_TRUE(script.Program);
    EXPECT_FALSE(ParsePlayScript("capture 2 a.png\n", &script, &error));  // a bare match must draw to capture
    EXPECT_FALSE(ParsePlayScript("program\nclose\n", &script, &error));
}

}  // namespace

#ifdef PLAYSCRIPT_PROGRAM
namespace {

// Runs the playscript tool on a script in a process of its own, started in `folder` (by default the
// build folder, which holds Data/); returns its standard output.
std::string RunTool(const std::string& scriptFile, const std::string& folder = PLAYSCRIPT_DATA_DIR) {
    const std::string command =
        "cd '" + folder + "' && '" PLAYSCRIPT_PROGRAM "' '" + scriptFile + "' 2>/dev/null";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The script's seed fixes the whole run: the same script gives the same state lines and the same
// match frame run after run, and another seed lays the match out differently.
TEST(PlayScriptProgram, TheSeedFixesTheFramesAndStateLinesRunAfterRun) {
    ScratchFolder scratch("program");
    const std::string dir = scratch.Path();
    ASSERT_FALSE(dir.empty());
    struct Run {
        std::string lines;
        std::string frame;  // the PNG's bytes
    };
    auto run = [&](unsigned seed) {
        // Title skipped, Start, then Up to the option screen's Start row and Enter: the match.
        const std::string script = dir + "/script.txt", frame = dir + "/frame.png";
        std::ofstream(script) << "program\nseed " << seed
                              << "\ntap 3 Space\ntap 8 Enter\ntap 80 Up\ntap 90 Enter\n"
                                 "state 40\nstate 125\ncapture 125 "
                              << frame << "\nframes 125\n";
        Run r;
        r.lines = RunTool(script);
        r.frame = ReadFile(frame);
        std::remove(frame.c_str());
        return r;
    };
    const Run first = run(5), again = run(5), other = run(6);

    EXPECT_EQ(first.lines.rfind("turn 40 scene OptionMain ", 0), 0u) << first.lines;
    EXPECT_NE(first.lines.find("\nturn 125 scene GameMain mode 0 "), std::string::npos) << first.lines;
    EXPECT_EQ(again.lines, first.lines);
    ASSERT_GT(first.frame.size(), 10000u);
    EXPECT_TRUE(again.frame == first.frame) << "the same script drew another match";
    EXPECT_FALSE(other.frame == first.frame) << "another seed drew the same match";
}

// Started from a folder without Data/ (the project root, say), the tool finds the build folder's data
// as the game finds the data beside it, and runs the same match as from the build folder.
TEST(PlayScriptProgram, RunsFromAFolderWithoutData) {
    ScratchFolder scratch("elsewhere");
    ASSERT_FALSE(scratch.Path().empty());
    const std::string script = scratch.Write("match.txt", "seed 11\nstate 30\nframes 30\n");
    const std::string here = RunTool(script), elsewhere = RunTool(script, scratch.Path());
    EXPECT_EQ(here.rfind("frame 30 mode 0 ", 0), 0u) << here;
    EXPECT_EQ(elsewhere, here);
}

}  // namespace
#endif
