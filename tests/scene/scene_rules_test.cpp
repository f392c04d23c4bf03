// Where the match scene puts things: the overlays and the radar (by the sprite quads they draw),
// the result view's cameras and signs, the skill-target camera, and the throw arc against the
// flight a throw really takes (on captured frames).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "match/match.h"
#include "assets/assets.h"
#include "match_fixture.h"

namespace {

// ---------------------------------------------------------------- sprite quads

// One sprite draw as the screen sees it: the quad of the source rectangle, moved by the centre
// and position, mapped by the transform current at the draw (divided by w).
struct SpriteQuad {
    RECT Rect;
    D3DCOLOR Colour;
    D3DXVECTOR3 Center, Position;
    D3DXMATRIX Transform;

    // Screen point of a point (x, y) of the source rectangle, counted from its top-left corner.
    D3DXVECTOR2 At(float x, float y) const {
        D3DXVECTOR3 p(x - Center.x + Position.x, y - Center.y + Position.y, Position.z - Center.z), out;
        D3DXVec3TransformCoord(&out, &p, &Transform);
        return D3DXVECTOR2(out.x, out.y);
    }
    float W() const { return (float)(Rect.right - Rect.left); }
    float H() const { return (float)(Rect.bottom - Rect.top); }
    D3DXVECTOR2 TopLeft() const { return At(0, 0); }
    D3DXVECTOR2 BottomRight() const { return At(W(), H()); }
    D3DXVECTOR2 Middle() const { return At(W() / 2, H() / 2); }
};

// A sprite object that draws nothing and keeps every quad it is given.
class RecordingSprite : public ID3DXSprite {
public:
    std::vector<SpriteQuad> Quads;
    int Begins = 0, Ends = 0;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetDevice(IDirect3DDevice9** d) override {
        *d = nullptr;
        return E_FAIL;
    }
    HRESULT GetTransform(D3DXMATRIX* m) override {
        *m = transform_;
        return S_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* m) override {
        transform_ = *m;
        return S_OK;
    }
    HRESULT Begin(DWORD) override {
        Begins++;
        D3DXMatrixIdentity(&transform_);
        return S_OK;
    }
    HRESULT Draw(IDirect3DTexture9*, const RECT* r, const D3DXVECTOR3* c, const D3DXVECTOR3* p, D3DCOLOR colour) override {
        SpriteQuad q;
        q.Rect = r ? *r : RECT{0, 0, 0, 0};
        q.Colour = colour;
        q.Center = c ? *c : D3DXVECTOR3(0, 0, 0);
        q.Position = p ? *p : D3DXVECTOR3(0, 0, 0);
        q.Transform = transform_;
        Quads.push_back(q);
        return S_OK;
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT End() override {
        Ends++;
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    D3DXMATRIX transform_;
};

// Puts the recording sprite in the device holder's place for one test and restores it after.
class SpriteRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CDirectX9::_CDirectX9_.lpSprite;
        CDirectX9::_CDirectX9_.lpSprite = &sprite;
        std::memset(Chara, 0, sizeof Chara);
        std::memset(Object, 0, sizeof Object);
        std::memset(Skill, 0, sizeof Skill);
        TurnCnt[0] = TurnCnt[1] = 0;
        AIWork = 0;
        GameMode = 1;
        StartCountDown = 0;
        Mode3Cursor = 0;
    }
    void TearDown() override { CDirectX9::_CDirectX9_.lpSprite = saved_; }
    // The quads one drawing call makes; every call is one whole batch.
    std::vector<SpriteQuad> Record(void (*draw)()) {
        sprite.Quads.clear();
        sprite.Begins = sprite.Ends = 0;
        draw();
        EXPECT_EQ(sprite.Begins, 1);
        EXPECT_EQ(sprite.Ends, 1);
        return sprite.Quads;
    }

