// The match asset list: loading and releasing every holder, rare meshes by kind, a missing mesh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "common/scratch_folder.h"
#include "compat/testing/testing.h"
#include "platform/directx9.h"
#include "platform/model.h"
#include "assets/assets.h"
#include "tools/playscript/holder_scope.h"

namespace {

// Each test starts with no recorded message boxes and an open holder, and TearDown closes it; a
// failed Open stops SetUp through the ASSERT.
class Assets : public ::testing::Test {
protected:
    HolderScope holder;

    void SetUp() override {
        TestClearMessageBoxes();
        ASSERT_TRUE(holder.Open());
    }
    void TearDown() override { holder.Close(); }
    // Collects the address of every mesh holder so each check reads the current pointer: seven
    // named holders, four per-kind holders for each of three kinds and five grounds, 7 + 12 + 5 =
    // 24, which the first test checks.
    static std::vector<XFILE*> Meshes() {
        std::vector<XFILE*> all = {&Win_x, &Lose_x, &Sky_x, &Around_Ground_x, &Ahiru_x, &base_x[0], &base_x[1]};
        for (int i = 0; i < 3; i++) {
            all.push_back(&chara_x[i]);
            all.push_back(&parts_x[i]);
            all.push_back(&parts_skill_x[i]);
            all.push_back(&parts_frame_x[i]);
        }
        for (int i = 0; i < 5; i++) all.push_back(&ground_x[i]);
        return all;
    }
    // The addresses of all fifteen texture pointers, so checks see what they hold at that moment.
    static std::vector<IDirect3DTexture9**> Textures() {
        return {&lpStatusWindowText, &lpStatusWindowText2, &lpEffect,        &lpNameText,   &lpPointSpriteText,
                &lpCharaLaderText,   &lpSmokeText,         &lpLaderWindowText, &lpStarText, &lpCountDownText,
                &lpPoseText,         &lpVoltText,          &lpBaseText,      &lpWindowDevideText, &lpArrowText};
    }
    // "Released" means GameReleased is set and every mesh, texture and all 2 x 3 character skins
    // are null.
    static void ExpectAllReleased() {
        EXPECT_TRUE(GameReleased);
        for (XFILE* x : Meshes()) EXPECT_EQ(x->lpMesh, nullptr);
        for (IDirect3DTexture9** t : Textures()) EXPECT_EQ(*t, nullptr);
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) EXPECT_EQ(CharaSkin[s][m], nullptr);
    }
};

TEST_F(Assets, TwoMatchesLoadAndReleaseEverything) {
    // The test needs the generated Data folder in the working directory and stops at once without
    // it.
    ASSERT_EQ(access("Data/Xfile/BOX_RED.x", R_OK), 0) << "the generated Data folder is missing";
    ExpectAllReleased();
    // Two rounds show that a load after a release yields the full set again.
    for (int match = 0; match < 2; match++) {
        LoadThings();
        EXPECT_FALSE(GameReleased);
        EXPECT_EQ(Meshes().size(), 24u);
        for (XFILE* x : Meshes()) EXPECT_NE(x->lpMesh, nullptr);
        for (IDirect3DTexture9** t : Textures()) EXPECT_NE(*t, nullptr);
        for (int s = 0; s < 2; s++)
            for (int m = 0; m < 3; m++) EXPECT_NE(CharaSkin[s][m], nullptr);
        // Stages 2 and 3 are two loads of one file.
        EXPECT_NE(ground_x[2].lpMesh, ground_x[3].lpMesh);
        EXPECT_EQ(ground_x[2].lpMesh->GetNumVertices(), ground_x[3].lpMesh->GetNumVertices());
        ReleaseThings();
        ExpectAllReleased();
    }
    // Neither round may raise a message box.
    EXPECT_TRUE(TestMessageBoxes().empty());
}

TEST_F(Assets, RarePartsUseTheRedMeshOfTheirOwnKind) {
    // The fixture never releases on its own, so this test calls ReleaseThings itself.
    LoadThings();
    // Red and plain meshes of one kind share their shape; pyramid and prism differ.
    for (int k = 0; k < 3; k++) {
        ASSERT_NE(parts_skill_x[k].lpMesh, nullptr);
        EXPECT_EQ(parts_skill_x[k].lpMesh->GetNumFaces(), parts_x[k].lpMesh->GetNumFaces()) << "kind " << k;
    }
    // Kinds 1 and 2 differ in face count, so the per-kind equality above is not true by accident.
    EXPECT_NE(parts_x[1].lpMesh->GetNumFaces(), parts_x[2].lpMesh->GetNumFaces());
    ReleaseThings();
}

TEST_F(Assets, MissingMeshGivesItsMessageOnceAndTheRestLoads) {
    // A copy of the data folder without one mesh; the rest are links to the generated files.
    ScratchFolder scratch("assets");
    // The second list names the one file left out of the copy; Enter then works inside the scratch
    // folder.
    ASSERT_TRUE(scratch.CopyData({}, {"Xfile/BOX_RED.x"}));
    ASSERT_TRUE(scratch.Enter());
    LoadThings();
    // Only kind 0's rare mesh uses the removed file; the other holders still load.
    EXPECT_EQ(parts_skill_x[0].lpMesh, nullptr);
    EXPECT_NE(parts_skill_x[1].lpMesh, nullptr);
    EXPECT_NE(parts_frame_x[2].lpMesh, nullptr);
    // One missing file gives exactly one message box.
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "メッシュが正常に読み込めませんでした。");
    ReleaseThings();
    // A partial load still releases down to the fully released state.
    ExpectAllReleased();
}

TEST_F(Assets, ReleaseWithoutALoadIsHarmless) {
    // With nothing loaded, ReleaseThings must still leave every holder in the released state.
    ReleaseThings();
    ExpectAllReleased();
}

}  // namespace
