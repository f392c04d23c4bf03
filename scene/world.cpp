// The 3-D world of the match as one view sees it.
#include "platform/mesh.h"
#include "platform/model.h"
#include "scene/assets.h"
#include "scene/draw_device.h"
#include "scene/scene.h"

// Part kinds index the three-entry mesh tables: a kind outside them is skipped, never read past the table.
static bool KindInTable(int32_t type) { return type >= 0 && type < 3; }

// Returns null when side is outside 0–1 or the side's TurnCnt is outside 0–2. Callers such as
// FollowCamera and RenderProc check for null.
_CHARA* ActiveChara(int32_t side) {
    if (side < 0 || side > 1 || TurnCnt[side] < 0 || TurnCnt[side] > 2) return nullptr;
    return &Chara[side][TurnCnt[side]];
}

// A side that never placed its base orbits its active character: the unplaced base's position is a
// marker far off the field, and the result view would show nothing.
D3DXVECTOR3 ResultCenter(int32_t side) {
    // Object is indexed before any check, so side must be 0 or 1.
    if (Object[side].BaseState != 0) return Object[side].BasePos;
    _CHARA* chara = ActiveChara(side);
    // If the turn index is out of range, this falls back to the base position after all.
    return chara ? chara->Pos : Object[side].BasePos;
}

void MakeQuad(_TLVERTEX* v, DWORD colour) {
    // Each row holds x, y, u and v, running top-left, top-right, bottom-right, bottom-left. A
    // two-triangle fan from vertex 0 (0-1-2, then 0-2-3) covers the whole square.
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
    for (int32_t i = 0; i < 4; i++) {
        v[i].Pos = D3DXVECTOR3(corners[i][0], corners[i][1], 0.0f);
        v[i].Color = colour;
        v[i].Tex[0] = corners[i][2];
        v[i].Tex[1] = corners[i][3];
    }
}

// No null check here: the drawers that use it rely on RenderProc having returned early when there
// is no device.
static void SetWorld(const D3DXMATRIX& m) { SceneDevice()->SetTransform(D3DTS_WORLD, &m); }

void DrawSkySphere() {
    SceneDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    SetWorld(world);
    DrawMesh(&Sky_x);
}

// GroundMatrix is reset to identity on every draw. FollowCamera's downward ray against ground_x
// uses this same matrix. A GroundNo of 5 or more draws only the surrounding ground.
void DrawGround() {
    IDirect3DDevice9* dev = SceneDevice();
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3DXMatrixIdentity(&GroundMatrix);
    SetWorld(GroundMatrix);
    DrawMesh(&Around_Ground_x);
    if (GroundNo < 5) DrawMesh(&ground_x[GroundNo]);
}

// Draws the first num entries. A SkillFlag of 1 picks the skill variant of the part's mesh.
void DrawParts(int32_t num, _PARTS* TmpParts) {
    SceneDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    for (int32_t i = 0; i < num; i++) {
        const _PARTS* part = &TmpParts[i];
        if (!KindInTable(part->Type)) continue;
        SetWorld(part->Matrix);
        DrawMesh(part->SkillFlag == 1 ? &parts_skill_x[part->Type] : &parts_x[part->Type]);
    }
}

// BaseState 0 means not placed. E_OR_F also indexes base_x, so it must be 0 or 1.
void DrawBase(int32_t E_OR_F) {
    if (Object[E_OR_F].BaseState == 0) return;
    SceneDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    SetWorld(Object[E_OR_F].BaseMatrix);
    DrawMesh(&base_x[E_OR_F]);
}

// The parameter hides the global Object array. PartsNum is capped at OBJECT_PARTS_MAX, and only
// parts in State 2 are drawn, built from their yaw, pitch and roll in degrees.
void DrawObject(_OBJECT* Object) {
    if (!Object->DrawFlag) return;
    SceneDevice()->SetRenderState(D3DRS_LIGHTING, TRUE);
    const int32_t count = Object->PartsNum < OBJECT_PARTS_MAX ? Object->PartsNum : OBJECT_PARTS_MAX;
    for (int32_t i = 0; i < count; i++) {
        const _PARTS* entry = &Object->Parts[i];
        if (entry->State != 2 || !KindInTable(entry->Type)) continue;
        D3DXMATRIX rot, move, world;
        D3DXMatrixRotationYawPitchRoll(&rot, (float)entry->Degree_Y * DEG_TO_RAD, (float)entry->Degree_X * DEG_TO_RAD,
                                       (float)entry->Degree_Z * DEG_TO_RAD);
        D3DXMatrixTranslation(&move, entry->Pos.x, entry->Pos.y, entry->Pos.z);
        D3DXMatrixMultiply(&world, &rot, &move);
        SetWorld(world);
        DrawMesh(&parts_frame_x[entry->Type]);
    }
}