    RecordingSprite sprite;

private:
    ID3DXSprite* saved_ = nullptr;
};

int32_t StatusSide = 0;
void DrawStatusOfSide() { DrawStatusWindow(StatusSide); }
int32_t DividerArg = 0;
void DrawDivider() { DrawWindowDevideLine(DividerArg); }

#define EXPECT_AT(p, X, Y, why)            \
    do {                                   \
        EXPECT_NEAR((p).x, (X), 0.01f) << why; \
        EXPECT_NEAR((p).y, (Y), 0.01f) << why; \
    } while (0)

// Status windows: the row's left edge by side and view count, the windows' left edges by the
// active character, their widths once settled, the spent-stamina strip, the target tint and the
// name plate riding on each window.
TEST_F(SpriteRulesTest, StatusWindowPlacement) {
    const LONG nameRows[2][3][2] = {{{0, 61}, {62, 122}, {122, 191}}, {{192, 253}, {254, 315}, {315, 382}}};
    struct Row {
        int ai, side, turn;
        float gauge[3];
        int tint;  // TargetNo while choosing a skill target, -1 when not choosing
        float left[3], width[3];
        int strip[3];
    } rows[] = {
        {0, 0, 1, {120.0f, 60.5f, -0.5f}, -1, {5, 133, 389}, {127.5f, 255, 127.5f}, {0, 59, 120}},
        {0, 1, 0, {0.0f, 100.0f, 119.9f}, 2, {517, 773, 901}, {255, 127.5f, 127.5f}, {120, 20, 0}},
        {1, 0, 2, {90.0f, 90.0f, 10.0f}, 0, {205, 333, 461}, {127.5f, 127.5f, 255}, {30, 30, 110}},
        {0, 0, 0, {120.0f, 120.0f, 120.0f}, -1, {5, 261, 389}, {255, 127.5f, 127.5f}, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        const std::string why = "ai " + std::to_string(r.ai) + " side " + std::to_string(r.side) + " turn " +
                                std::to_string(r.turn);
        AIWork = r.ai;
        StatusSide = r.side;
        TurnCnt[r.side] = r.turn;
        for (int k = 0; k < 3; k++) Chara[r.side][k].StaminaGaze = r.gauge[k];
        Skill[r.side].Mode = r.tint >= 0 ? 2 : 0;
        Skill[r.side].TargetNo = r.tint >= 0 ? r.tint : 0;
        for (int i = 0; i < 40; i++) DrawStatusOfSide();  // the widths settle
        const std::vector<SpriteQuad> q = Record(DrawStatusOfSide);
        size_t at = 0;
        for (int k = 0; k < 3; k++) {
            const std::string w = why + " window " + std::to_string(k);
            ASSERT_LT(at + 2, q.size()) << w;
            // The window.
            const SpriteQuad& win = q[at++];
            EXPECT_EQ(win.Colour, 0xFFFFFFFFu) << w;
            EXPECT_EQ(win.W(), 255.0f) << w;
            EXPECT_EQ(win.H(), 126.0f) << w;
            EXPECT_AT(win.TopLeft(), r.left[k], 640.0f, w);
            EXPECT_AT(win.BottomRight(), r.left[k] + r.width[k], 766.0f, w);
            // The spent stamina from the window's top, as many rows as the gauge lacks of 120.
            const SpriteQuad& strip = q[at++];
            EXPECT_EQ(strip.Colour, 0xBEFF0000u) << w;
            EXPECT_EQ(strip.Rect.top, 0) << w;
            EXPECT_EQ(strip.Rect.bottom, r.strip[k]) << w;
            EXPECT_AT(strip.TopLeft(), r.left[k], 640.0f, w);
            EXPECT_AT(strip.At(255, 0), r.left[k] + r.width[k], 640.0f, w);
            // The green tint over the chosen target's window only.
            if (k == r.tint) {
                const SpriteQuad& tint = q[at++];
                EXPECT_EQ(tint.Colour, 0xFF00FF00u) << w;
                EXPECT_AT(tint.TopLeft(), r.left[k], 640.0f, w);
                EXPECT_AT(tint.BottomRight(), r.left[k] + r.width[k], 766.0f, w);
            }
            // The character's name plate on the window's corner, squeezed with it.
            ASSERT_LT(at, q.size()) << w;
            const SpriteQuad& name = q[at++];
            EXPECT_EQ(name.Colour, 0xFFFFFFFFu) << w;
            EXPECT_EQ(name.Rect.left, 0) << w;
            EXPECT_EQ(name.Rect.right, 130) << w;
            EXPECT_EQ(name.Rect.top, nameRows[r.side][k][0]) << w;
            EXPECT_EQ(name.Rect.bottom, nameRows[r.side][k][1]) << w;
            EXPECT_AT(name.TopLeft(), r.left[k], 640.0f, w);
            EXPECT_NEAR(name.BottomRight().x - name.TopLeft().x, 130.0f * r.width[k] / 255.0f, 0.01f) << w;
        }
        EXPECT_EQ(at, q.size()) << why;
        Skill[r.side].Mode = 0;
    }
}

// When the active character changes, the left edges jump at once and each width follows by
// 0.03 of 255 pixels per frame: 17 frames from half to full width.
TEST_F(SpriteRulesTest, StatusWindowWidthsFollowTheActiveCharacter) {
    AIWork = 0;
    StatusSide = 0;
    TurnCnt[0] = 0;
    for (int i = 0; i < 40; i++) DrawStatusOfSide();
    TurnCnt[0] = 2;
    struct Row {
        int frame;
        float width0, width2;
    } rows[] = {
        {1, 255 * 0.97f, 255 * 0.53f}, {2, 255 * 0.94f, 255 * 0.56f}, {16, 255 * 0.52f, 255 * 0.98f},
        {17, 127.5f, 255.0f},          {18, 127.5f, 255.0f},
    };
    int frame = 0;
    for (const Row& r : rows) {
        std::vector<SpriteQuad> q;
        while (frame < r.frame) {
            q = Record(DrawStatusOfSide);
            frame++;
        }
        const std::string why = "frame " + std::to_string(r.frame);
        ASSERT_EQ(q.size(), 9u) << why;  // window, strip and name of each of the three
        EXPECT_AT(q[0].TopLeft(), 5.0f, 640.0f, why);
        EXPECT_AT(q[3].TopLeft(), 133.0f, 640.0f, why);
        EXPECT_AT(q[6].TopLeft(), 261.0f, 640.0f, why);
        EXPECT_NEAR(q[0].BottomRight().x - 5.0f, r.width0, 0.05f) << why;
        EXPECT_NEAR(q[3].BottomRight().x - 133.0f, 127.5f, 0.05f) << why;
        EXPECT_NEAR(q[6].BottomRight().x - 261.0f, r.width2, 0.05f) << why;
    }
}

// The divider, the count-down and the pause overlay.
TEST_F(SpriteRulesTest, DividerCountDownAndPauseOverlayPlacement) {
    // Twelve 40-pixel tiles down x 485..525 in split screen; nothing against the computer.
    DividerArg = 0;
    std::vector<SpriteQuad> q = Record(DrawDivider);
    ASSERT_EQ(q.size(), 12u);
    for (int i = 0; i < 12; i++) {
        const SpriteQuad& t = q[i];
        EXPECT_EQ(t.W(), 64.0f);
        EXPECT_EQ(t.H(), 40.0f);
        const D3DXVECTOR2 a = t.TopLeft(), b = t.BottomRight();
        EXPECT_NEAR(std::fmin(a.x, b.x), 485.0f, 0.01f) << "tile " << i;
        EXPECT_NEAR(std::fmax(a.x, b.x), 525.0f, 0.01f) << "tile " << i;
        EXPECT_NEAR(std::fmin(a.y, b.y), 64.0f * i, 0.01f) << "tile " << i;
        EXPECT_NEAR(std::fmax(a.y, b.y), 64.0f * i + 64.0f, 0.01f) << "tile " << i;
    }
    DividerArg = 1;
    EXPECT_TRUE(Record(DrawDivider).empty());

    // The count-down's row of the step, 1536 x 384 pixels from (-244, 168.5), tinted red.
    GameMode = 0;
    for (int step = 0; step < 4; step++) {
        StartCountDown = step;
        q = Record(DrawCountDown);
        ASSERT_EQ(q.size(), 1u) << "step " << step;
        EXPECT_EQ(q[0].Rect.top, 512 * step);
        EXPECT_EQ(q[0].Rect.bottom, 512 * step + 512);
        EXPECT_EQ(q[0].W(), 2048.0f);
        EXPECT_EQ(q[0].Colour, 0xFFFF0000u);
        EXPECT_AT(q[0].TopLeft(), -244.0f, 168.5f, "count-down step " << step);
        EXPECT_AT(q[0].BottomRight(), 1292.0f, 552.5f, "count-down step " << step);
    }

    // The pause overlay: the whole screen dimmed, the bar on the cursor's row, the menu picture.
    GameMode = 3;
    for (int row = 0; row < 4; row++) {
        Mode3Cursor = row;
        q = Record(DrawPauseMenu);
        ASSERT_EQ(q.size(), 3u) << "row " << row;
        EXPECT_EQ(q[0].Colour, 0x64000000u);
        EXPECT_AT(q[0].TopLeft(), 0.0f, 0.0f, "dim");
        EXPECT_AT(q[0].BottomRight(), 1024.0f, 768.0f, "dim");
        EXPECT_EQ(q[1].Colour, 0x9600FF00u);
        EXPECT_AT(q[1].TopLeft(), 302.0f, 290.0f + 96.0f * row, "bar on row " << row);
        EXPECT_AT(q[1].BottomRight(), 702.0f, 375.0f + 96.0f * row, "bar on row " << row);
        EXPECT_EQ(q[2].Colour, 0xFFFFFFFFu);
        EXPECT_AT(q[2].TopLeft(), 256.0f, 150.0f, "menu picture");
        EXPECT_AT(q[2].BottomRight(), 768.0f, 662.0f, "menu picture");
    }
}

// The radar: its window, each character's icon around (504 + 2x, 126 - 2z) turned clockwise by
// its heading and larger when active, and each landed base's picture from its radar point.
TEST_F(SpriteRulesTest, RadarPlacement) {
    struct Icon {
        int side, k;
        D3DXVECTOR3 pos;
        int heading;
        D3DXVECTOR2 middle;
    } icons[] = {
        {0, 0, {0, 0, 0}, 90, {504, 126}},      {0, 1, {48, 3, -48}, 0, {600, 222}},
        {0, 2, {-20, 0, 30}, 180, {464, 66}},   {1, 0, {10, 0, -5}, 270, {524, 136}},
        {1, 1, {-48, 1, 48}, 45, {408, 30}},    {1, 2, {5.5f, 0, 7.25f}, 300, {515, 111.5f}},
    };
    struct Base {
        int state;
        D3DXVECTOR3 pos;
        bool shown;
    } bases[2] = {{1, {12, 1.5f, -6}, true}, {2, {-10, 30, 10}, false}};
    TurnCnt[0] = 0;
    TurnCnt[1] = 1;
    for (const Icon& i : icons) {
        Chara[i.side][i.k].Pos = i.pos;
        Chara[i.side][i.k].Degree_Y = i.heading;
    }
    for (int s = 0; s < 2; s++) {
        Object[s].BaseState = bases[s].state;
        Object[s].BasePos = bases[s].pos;
    }
    const std::vector<SpriteQuad> q = Record(DrawCharaLader);
    ASSERT_EQ(q.size(), 8u);  // window, three icons of each side, side 0's landed base
    EXPECT_EQ(q[0].Colour, 0x6400FF00u);
    EXPECT_AT(q[0].TopLeft(), 412.0f, 34.0f, "radar window");
    EXPECT_AT(q[0].BottomRight(), 612.0f, 234.0f, "radar window");

    const D3DCOLOR colour[2] = {0x640000FF, 0x64FF0000};
    size_t at = 1;
    for (int s = 0; s < 2; s++) {
        for (int k = 0; k < 3; k++) {
            const Icon& i = icons[3 * s + k];
            const SpriteQuad& icon = q[at++];
            const std::string why = "side " + std::to_string(s) + " icon " + std::to_string(k);
            EXPECT_EQ(icon.Colour, colour[s]) << why;
            EXPECT_EQ(icon.W(), 16.0f) << why;
            EXPECT_AT(icon.Middle(), i.middle.x, i.middle.y, why);
            // The picture's top edge points where the character faces: up on the radar for +z,
            // turning clockwise as the heading grows; the active icon is 1.7 times as large.
            const float size = (TurnCnt[s] == k) ? 1.7f : 1.0f;
            const float a = i.heading * 0.017453292f;
            const D3DXVECTOR2 top = icon.At(8, 0) - icon.Middle();
            EXPECT_NEAR(top.x, 8.0f * size * sinf(a), 0.01f) << why;
            EXPECT_NEAR(top.y, -8.0f * size * cosf(a), 0.01f) << why;
        }
        if (bases[s].shown) {
            const SpriteQuad& base = q[at++];
            EXPECT_EQ(base.Colour, colour[s]) << "base " << s;
            EXPECT_EQ(base.W(), 64.0f);
            EXPECT_AT(base.TopLeft(), 504.0f + 2 * bases[s].pos.x, 126.0f - 2 * bases[s].pos.z, "base " << s);
            EXPECT_AT(base.BottomRight(), 568.0f + 2 * bases[s].pos.x, 190.0f - 2 * bases[s].pos.z, "base " << s);
        }
    }
    EXPECT_EQ(at, q.size());
}

// ---------------------------------------------------------------- cameras and signs in whole frames

bool Yellow(uint32_t p) { return ((p >> 16) & 255) > 190 && ((p >> 8) & 255) > 150 && (p & 255) < 110; }

// Screen point of a world point as a view of the given rectangle shows it.
D3DXVECTOR2 Project(const D3DXVECTOR3& p, const D3DXMATRIX& view, const D3DXMATRIX& proj, float x0, float w) {
    D3DXMATRIX vp;
    D3DXMatrixMultiply(&vp, &view, &proj);
    D3DXVECTOR3 ndc;
    D3DXVec3TransformCoord(&ndc, &p, &vp);
    return D3DXVECTOR2(x0 + (ndc.x + 1.0f) * 0.5f * w, (1.0f - ndc.y) * 0.5f * 768.0f);
}

// The eye at `offset`, read as an offset from `look` and turned by the yaw.
D3DXVECTOR3 Orbit(D3DXVECTOR3 offset, int32_t yaw, D3DXVECTOR3 look) {
    const float a = yaw * 0.017453292f;
    return D3DXVECTOR3(offset.x * cosf(a) + offset.z * sinf(a), offset.y, offset.z * cosf(a) - offset.x * sinf(a)) +
           look;
}

void ExpectNearMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol, const std::string& why) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], tol) << why << " entry " << i;
}

