// The match asset list: what LoadThings loads into which holder, and ReleaseThings.
#include "scene/assets.h"

#include "compat/d3d/d3d9.h"
#include "platform/model.h"

// Every texture holder starts null, and ReleaseTexture skips a null holder, so ReleaseThings can
// run even for holders that were never filled.
IDirect3DTexture9* lpStatusWindowText = nullptr;
IDirect3DTexture9* lpStatusWindowText2 = nullptr;
IDirect3DTexture9* lpEffect = nullptr;
IDirect3DTexture9* lpNameText = nullptr;
IDirect3DTexture9* lpPointSpriteText = nullptr;
IDirect3DTexture9* lpCharaLaderText = nullptr;
IDirect3DTexture9* lpSmokeText = nullptr;
IDirect3DTexture9* lpLaderWindowText = nullptr;
IDirect3DTexture9* lpStarText = nullptr;
IDirect3DTexture9* lpCountDownText = nullptr;
IDirect3DTexture9* lpPoseText = nullptr;
IDirect3DTexture9* lpVoltText = nullptr;
IDirect3DTexture9* lpBaseText = nullptr;
IDirect3DTexture9* lpWindowDevideText = nullptr;
IDirect3DTexture9* lpArrowText = nullptr;

// Each array's size matches the index range LoadThings fills and ReleaseThings walks: chara_x 3,
// base_x 2, ground_x 5, and each parts array 3, one per part kind in the same kind order.
XFILE chara_x[3];
XFILE base_x[2];
XFILE ground_x[5];
XFILE parts_x[3];
XFILE parts_skill_x[3];
XFILE parts_frame_x[3];
XFILE Win_x;
XFILE Lose_x;
XFILE Sky_x;
XFILE Around_Ground_x;
XFILE Ahiru_x;

// Indexed [s][m]: s picks one of the two skin files in LoadThings, m one of three separate objects
// loaded from it, so each of the six has its own animation controller and bone matrices and can be
// animated apart from the others.
CD3DXObject* CharaSkin[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};

namespace {

// Nulling the holder after Release makes a repeated call on it do nothing, so releasing twice
// never releases one texture twice.
void ReleaseTexture(IDirect3DTexture9** tex) {
    if (*tex != nullptr) {
        (*tex)->Release();
        *tex = nullptr;
    }
}

}  // namespace

