// The contact sheet's renders really show the subject: one static mesh and one character pose.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The texture loader's decoder reads BMP only; the test has its own private PNG reader for the renders.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop
#include <unistd.h>

#include "common/scratch_folder.h"
#include "d3d/device_fixture.h"
#include "tools/contactsheet/contactsheet.h"

namespace {

// Pixels of the PNG that differ clearly from its top-left corner (the background); -1 when it cannot be read.
long DrawnPixels(const std::string& png) {
    std::ifstream in(png, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load_from_memory(bytes.data(), (int)bytes.size(), &w, &h, &n, 3);
    if (!rgb) return -1;
    long drawn = 0;
    for (long i = 0; i < (long)w * h; i++) {
        int d = 0;
        for (int c = 0; c < 3; c++) d += std::abs((int)rgb[i * 3 + c] - (int)rgb[c]);
        if (d > 24) drawn++;
    }
    stbi_image_free(rgb);
    return drawn;
}

class ContactSheetTest : public DeviceTest {
protected:
    ScratchFolder scratch{"contactsheet"};
    const std::string dir = scratch.Path();
};

TEST_F(ContactSheetTest, MeshAndPoseRendersShowTheSubjectFramed) {
    ContactShot mesh;
    std::string meshPng = dir + "/box.png";
    ASSERT_TRUE(RenderMeshShot(".\\Data\\Xfile\\BOX_YELLOEW_BIG.x", meshPng, &mesh));
    ASSERT_TRUE(std::filesystem::exists(meshPng));
    long meshDrawn = DrawnPixels(meshPng);
    // Framed by its sphere: the box covers a good part of the picture but not all of it.
    EXPECT_GT(meshDrawn, 1024L * 768 / 10);
    EXPECT_LT(meshDrawn, 1024L * 768 * 9 / 10);
    EXPECT_NEAR(mesh.Radius, 1.732f, 0.01f);

    CD3DXObject chara;
    ASSERT_TRUE(chara.Load(".\\Data\\Xfile\\Chara0Skin0.003_070222.x"));
    ContactShot pose;
    std::string posePng = dir + "/pose.png";
    ASSERT_TRUE(RenderPoseShot(&chara, 1, 10, posePng, &pose));
    ASSERT_TRUE(std::filesystem::exists(posePng));
    long poseDrawn = DrawnPixels(posePng);
    EXPECT_GT(poseDrawn, 1024L * 768 / 20);
    EXPECT_LT(poseDrawn, 1024L * 768 * 9 / 10);
    EXPECT_GT(pose.Radius, 0.5f);
    chara.Release();
}

TEST_F(ContactSheetTest, MissingMeshOrMotionIsAFailureWithoutAPicture) {
    ContactShot shot;
    std::string png = dir + "/none.png";
    EXPECT_FALSE(RenderMeshShot(".\\Data\\Xfile\\NoSuchMesh.x", png, &shot));
    CD3DXObject chara;
    ASSERT_TRUE(chara.Load(".\\Data\\Xfile\\Chara1Skin0.003_070222.x"));
    EXPECT_FALSE(RenderPoseShot(&chara, 10, 10, png, &shot));
    EXPECT_FALSE(std::filesystem::exists(png));
    chara.Release();
    TestClearMessageBoxes();
}

}  // namespace