class SceneRulesTest : public MatchSceneTest {
protected:
    // A match against the computer (ai 1) or in split screen (ai 0), a few frames into its
    // count-down so the characters' world-matrix history has filled; rows share one match per
    // view count.
    void MatchFor(int ai) {
        if (started_ && ai == ai_) return;
        if (started_) GameEnd();
        StartMatch(ai);
        Frame(6);
        started_ = true;
        ai_ = ai;
    }
    // Nothing on the field but the stage: parts sunk out of sight, characters far in a corner.
    void ClearField() {
        for (int i = 0; i < PARTS_MAX; i++) {
            Parts[i].State = 0;
            Parts[i].Pos = D3DXVECTOR3(0.0f, -500.0f, 0.0f);
        }
        Object[0].ShakeFlag = Object[1].ShakeFlag = false;
    }

private:
    bool started_ = false;
    int ai_ = -1;
};

// The result views: each orbits its own side's base from (0, 3, -15) turned by the yaw, which
// grows by one per view drawn, whatever shakes or skill choice is pending; the winner's base
// carries the WIN sign facing its camera, every other base the LOSE sign.
TEST_F(SceneRulesTest, ResultViewsOrbitTheirBaseUnderTheirOwnSign) {
    struct Row {
        int ai, winTeam;
        bool winSign[2];
        bool shakeAndSkill;
    } rows[] = {
        {0, 0, {true, false}, false},
        {0, 1, {false, true}, true},
        {0, 2, {false, false}, false},
        {1, 0, {true, false}, true},
        {1, 1, {false, false}, false},
        {1, 2, {false, false}, true},
    };
    const D3DXVECTOR3 basePos[2] = {D3DXVECTOR3(-15.0f, 1.5f, 5.0f), D3DXVECTOR3(15.0f, 1.5f, -5.0f)};
    const int32_t startYaw[2] = {60, 200};
    for (const Row& r : rows) {
        const std::string why = "ai " + std::to_string(r.ai) + " winner " + std::to_string(r.winTeam);
        MatchFor(r.ai);
        ClearField();
        // The characters (and the skill arrows over them) out of sight under the stage.
        for (int s = 0; s < 2; s++)
            for (int k = 0; k < 3; k++) Chara[s][k].Pos = D3DXVECTOR3(0.0f, -100.0f, 0.0f);
        for (int s = 0; s < 2; s++) {
            Object[s].BaseState = 1;
            Object[s].BasePos = basePos[s];
            D3DXMatrixTranslation(&Object[s].BaseMatrix, basePos[s].x, basePos[s].y - 1.5f, basePos[s].z);
            Camera[s].Degree_Y = startYaw[s];
        }
        if (r.shakeAndSkill) {
            Object[0].ShakeFlag = Object[1].ShakeFlag = true;
            for (int s = 0; s < 2; s++) {
                Skill[s].Mode = 2;
                Skill[s].TargetTeam = s;
                Skill[s].TargetNo = 1;
            }
        }
        GameMode = 2;
        WinTeam = r.winTeam;
        Frame();
        Save("rules_result_" + std::to_string(r.ai) + "_" + std::to_string(r.winTeam));
        const int views = r.ai ? 1 : 2;
        const float width = r.ai ? 1024.0f : 512.0f;
        D3DXMATRIX proj;
        D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, width / 768.0f, 1.0f, 1000.0f);
        for (int v = 0; v < views; v++) {
            const std::string w = why + " view " + std::to_string(v);
            EXPECT_EQ(Camera[v].Degree_Y, startYaw[v] + 1) << w;
            const D3DXVECTOR3 eye = Orbit(D3DXVECTOR3(0, 3, -15), startYaw[v] + 1, basePos[v]);
            EXPECT_NEAR(Camera[v].Pos.x, eye.x, 1e-3f) << w;
            EXPECT_NEAR(Camera[v].Pos.y, eye.y, 1e-3f) << w;
            EXPECT_NEAR(Camera[v].Pos.z, eye.z, 1e-3f) << w;
            D3DXMATRIX view;
            const D3DXVECTOR3 up(0, 1, 0);
            D3DXMatrixLookAtLH(&view, &eye, &basePos[v], &up);
            if (v == views - 1) {
                D3DXMATRIX shown;
                Device()->GetTransform(D3DTS_VIEW, &shown);
                ExpectNearMatrix(shown, view, 1e-3f, w + " looks at its base");
            }
            // The sign stands 5 above the base, 7.5 wide and 2.25 high, turned with the camera so
            // that its plane stays square to the view; its letters show only from the front, and
            // only the WIN sign's are yellow. Yellow is counted on the sign and in the bands 2
            // units above and below it.
            const auto box = [&](float bottom, float top, D3DXVECTOR2* lo, D3DXVECTOR2* hi) {
                *lo = D3DXVECTOR2(1e9f, 1e9f);
                *hi = D3DXVECTOR2(-1e9f, -1e9f);
                for (float dx : {-3.75f, 3.75f}) {
                    for (float dy : {bottom, top}) {
                        const D3DXVECTOR3 corner = Orbit(D3DXVECTOR3(dx, dy, 0.0f), startYaw[v] + 1, basePos[v]);
                        const D3DXVECTOR2 p = Project(corner, view, proj, 512.0f * v, width);
                        *lo = D3DXVECTOR2(std::fmin(lo->x, p.x), std::fmin(lo->y, p.y));
                        *hi = D3DXVECTOR2(std::fmax(hi->x, p.x), std::fmax(hi->y, p.y));
                    }
                }
            };
            D3DXVECTOR2 signLo, signHi, nearLo, nearHi;
            box(5.0f, 7.25f, &signLo, &signHi);
            box(3.0f, 9.25f, &nearLo, &nearHi);
            const std::vector<uint32_t> frame = TestReadBackBuffer();
            int onSign = 0, offSign = 0, area = 0;
            const int x0 = std::max((int)nearLo.x + 2, 512 * v), x1 = std::min((int)nearHi.x - 2, 512 * v + (int)width);
            const int y0 = std::max((int)nearLo.y, 0), y1 = std::min((int)nearHi.y, 768);
            for (int y = y0; y < y1; y++) {
                for (int x = x0; x < x1; x++) {
                    if (x >= 412 && x < 612 && y >= 34 && y < 234) continue;  // under the radar
                    const bool sign = y >= signLo.y + 2 && y < signHi.y - 2;
                    const bool yellow = Yellow(frame[(size_t)y * 1024 + x]);
                    if (sign) area++;
                    if (yellow) (sign ? onSign : offSign)++;
                }
            }
            ASSERT_GT(area, 2000) << w;
            if (r.winSign[v])
                EXPECT_GT(onSign, area / 20) << w << ": WIN letters on the base";
            else
                EXPECT_LT(onSign, area / 200) << w << ": LOSE sign on the base";
            EXPECT_LT(offSign, area / 200) << w << ": nothing yellow above or below the sign";
        }
        for (int s = 0; s < 2; s++) Skill[s].Mode = 0;
        Object[0].ShakeFlag = Object[1].ShakeFlag = false;
        CameraRotCntEnding = 0;
    }
}