// Clears GameReleased first, then fills every holder above; no load result is checked here, so a
// holder whose file failed keeps whatever LoadText or LoadMesh left in it.
void LoadThings() {
    GameReleased = false;

    LoadText(&lpStatusWindowText, ".\\Data\\Texture\\ステータス.bmp", 512, 512, 0xFF000000);
    LoadText(&lpStatusWindowText2, ".\\Data\\Texture\\ステータスウィンドウ2.bmp", 256, 256, 0xFF000000);
    LoadText(&lpEffect, ".\\Data\\Texture\\Jet.bmp", 128, 128, 0);
    LoadText(&lpNameText, ".\\Data\\Texture\\name.bmp", 512, 512, 0xFFFF00FF);
    LoadText(&lpPointSpriteText, ".\\Data\\Texture\\Sprite2.bmp", 128, 128, 0xFFFFFFFF);
    LoadText(&lpCharaLaderText, ".\\Data\\Texture\\キャラ_レーダー.bmp", 16, 16, 0xFF000000);
    LoadText(&lpSmokeText, ".\\Data\\Texture\\煙.bmp", 256, 256, 0xFF000000);
    LoadText(&lpLaderWindowText, ".\\Data\\Texture\\キャラ_レーダーウィンドウ.bmp", 1, 1, 0);
    LoadText(&lpStarText, ".\\Data\\Texture\\star.bmp", 64, 64, 0);
    LoadText(&lpCountDownText, ".\\Data\\Texture\\カウントダウン2.bmp", 2048, 2048, 0xFF000000);
    LoadText(&lpPoseText, ".\\Data\\Texture\\Pose.bmp", 512, 512, 0xFF000000);
    LoadText(&lpVoltText, ".\\Data\\Texture\\びりびり.bmp", 512, 512, 0xFF000000);
    LoadText(&lpBaseText, ".\\Data\\Texture\\Base.bmp", 16, 16, 0xFF000000);
    LoadText(&lpWindowDevideText, ".\\Data\\Texture\\WindowDevideLine.bmp", 64, 64, 0xFF000000);
    LoadText(&lpArrowText, ".\\Data\\Texture\\Arrow.bmp", 128, 128, 0xFF000000);

    LoadMesh(&chara_x[0], ".\\Data\\Xfile\\chara1.x");
    LoadMesh(&chara_x[1], ".\\Data\\Xfile\\chara2.x");
    LoadMesh(&chara_x[2], ".\\Data\\Xfile\\chara3.x");
    LoadMesh(&base_x[0], ".\\Data\\Xfile\\Base1p.x");
    LoadMesh(&base_x[1], ".\\Data\\Xfile\\Base2p.x");
    LoadMesh(&Win_x, ".\\Data\\Xfile\\Win.x");
    LoadMesh(&Lose_x, ".\\Data\\Xfile\\Lose.x");
    LoadMesh(&Sky_x, ".\\Data\\Xfile\\doom.x");
    LoadMesh(&Around_Ground_x, ".\\Data\\Xfile\\GroundAround.x");
    LoadMesh(&Ahiru_x, ".\\Data\\Xfile\\Ahiru.x");
    LoadMesh(&ground_x[0], ".\\Data\\Xfile\\Field2.x");
    LoadMesh(&ground_x[1], ".\\Data\\Xfile\\Field3.x");
    LoadMesh(&ground_x[2], ".\\Data\\Xfile\\Ground2.x");
    // Holders 2 and 3 are two separate loads of the same file, so each index still has its own
    // mesh and ReleaseThings releases both.
    LoadMesh(&ground_x[3], ".\\Data\\Xfile\\Ground2.x");
    LoadMesh(&ground_x[4], ".\\Data\\Xfile\\Field5.x");
    LoadMesh(&parts_x[0], ".\\Data\\Xfile\\BOX_YELLOEW_BIG.x");
    LoadMesh(&parts_x[1], ".\\Data\\Xfile\\SIKAKUSUI_GREEN_BIG.x");
    LoadMesh(&parts_x[2], ".\\Data\\Xfile\\SANKAKUCHU_BLUE_BIG.x");
    // Red meshes follow the kind order of the plain meshes: box, square pyramid, triangular prism, so a
    // rare part keeps the shape of its kind.
    LoadMesh(&parts_skill_x[0], ".\\Data\\Xfile\\BOX_RED.x");
    LoadMesh(&parts_skill_x[1], ".\\Data\\Xfile\\SIKAKUSUI_RED.x");
    LoadMesh(&parts_skill_x[2], ".\\Data\\Xfile\\SANKAKUCHU_RED.x");
    LoadMesh(&parts_frame_x[0], ".\\Data\\Xfile\\BOX_YELLOW_FRAME_BIG.x");
    LoadMesh(&parts_frame_x[1], ".\\Data\\Xfile\\SIKAKUSUI_GREEN_FRAME_BIG.x");
    LoadMesh(&parts_frame_x[2], ".\\Data\\Xfile\\SANKAKUCHU_FRAME_BLUE_BIG.x");

    // One skin file for each first index of CharaSkin.
    static const char* const kSkinFile[2] = {".\\Data\\Xfile\\Chara0Skin0.003_070222.x",
                                             ".\\Data\\Xfile\\Chara1Skin0.003_070222.x"};
    for (int s = 0; s < 2; s++) {
        for (int m = 0; m < 3; m++) {
            // The object stays in its slot whether or not Load succeeds, so every slot is non-null
            // after LoadThings.
            CharaSkin[s][m] = new CD3DXObject();
            CharaSkin[s][m]->Load(kSkinFile[s]);
        }
    }
}

// Sets GameReleased, then releases every holder LoadThings fills: all fifteen textures, all mesh
// holders and all six skinned objects.
void ReleaseThings() {
    GameReleased = true;

    ReleaseTexture(&lpPointSpriteText);
    ReleaseTexture(&lpCharaLaderText);
    ReleaseTexture(&lpLaderWindowText);
    ReleaseTexture(&lpSmokeText);
    ReleaseTexture(&lpEffect);
    ReleaseTexture(&lpCountDownText);
    ReleaseTexture(&lpPoseText);
    ReleaseTexture(&lpVoltText);
    ReleaseTexture(&lpStatusWindowText);
    ReleaseTexture(&lpStatusWindowText2);
    ReleaseTexture(&lpBaseText);
    ReleaseTexture(&lpNameText);
    ReleaseTexture(&lpStarText);
    ReleaseTexture(&lpWindowDevideText);
    ReleaseTexture(&lpArrowText);

    for (int i = 0; i < 3; i++) ReleaseMesh(&chara_x[i]);
    for (int k = 0; k < 3; k++) {
        ReleaseMesh(&parts_x[k]);
        ReleaseMesh(&parts_frame_x[k]);
        ReleaseMesh(&parts_skill_x[k]);
    }

    // Each object gets Release before delete, and its slot is nulled, so a second ReleaseThings,
    // or one when LoadThings never ran, skips it.
    for (int s = 0; s < 2; s++) {
        for (int m = 0; m < 3; m++) {
            if (CharaSkin[s][m] != nullptr) {
                CharaSkin[s][m]->Release();
                delete CharaSkin[s][m];
                CharaSkin[s][m] = nullptr;
            }
        }
    }

    // ground_x[2] and ground_x[3] are released one by one, matching their two separate loads of
    // one file.
    for (int i = 0; i < 5; i++) ReleaseMesh(&ground_x[i]);
    ReleaseMesh(&Ahiru_x);
    ReleaseMesh(&base_x[0]);
    ReleaseMesh(&base_x[1]);
    ReleaseMesh(&Win_x);
    ReleaseMesh(&Lose_x);
    ReleaseMesh(&Sky_x);
    ReleaseMesh(&Around_Ground_x);
}
