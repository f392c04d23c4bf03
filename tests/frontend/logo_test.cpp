// The logo build-up: bricks fly in along one axis, stop exactly on their slots, and every word's
// stage ends whatever its file holds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/scratch_folder.h"
#include "compat/testing/testing.h"
#include "frontend/frontend.h"

namespace {

// Writes a blueprint of `entries` boxes under Data/Object/ of the working folder (announcing `announced`
// entries) and returns its file name; the slots stand on a row along x.
std::string WriteWord(const std::string& name, int announced, int entries) {
    std::string file = "front_test_" + name + "_" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(("Data/Object/" + file).c_str(), "w");
    std::fprintf(f, "PartsNum:%d\n----\n", announced);
    for (int k = 0; k < entries; k++)
        std::fprintf(f, "PartsNo :%d\n0\n0\n0\n0\n%d.0\n%d.0\n0.0\n----\n", k, 3 * (k % 10), -3 * (k / 10));
    std::fclose(f);
    return file;
}

// Runs in a scratch working folder of its own: the words it writes never go near the game's Data.
class LogoTest : public ::testing::Test {
protected:
    ScratchFolder scratch{"logo"};
    std::string Word(const std::string& name, int announced, int entries) {
        return WriteWord(name, announced, entries);
    }
    void SetUp() override {
        ASSERT_TRUE(scratch.MakeFolders("Data/Object"));
        ASSERT_TRUE(scratch.Enter());
        TitleFlag = 0;
        SoundCnt = 0;
        srand(7);
    }
};

// Steps a word until its stage advances; returns the number of steps or -1 after `limit`.
int StepsToComplete(_OBJECT* obj, _PARTS* parts, int32_t num, D3DXVECTOR3 axis, int32_t approach, int limit) {
    int32_t start = TitleFlag;
    for (int i = 1; i <= limit; i++) {
        TitlePartsSet(obj, parts, num, axis, approach);
        if (TitleFlag != start) return i;
    }
    return -1;
}

TEST_F(LogoTest, LogoBricksStartAboveTheirSlotsAndSettleExactlyOnThem) {
    std::string file = Word("logo", 20, 20);
    LogoInit(&TitleObject, file.c_str(), TitleParts, 20, D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(-22, 20, 0),
             D3DXVECTOR3(0, 100, 0), D3DXVECTOR3(0, 1, 0));
    ASSERT_EQ(TitleObject.PartsNum, 20);
    int maxOffset = 0;
    for (int k = 0; k < 20; k++) {
        const _PARTS& slot = TitleObject.Parts[k];
        const _PARTS& brick = TitleParts[k];
        EXPECT_EQ(slot.Pos.x, (float)(3 * (k % 10)) - 22.0f);  // the placement moved the slot
        EXPECT_EQ(brick.Pos.x, slot.Pos.x);                        // only the fly axis is offset
        EXPECT_EQ(brick.Pos.z, slot.Pos.z);
        float off = brick.Pos.y - slot.Pos.y;
        EXPECT_GE(off, 100.0f);
        EXPECT_LE(off, 249.0f);
        if ((int)off > maxOffset) maxOffset = (int)off;
        EXPECT_EQ(brick.State, 3);
        EXPECT_EQ(slot.State, 0);
        EXPECT_FALSE(TitleObject.SetParts[k].SetFlag);
    }
    // The last brick arrives on the step equal to its offset; the stage advances on the next one.
    EXPECT_EQ(StepsToComplete(&TitleObject, TitleParts, 20, D3DXVECTOR3(0, 1, 0), 1, 400), maxOffset + 1);
    for (int k = 0; k < 20; k++) {
        EXPECT_EQ(TitleParts[k].Pos.y, TitleObject.Parts[k].Pos.y) << k;
        EXPECT_EQ(TitleParts[k].Matrix._42, TitleObject.Parts[k].Pos.y) << k;
    }
    EXPECT_EQ(TitleFlag, 1);
    EXPECT_EQ(SoundCnt, 1);
}

TEST_F(LogoTest, ConfigBricksFromTheLeftStopOnTheSlotNotPastIt) {
    std::string file = Word("config", 30, 30);
    LogoInit(&LogoObject[1], file.c_str(), LogoParts[1], 30, D3DXVECTOR3(8, 0, 0), D3DXVECTOR3(-10, -30, 50),
             D3DXVECTOR3(-400, 0, 0), D3DXVECTOR3(1, 0, 0));
    for (int k = 0; k < 30; k++) {
        float off = LogoObject[1].Parts[k].Pos.x - LogoParts[1][k].Pos.x;
        EXPECT_GE(off, 251.0f);
        EXPECT_LE(off, 400.0f);
    }
    // Within 50 steps every brick (251..400 away at 8 per step) has arrived and sits exactly on its slot.
    for (int i = 0; i < 50; i++) TitlePartsSet(&LogoObject[1], LogoParts[1], 30, D3DXVECTOR3(1, 0, 0), -1);
    for (int k = 0; k < 30; k++) EXPECT_EQ(LogoParts[1][k].Pos.x, LogoObject[1].Parts[k].Pos.x) << k;
    TitlePartsSet(&LogoObject[1], LogoParts[1], 30, D3DXVECTOR3(1, 0, 0), -1);
    EXPECT_EQ(TitleFlag, 1);
}

TEST_F(LogoTest, CompletionSoundsAtMostThreeTimes) {
    std::string file = Word("sound", 1, 1);
    for (int word = 0; word < 4; word++) {
        LogoInit(&LogoObject[0], file.c_str(), LogoParts[0], 1, D3DXVECTOR3(-8, 0, 0), D3DXVECTOR3(0, 0, 0),
                 D3DXVECTOR3(200, 0, 0), D3DXVECTOR3(1, 0, 0));
        ASSERT_GT(StepsToComplete(&LogoObject[0], LogoParts[0], 1, D3DXVECTOR3(1, 0, 0), 1, 100), 0);
    }
    EXPECT_EQ(TitleFlag, 4);
    EXPECT_EQ(SoundCnt, 3);  // logo, Start and Config sound; Exit is silent
}

// A file holding more entries than the word's count used to leave slots no brick reaches, so the
// build-up never ended by itself; one holding fewer left stray boxes built from empty slots.
TEST_F(LogoTest, TheStageEndsWhateverTheFileHolds) {
    struct Case {
        const char* name;
        int announced;
        int count;
        int bricks;  // bricks built and drawn
    } cases[] = {{"exact", 12, 12, 12}, {"longer", 13, 12, 12}, {"shorter", 11, 12, 11}, {"empty", 0, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleFlag = 0;
        std::memset(LogoParts[2], 0, sizeof(LogoParts[2]));
        std::string file = Word(c.name, c.announced, c.announced);
        LogoInit(&LogoObject[2], file.c_str(), LogoParts[2], c.count, D3DXVECTOR3(-8, 0, 0),
                 D3DXVECTOR3(-5, -55, 50), D3DXVECTOR3(200, 0, 0), D3DXVECTOR3(1, 0, 0));
        EXPECT_EQ(LogoBrickCount(&LogoObject[2], c.count), c.bricks);
        for (int k = c.bricks; k < 12; k++) EXPECT_EQ(LogoParts[2][k].State, 0) << "stray brick " << k;
        EXPECT_GT(StepsToComplete(&LogoObject[2], LogoParts[2], c.count, D3DXVECTOR3(1, 0, 0), 1, 100), 0);
    }
}

TEST_F(LogoTest, AMissingWordFileGivesItsMessageQuitsAndBuildsNothing) {
    TestClearMessageBoxes();
    LogoParts[0][0].State = 3;  // a brick from an earlier visit
    LogoObject[0].PartsNum = 5;
    LogoInit(&LogoObject[0], "front_test_no_such_word.txt", LogoParts[0], START_NUM, D3DXVECTOR3(-8, 0, 0),
             D3DXVECTOR3(10, -10, 50), D3DXVECTOR3(200, 0, 0), D3DXVECTOR3(1, 0, 0));
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "オブジェクトが正常に読み込めませんでした。");
    EXPECT_EQ(TestMessageBoxes()[0].caption, "エラー");
    EXPECT_EQ(LogoBrickCount(&LogoObject[0], START_NUM), 0);  // nothing of the earlier visit is drawn
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
}

}  // namespace