// Choosing a skill target: the view's eye moves 0.9 in x and z from its follow position toward
// the target plus the eye turned by the yaw, and looks at the target; the other view follows
// its character as ever.
TEST_F(SceneRulesTest, SkillTargetCameraStepsTowardTheTargetAndLooksAtIt) {
    struct Row {
        int ai;
        int view;  // the choosing side
        int targetTeam, targetNo;
        int yaw[2];
    } rows[] = {
        {0, 1, 1, 0, {0, 250}},
        {0, 0, 0, 1, {135, 10}},
        {0, 1, 1, 2, {300, 75}},
        {1, 0, 0, 2, {30, 0}},
        {1, 0, 1, 1, {200, 0}},
    };
    for (const Row& r : rows) {
        const std::string why = "ai " + std::to_string(r.ai) + " view " + std::to_string(r.view) + " target " +
                                std::to_string(r.targetTeam) + "," + std::to_string(r.targetNo);
        MatchFor(r.ai);
        ClearField();
        for (int s = 0; s < 2; s++) Camera[s].Degree_Y = r.yaw[s];
        Skill[r.view].Mode = 2;
        Skill[r.view].TargetTeam = r.targetTeam;
        Skill[r.view].TargetNo = r.targetNo;
        Frame();
        Save("rules_skill_camera_" + std::to_string(r.ai) + "_" + std::to_string(r.view));
        const int views = r.ai ? 1 : 2;
        for (int v = 0; v < views; v++) {
            const std::string w = why + ", view " + std::to_string(v);
            // The follow eye: behind the character's place four steps ago, clear of the stage.
            const _CHARA* c = &Chara[v][TurnCnt[v]];
            const D3DXVECTOR3 trail(c->OldMatrix[4]._41, c->OldMatrix[4]._42, c->OldMatrix[4]._43);
            D3DXVECTOR3 eye = Orbit(D3DXVECTOR3(0, 3, -15), r.yaw[v], trail);
            float d = 999.0f;
            if (Ray_PosToMesh(eye, D3DXVECTOR3(0, -1, 0), GroundMatrix, ground_x[GroundNo], &d) && d < 3.0f)
                eye.y += 3.0f - d;
            D3DXVECTOR3 look = trail;
            if (v == r.view) {
                const D3DXVECTOR3 target = Chara[r.targetTeam][r.targetNo].Pos;
                const D3DXVECTOR3 goal = Orbit(eye, r.yaw[v], target);
                D3DXVECTOR3 step = goal - eye;
                D3DXVec3Normalize(&step, &step);
                eye.x += 0.9f * step.x;
                eye.z += 0.9f * step.z;
                look = target;
                D3DXVECTOR3 follow = eye - Orbit(D3DXVECTOR3(0, 3, -15), r.yaw[v], trail);
                follow.y = 0.0f;
                ASSERT_GT(D3DXVec3Length(&follow), 0.5f) << w << ": the row must move the eye";
            }
            EXPECT_NEAR(Camera[v].Pos.x, eye.x, 1e-3f) << w;
            EXPECT_NEAR(Camera[v].Pos.y, eye.y, 1e-3f) << w;
            EXPECT_NEAR(Camera[v].Pos.z, eye.z, 1e-3f) << w;
            if (v == views - 1) {
                D3DXMATRIX view, shown;
                const D3DXVECTOR3 up(0, 1, 0);
                D3DXMatrixLookAtLH(&view, &eye, &look, &up);
                Device()->GetTransform(D3DTS_VIEW, &shown);
                ExpectNearMatrix(shown, view, 2e-3f, w + " looks at " + (v == r.view ? "the target" : "its character"));
            }
        }
        Skill[r.view].Mode = 0;
    }
}