void DrawPiyo(_CHARA* TmpChara) {
    D3DXMATRIX rot, move, world;
    D3DXMatrixRotationY(&rot, (float)TmpChara->PiyoDegree * DEG_TO_RAD);
    // The mesh spins by PiyoDegree and floats 4 units above the character.
    D3DXMatrixTranslation(&move, TmpChara->Pos.x, TmpChara->Pos.y + 4.0f, TmpChara->Pos.z);
    D3DXMatrixMultiply(&world, &rot, &move);
    SetWorld(world);
    DrawMesh(&Ahiru_x);
}

// DisplayNo is the view being drawn. The arrow turns with that view's camera yaw, so the quad,
// which faces −z before turning, faces that view's eye like the camera offset does.
void DrawArrow() {
    IDirect3DDevice9* dev = SceneDevice();
    dev->SetFVF(D3DFVF_TLVERTEX);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    for (int32_t side = 0; side < 2; side++) {
        const _SKILL* skill = &Skill[side];
        if (skill->Mode != 2) continue;
        // Out-of-range targets are skipped, so Chara is never read past its 2 by 3 table.
        if (skill->TargetTeam < 0 || skill->TargetTeam > 1 || skill->TargetNo < 0 || skill->TargetNo > 2) continue;
        const _CHARA* target = &Chara[skill->TargetTeam][skill->TargetNo];
        _TLVERTEX quad[4];
        MakeQuad(quad, 0xFFFFFFFF);
        dev->SetTexture(0, lpArrowText);
        D3DXMATRIX rot, move, world;
        D3DXMatrixRotationY(&rot, (float)Camera[DisplayNo].Degree_Y * DEG_TO_RAD);
        D3DXMatrixTranslation(&move, target->Pos.x, target->Pos.y + 5.0f, target->Pos.z);
        D3DXMatrixMultiply(&world, &rot, &move);
        SetWorld(world);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(_TLVERTEX));
    }
}

void DrawSmoke(_SMOKE* TmpSmoke, int32_t Degree_Y) {
    IDirect3DDevice9* dev = SceneDevice();
    dev->SetFVF(D3DFVF_TLVERTEX);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->SetTexture(0, lpSmokeText);
    D3DXMATRIX turnY;
    D3DXMatrixRotationY(&turnY, (float)Degree_Y * DEG_TO_RAD);
    for (int32_t i = 0; i < SMOKE_MAX; i++) {
        const _SMOKE* puff = &TmpSmoke[i];
        if (puff->LiveFlag != 1) continue;
        _TLVERTEX quad[4];
        // The puff's alpha takes only the low 8 bits of Alpha; for example, 300 gives 44. The
        // colour itself is white.
        MakeQuad(quad, ((DWORD)(puff->Alpha & 255) << 24) | 0x00FFFFFF);
        D3DXMATRIX scale, spin, move, world;
        D3DXMatrixScaling(&scale, puff->Size, puff->Size, 1.0f);
        D3DXMatrixRotationZ(&spin, puff->Degree_Z * DEG_TO_RAD);
        D3DXMatrixTranslation(&move, puff->Pos.x, puff->Pos.y, puff->Pos.z);
        // Size, then spin in the quad's own plane, then turn by the view's yaw, then move: each
        // puff faces the viewer around the vertical axis.
        D3DXMatrixMultiply(&world, &scale, &spin);
        D3DXMatrixMultiply(&world, &world, &turnY);
        D3DXMatrixMultiply(&world, &world, &move);
        SetWorld(world);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(_TLVERTEX));
    }
    // Lighting and depth writes are switched back on. The vertex format and texture stay as set
    // here.
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// Lets RenderProc skip DrawSmoke, and its state changes, for characters with no live puff.
static bool HasLivePuff(const _CHARA* chara) {
    for (int32_t i = 0; i < SMOKE_MAX; i++)
        if (chara->Smoke[i].LiveFlag == 1) return true;
    return false;
}

