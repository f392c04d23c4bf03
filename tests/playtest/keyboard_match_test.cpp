// Whole matches against the computer opponent played from the keyboard alone, the way a person
// plays: steer with Left and Right, walk with Up, set the base with C, take and put down with D.
// The player walks to the nearest free part of the kind the first open slot wants, takes it,
// carries it toward that slot over its own base and puts it down when facing the slot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/game.h"
#include "common/invariants.h"
#include "compat/testing/testing.h"
#include "tools/playscript/runner.h"

namespace {

const int kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, 'C', 'D'};

// Heading in degrees (0 faces +z, 90 faces +x) from one point to another.
float HeadingTo(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    float h = atan2f(to.x - from.x, to.z - from.z) * 57.29578f;
    return h < 0.0f ? h + 360.0f : h;
}

// Signed turn from heading b to heading a, -180..180.
float TurnBetween(float a, float b) {
    float d = a - b;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

// Holds the keys for this frame for side 0's active character.
class KeyboardPlayer {
public:
    void Press(int32_t frame) {
        for (int k : kKeys) TestSetKey(k, false);
        if (putWait_ > 0) putWait_--;
        const _CHARA* c = &Chara[0][TurnCnt[0]];
        // Every other frame, so a take or put key is released between presses.
        if (GameMode != 1 || c->Flag != 0 || c->TakeFlag != 0 || c->AttackFlag != 0 || (frame & 1) == 0) return;

        if (Object[0].BaseState == 0) {
            // Walk off the centre, where the computer drops its base, then set ours.
            TestSetKey(startWalk_-- > 0 ? VK_UP : 'C', true);
            return;
        }
        if (Object[0].BaseState != 1) return;

        int slot = -1;
        for (int i = 0; i < Object[0].PartsNum; i++) {
            if (!Object[0].SetParts[i].SetFlag) {
                slot = i;
                break;
            }
        }
        if (slot < 0) return;
        const D3DXVECTOR3 slotPos = Object[0].Parts[slot].Pos;

        if (c->HaveFlag == 1) {
            const float dx = slotPos.x - c->Pos.x, dz = slotPos.z - c->Pos.z;
            const float turn = TurnBetween(HeadingTo(c->Pos, slotPos), (float)c->Degree_Y);
            if (dx * dx + dz * dz < 16.0f && fabsf(turn) < 10.0f && putWait_ == 0) {
                TestSetKey('D', true);
                putWait_ = 30;
                return;
            }
            Steer(c, slotPos);
            return;
        }

        int best = -1;
        float bestDist = 1e9f;
        for (int i = 0; i < 64; i++) {
            const _PARTS& p = Parts[i];
            if (p.State != 2 || p.SkillFlag == 1 || p.CharaNo >= 0 || p.Type != Object[0].Parts[slot].Type) continue;
            const float dx = p.Pos.x - c->Pos.x, dz = p.Pos.z - c->Pos.z;
            if (dx * dx + dz * dz < bestDist) {
                bestDist = dx * dx + dz * dz;
                best = i;
            }
        }
        if (best < 0) return;
        if (c->TouchPartsNo == best) {
            TestSetKey('D', true);
        } else {
            Steer(c, Parts[best].Pos);
        }
    }

private:
    static void Steer(const _CHARA* c, const D3DXVECTOR3& to) {
        const float turn = TurnBetween(HeadingTo(c->Pos, to), (float)c->Degree_Y);
        if (turn > 3.0f) TestSetKey(VK_RIGHT, true);
        if (turn < -3.0f) TestSetKey(VK_LEFT, true);
        if (fabsf(turn) < 30.0f) TestSetKey(VK_UP, true);
    }

    int startWalk_ = 30;
    int putWait_ = 0;
};

struct MatchResult {
    int32_t DecidedAt = 0;
    int32_t Winner = -999;
    int32_t Filled = 0;
    std::string Broken;
};

MatchResult PlayMatch(unsigned seed, int32_t frames) {
    MatchResult r;
    RunnerOptions opt;
    opt.Seed = seed;
    if (!RunnerSetUp(opt)) {
        RunnerTearDown();
        r.Broken = "the match could not be set up";
        return r;
    }
    KeyboardPlayer player;
    for (int32_t f = 1; f <= frames && r.DecidedAt == 0; f++) {
        player.Press(f);
        RunnerFrame();
        const std::string broken = CheckMatchInvariants(f >= 2);
        if (!broken.empty() && r.Broken.empty()) r.Broken = "frame " + std::to_string(f) + ": " + broken;
        if (GameMode == 2) {
            r.DecidedAt = f;
            r.Winner = WinTeam;
        }
    }
    r.Filled = FilledSlots(&Object[0]);
    for (int k : kKeys) TestSetKey(k, false);
    RunnerTearDown();
    return r;
}

}  // namespace

// A keyboard player who only walks, takes and puts down builds its house and beats the computer
// opponent: taking by walking into a part, carrying, putting down over the base and fitting all
// work together from the keys. Each seed is one repeatable match; the simple player
// can get stuck behind parts or be beaten now and then, so most of the matches must be won.
TEST(KeyboardMatch, APlayerFromTheKeyboardBeatsTheComputer) {
    const unsigned seeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int wins = 0;
    std::string results;
    for (unsigned seed : seeds) {
        const MatchResult r = PlayMatch(seed, 12000);
        EXPECT_EQ(r.Broken, "") << "seed " << seed;
        results += " seed " + std::to_string(seed) + ": winner " + std::to_string(r.Winner) + " at frame " +
                   std::to_string(r.DecidedAt) + ", " + std::to_string(r.Filled) + " slots;";
        if (r.Winner == 0) {
            wins++;
            EXPECT_EQ(r.Filled, Object[0].PartsNum) << "seed " << seed;
        }
    }
    EXPECT_GE(wins, 7) << results;
}
