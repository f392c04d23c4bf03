// The match runner drawing through the match scene and saving frames from a script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "compat/testing/capture.h"
#include "tools/playscript/script.h"

namespace {

// A capture without a draw line is rejected with an error naming draw, and "draw 2" is rejected
// too. A drawn run of 60 frames must then write both chosen PNG files and report one line.
TEST(PlayScriptDraw, ADrawnRunSavesTheChosenFramesAndCaptureNeedsDrawing) {
    PlayScript script;
    std::string error;
    EXPECT_FALSE(ParsePlayScript("frames 5\ncapture 3 x.png\n", &script, &error));
    EXPECT_NE(error.find("draw"), std::string::npos);
    EXPECT_FALSE(ParsePlayScript("draw 2\n", &script, &error));

    mkdir("scene_frames", 0755);
    const std::string first = "scene_frames/playscript_30.png", second = "scene_frames/playscript_60.png";
    // Removes any earlier files so that the stat checks below prove this run wrote them.
    remove(first.c_str());
    remove(second.c_str());
    ASSERT_TRUE(ParsePlayScript("seed 3\nai 1\ndraw 1\nframes 60\ncapture 30 " + first + "\ncapture 60 " + second +
                                    "\n",
                                &script, &error))
        << error;
    std::vector<std::string> lines;
    ASSERT_TRUE(RunPlayScript(script, [&](const std::string& l) { lines.push_back(l); }));
    ASSERT_EQ(lines.size(), 1u);
    // rfind at position 0 only matches at the start, so this checks that the line begins with
    // "frame 60 mode 0". Mode 0 means the match is still in its count-down.
    EXPECT_EQ(lines[0].rfind("frame 60 mode 0", 0), 0u) << lines[0];
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 10000);
    ASSERT_EQ(stat(second.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 10000);
    // The last frame drawn is still in the back buffer: the count-down's red band across the view.
    int red = 0;
    const std::vector<uint32_t> frame = TestReadBackBuffer();
    // The buffer must hold 1024 × 768 pixels before it is indexed as rows 1024 wide.
    ASSERT_EQ(frame.size(), 1024u * 768u);
    for (int y = 180; y < 540; y++)
        for (int x = 0; x < 1024; x++) {
            const uint32_t p = frame[(size_t)y * 1024 + x];
            // A red channel above 200 with green and blue below 30 counts as the count-down's pure
            // red.
            if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 30 && (p & 255) < 30) red++;
        }
    EXPECT_GT(red, 2000);
}

}  // namespace