// ---------------------------------------------------------------- throw arc

// The predicted arc against the flight a throw takes: each dot stands where the thrown part is
// after five more flight steps, 0.2 higher per dot, and the arc ends at its first dot at height
// 1 or below.
TEST_F(SceneDeviceTest, TheThrowArcFollowsTheRealFlightFiveStepsPerDot) {
    struct Row {
        int heading;
        float power, elevation;
        D3DXVECTOR3 start;
        float distance;  // of the camera from the arc's middle, square to it
    } rows[] = {
        {90, 3.0f, 60.0f, {0, 0, 0}, 12.0f},
        {0, 2.5f, 70.0f, {5, 2, -3}, 12.0f},
        {225, 3.5f, 45.0f, {0, 0.5f, 0}, 17.0f},
        {320, 2.0f, 30.0f, {-8, 6.75f, 4}, 12.0f},  // the 8th dot would stand at 0.75
    };
    IDirect3DTexture9* savedTexture = lpPointSpriteText;
    lpPointSpriteText = nullptr;  // plain white squares
    IDirect3DDevice9* dev = Device();
    SetViewPort(View1p, 0, 0, 1024, 768);
    for (const Row& r : rows) {
        const std::string why = "heading " + std::to_string(r.heading) + " power " + std::to_string(r.power);
        // The real flight from the same place: released as the match step releases a part.
        _THROW th = {};
        th.Power = r.power;
        th.Degree = r.elevation;
        th.Speed_Z = (float)(th.Power * cos(th.Degree * 3.1415926 / 180.0));
        th.Speed_Y = (float)(th.Power * sin(th.Degree * 3.1415926 / 180.0));
        D3DXMatrixRotationY(&th.RotMatrix, r.heading * 0.017453292f);
        std::vector<D3DXVECTOR3> dots, flight;
        D3DXVECTOR3 pos = r.start;
        for (int k = 1; k < 40; k++) {
            for (int step = 0; step < 5; step++) {
                D3DXVECTOR3 plus;
                ThrowFunc(&plus, &th);
                pos += plus;
            }
            const D3DXVECTOR3 dot = pos + D3DXVECTOR3(0.0f, 0.2f * k, 0.0f);
            if (!(dot.y > 1.0f)) break;
            dots.push_back(dot);
            flight.push_back(pos);
        }
        ASSERT_GE(dots.size(), 6u) << why;

        // A view square to the arc, its middle in the middle of the screen.
        D3DXVECTOR3 lo = r.start, hi = r.start;
        for (const D3DXVECTOR3& p : dots) {
            lo = D3DXVECTOR3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
            hi = D3DXVECTOR3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        }
        const D3DXVECTOR3 mid = (lo + hi) * 0.5f;
        const float a = r.heading * 0.017453292f;
        const D3DXVECTOR3 side(cosf(a), 0.0f, -sinf(a));
        const D3DXVECTOR3 eye = mid - side * r.distance, up(0, 1, 0);
        D3DXMATRIX view, proj;
        D3DXMatrixLookAtLH(&view, &eye, &mid, &up);
        D3DXMatrixPerspectiveFovLH(&proj, 1.0471976f, 1024.0f / 768.0f, 1.0f, 1000.0f);
        dev->SetTransform(D3DTS_VIEW, &view);
        dev->SetTransform(D3DTS_PROJECTION, &proj);

        _CHARA chara = {};
        chara.Pos = r.start;
        chara.Degree_Y = r.heading;
        _THROW aim = {};
        aim.Power = r.power;
        aim.Degree = r.elevation;
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        TestResetDrawCallCount();
        LocusFunc(chara, aim, 0);
        const uint64_t drawn = TestDrawCallCount();
        dev->EndScene();
        EXPECT_EQ(drawn, dots.size()) << why;
        const std::vector<uint32_t> frame = TestReadBackBuffer();
        auto lit = [&frame](D3DXVECTOR2 s) {
            const int x = (int)lroundf(s.x), y = (int)lroundf(s.y);
            if (x < 0 || x >= 1024 || y < 0 || y >= 768) return false;
            return (frame[(size_t)y * 1024 + x] & 0xFFFFFF) == 0xFFFFFFu;
        };
        for (size_t k = 0; k < dots.size(); k++) {
            const D3DXVECTOR2 s = Project(dots[k], view, proj, 0.0f, 1024.0f);
            EXPECT_TRUE(lit(s)) << why << ": dot " << k + 1 << " at " << s.x << "," << s.y;
            // From the fourth dot on, the flight itself runs clearly below the dot.
            if (k >= 3) {
                const D3DXVECTOR2 f = Project(flight[k], view, proj, 0.0f, 1024.0f);
                EXPECT_FALSE(lit(f)) << why << ": flight under dot " << k + 1;
            }
        }
    }
    lpPointSpriteText = savedTexture;
}

}  // namespace