// Each side's sign is scaled 5 times, set 5 above its ResultCenter and turned by that side's
// camera yaw, not the drawn view's. WinTeam gets the win mesh; any other side gets the lose mesh.
static void DrawResultSigns() {
    IDirect3DDevice9* dev = SceneDevice();
    for (int32_t side = 0; side < 2; side++) {
        dev->SetRenderState(D3DRS_LIGHTING, TRUE);
        const D3DXVECTOR3 at = ResultCenter(side);
        D3DXMATRIX scale, rot, move, world;
        D3DXMatrixScaling(&scale, 5.0f, 5.0f, 5.0f);
        D3DXMatrixRotationY(&rot, (float)Camera[side].Degree_Y * DEG_TO_RAD);
        D3DXMatrixTranslation(&move, at.x, at.y + 5.0f, at.z);
        D3DXMatrixMultiply(&world, &scale, &rot);
        D3DXMatrixMultiply(&world, &world, &move);
        SetWorld(world);
        DrawMesh(side == WinTeam ? &Win_x : &Lose_x);
    }
}

// The solid world is drawn first (sky, ground, parts, bases, objects, skinned characters), then
// the arrow and skill objects. Effects that blend or skip depth writes come last.
void RenderProc() {
    if (!SceneDevice()) return;
    DrawSkySphere();
    DrawGround();
    DrawParts(PARTS_MAX, Parts);
    for (int32_t side = 0; side < 2; side++) {
        DrawBase(side);
        DrawObject(&Object[side]);
        for (int32_t member = 0; member < 3; member++) {
            _CHARA* chara = &Chara[side][member];
            CD3DXObject* skin = CharaSkin[side][member];
            if (skin && skin->pFrameRoot) {
                // Skinned frames are rebuilt from the character's Matrix in every view before
                // rendering.
                skin->UpdateFrameMatrices(skin->pFrameRoot, &chara->Matrix);
                skin->Render();
            }
            if (chara->Flag == 2) DrawPiyo(chara);
        }
    }
    DrawArrow();
    DrawObject(&Skill[0].Object);
    DrawObject(&Skill[1].Object);
    DamagedEffect();
    for (int32_t side = 0; side < 2; side++)
        for (int32_t member = 0; member < 3; member++)
            if (HasLivePuff(&Chara[side][member])) DrawSmoke(Chara[side][member].Smoke, Camera[DisplayNo].Degree_Y);
    const _MY_COLOR red = {255, 255, 0, 0};
    for (int32_t side = 0; side < 2; side++)
        for (int32_t member = 0; member < 3; member++)
            if (Chara[side][member].AuraFlag == 1) AuraEffect(Chara[side][member].Pos, 50, 1.2f, 2.0f, 2, red, 5);
    if (GameMode == 2) DrawResultSigns();
    for (int32_t side = 0; side < 2; side++) {
        for (int32_t member = 0; member < 3; member++) {
            const _CHARA* chara = &Chara[side][member];
            if (chara->AttackFlag != 1) continue;
            // RockNum grows by one for each attacking character per call, up to ROCK_MAX. All Rock
            // entries are shared: with two attackers and RockNum at 0, Rock[0] is drawn and
            // stepped around the first attacker, then Rock[0] and Rock[1] around the second.
            if (RockNum < ROCK_MAX) RockNum++;
            const D3DXVECTOR3 centre(chara->Pos.x, chara->Pos.y + 1.0f, chara->Pos.z);
            for (int32_t i = 0; i < RockNum && i < ROCK_MAX; i++) RockEffect(&Rock[i], centre);
        }
    }
    // The throw arc is drawn only for an active character whose HaveFlag is 2 and whose
    // HavePartsNo indexes Parts. The side is passed as LocusFunc's last argument, which it does
    // not use.
    for (int32_t side = 0; side < 2; side++) {
        const _CHARA* chara = ActiveChara(side);
        if (!chara || chara->HaveFlag != 2) continue;
        if (chara->HavePartsNo < 0 || chara->HavePartsNo >= PARTS_MAX) continue;
        LocusFunc(*chara, Parts[chara->HavePartsNo].Throw, side);
    }
}
