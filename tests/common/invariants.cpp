/*
 * Scans the match globals and appends one line for each breach found to a single string, so an
 * empty result means no breach. The first pass checks each part on its own: field ranges,
 * symmetric up and down links, and a bounded walk up its column. The second pass checks each
 * character's carry fields and counts how many characters claim each part. The third checks the
 * blueprint slots of Object[s] and Skill[s].Object. PartIndex turns a link into an index, giving
 * -1 for pointers outside Parts, so no link outside the array is ever used to index it.
 */
#include "common/invariants.h"

#include <cmath>
#include <sstream>

#include "app/game.h"

namespace {

// -999 is the accepted "none" value. For example, IndexOrNone(-999, 3) and IndexOrNone(2, 3) are
// true, while IndexOrNone(3, 3) and IndexOrNone(-1, 3) are false.
bool IndexOrNone(int v, int size) { return v == -999 || (v >= 0 && v < size); }

// Both NaN and infinity fail.
bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bounds are inclusive (48.0 passes, 48.01 fails), and y is not checked.
bool OnField(const D3DXVECTOR3& v) { return v.x >= -48.0f && v.x <= 48.0f && v.z >= -48.0f && v.z <= 48.0f; }

int PartIndex(const _PARTS* p) {
    // Comparing against the one-past-end address puts every pointer outside the array at -1.
    if (p < &Parts[0] || p >= &Parts[PARTS_MAX]) return -1;
    return (int)(p - &Parts[0]);
}

}  // namespace

std::string CheckMatchInvariants(bool onField) {
    std::ostringstream out;
    for (int i = 0; i < PARTS_MAX; i++) {
        const _PARTS& p = Parts[i];
        if (p.State < 0 || p.State > 4) out << "part " << i << ": state " << p.State << "\n";
        if (p.Type < 0 || p.Type > 2) out << "part " << i << ": kind " << p.Type << "\n";
        if (!IndexOrNone(p.CharaNo, 3)) out << "part " << i << ": holder " << p.CharaNo << "\n";
        if (p.Team < 0 || p.Team > 1) out << "part " << i << ": side " << p.Team << "\n";
        // MyNo must equal the part's own array index.
        if (p.MyNo != i) out << "part " << i << ": own index " << p.MyNo << "\n";
        if (!Finite(p.Pos) || !Finite(p.Plus)) out << "part " << i << ": position or velocity not finite\n";
        // State 1 parts are exempt, and characters are checked separately below.
        if (onField && p.State != 1 && !OnField(p.Pos))
            out << "part " << i << ": off the field at " << p.Pos.x << ", " << p.Pos.z << "\n";
        // Links must be symmetric: if part 2's UpParts is &Parts[5], then Parts[5].DownParts must
        // be &Parts[2].
        if (p.UpParts != nullptr) {
            int up = PartIndex(p.UpParts);
            if (up < 0) out << "part " << i << ": upper link outside the parts\n";
            else if (up == i) out << "part " << i << ": docked on itself\n";
            else if (Parts[up].DownParts != &p) out << "part " << i << ": upper link " << up << " has no back link\n";
        }
        if (p.DownParts != nullptr) {
            int down = PartIndex(p.DownParts);
            if (down < 0) out << "part " << i << ": lower link outside the parts\n";
            else if (down == i) out << "part " << i << ": rests on itself\n";
            else if (Parts[down].UpParts != &p) out << "part " << i << ": lower link " << down << " has no back link\n";
        }
        // Parts in state 1 (carried) or state 4 (fitted, as the blueprint check below requires)
        // may have no links at all.
        if ((p.State == 1 || p.State == 4) && (p.UpParts != nullptr || p.DownParts != nullptr))
            out << "part " << i << ": linked while in state " << p.State << "\n";
        // Walking up from any part must end within the number of parts.
        const _PARTS* q = &p;
        int steps = 0;
        // The walk stops at null, at a pointer outside Parts, or once steps passes PARTS_MAX. A
        // loop-free column of k parts starting here ends at steps == k, which is at most
        // PARTS_MAX, so only a loop can reach PARTS_MAX + 1.
        while (q != nullptr && PartIndex(q) >= 0 && steps <= PARTS_MAX) {
            q = q->UpParts;
            steps++;
        }
        if (steps > PARTS_MAX) out << "part " << i << ": its column has a loop\n";
    }

    // The number of characters claiming each part as carried.
    int carriers[PARTS_MAX] = {};
    for (int s = 0; s < 2; s++) {
        if (TurnCnt[s] < 0 || TurnCnt[s] > 2) out << "side " << s << ": active member " << TurnCnt[s] << "\n";
        for (int m = 0; m < 3; m++) {
            const _CHARA& c = Chara[s][m];
            // The label prints side and member together, so "chara 12" means side 1, member 2.
            if (!IndexOrNone(c.HavePartsNo, PARTS_MAX)) out << "chara " << s << m << ": carried " << c.HavePartsNo << "\n";
            if (!IndexOrNone(c.TouchPartsNo, PARTS_MAX)) out << "chara " << s << m << ": candidate " << c.TouchPartsNo << "\n";
            if (!Finite(c.Pos) || !Finite(c.Plus)) out << "chara " << s << m << ": position or velocity not finite\n";
            if (onField && !OnField(c.Pos)) out << "chara " << s << m << ": off the field\n";
            if (c.HaveFlag < 0 || c.HaveFlag > 2) out << "chara " << s << m << ": carry state " << c.HaveFlag << "\n";
            // A character with HaveFlag 0 is not counted, even when HavePartsNo names a part.
            if (c.HaveFlag > 0) {
                if (c.HavePartsNo < 0) {
                    out << "chara " << s << m << ": carries nothing with carry state " << c.HaveFlag << "\n";
                } else {
                    carriers[c.HavePartsNo]++;
                    if (Parts[c.HavePartsNo].State != 1)
                        out << "chara " << s << m << ": its part " << c.HavePartsNo << " is not carried\n";
                }
            }
        }
    }
    // A part in state 1 needs exactly one carrier. Any part claimed by two or more characters is
    // reported whatever its state.
    for (int i = 0; i < PARTS_MAX; i++) {
        if (carriers[i] > 1) out << "part " << i << ": carried by " << carriers[i] << " characters\n";
        if (Parts[i].State == 1 && carriers[i] == 0) out << "part " << i << ": carried by nobody\n";
    }

    for (int s = 0; s < 2; s++) {
        // Each side has two blueprints; k is 0 for Object[s] and 1 for the skill's object.
        const _OBJECT* objects[2] = {&Object[s], &Skill[s].Object};
        for (int k = 0; k < 2; k++) {
            const _OBJECT* o = objects[k];
            // A count out of range skips its slots, so SetParts is never read past
            // OBJECT_PARTS_MAX.
            if (o->PartsNum < 0 || o->PartsNum > OBJECT_PARTS_MAX) {
                out << "blueprint " << s << "/" << k << ": slot count " << o->PartsNum << "\n";
                continue;
            }
            for (int e = 0; e < o->PartsNum; e++) {
                const _SET_PARTS& r = o->SetParts[e];
                if (!IndexOrNone(r.PartsNo, PARTS_MAX))
                    out << "blueprint " << s << "/" << k << " slot " << e << ": part " << r.PartsNo << "\n";
                else if (r.SetFlag && (r.PartsNo < 0 || Parts[r.PartsNo].State != 4))
                    out << "blueprint " << s << "/" << k << " slot " << e << ": filled without a fitted part\n";
            }
        }
    }
    // No breach stops the scan, so every one found appears in the result.
    return out.str();
}
