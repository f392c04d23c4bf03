// Play scripts that run the whole program: keys by turn, captures, state lines, the window close.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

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
    std::remove("program_title.png");
    int code = -1;
    std::vector<std::string> lines = RunScript(
        "program\n"
        "seed 4242\n"
        "tap 3 Space\n"
        "capture 5 program_title.png\n"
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
    EXPECT_EQ(stat("program_title.png", &st), 0);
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
