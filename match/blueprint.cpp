// Blueprint files, fitting parts into blueprint slots, and the completeness test.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/win/files.h"
#include "match/match.h"
#include "platform/sound.h"
#include "platform/unread.h"

namespace {

// Longest line the format allows, line feed not counted.
const size_t kMaxLine = 254;

// One line at a time from a text file; a carriage return before the line feed is dropped.
class LineReader {
public:
    explicit LineReader(FILE* f) : f_(f) {}
    // False at the end of the file or for a line longer than the format allows.
    bool Next(std::string* line) {
        line->clear();
        int c;
        bool any = false;
        while ((c = fgetc(f_)) != EOF) {
            any = true;
            if (c == '\n') break;
            line->push_back((char)c);
            if (line->size() > kMaxLine + 1) return false;
        }
        ended_ = !any;
        if (!any) return false;
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return line->size() <= kMaxLine;
    }
    // True when the last Next found the file already at its end.
    bool Ended() const { return ended_; }

private:
    FILE* f_;
    bool ended_ = false;
};

struct SlotRecord {
    int Index;
    int Type;
    int Degree_X, Degree_Y, Degree_Z;
    float x, y, z;
};

// The integer that starts at the 10th character of a labelled line.
bool LabelledInt(const std::string& line, int* value) {
    if (line.size() < 10) return false;
    long v = strtol(line.c_str() + 9, nullptr, 10);
    if (v < -100000 || v > 100000) return false;
    *value = (int)v;
    return true;
}

bool ReadInt(LineReader* in, std::string* line, int* value) {
    if (!in->Next(line)) return false;
    *value = atoi(line->c_str());
    return true;
}

bool ReadFloat(LineReader* in, std::string* line, float* value) {
    if (!in->Next(line)) return false;
    *value = (float)atof(line->c_str());
    return std::isfinite(*value);
}

// Reads and checks the whole file; the caller's record is written only when all of it is sound. A file
// with a count, index or kind out of range is refused like a missing one, never read past its end.
bool ReadBlueprint(FILE* f, int* count, SlotRecord* slots) {
    LineReader in(f);
    std::string line;
    int n = 0;
    if (!in.Next(&line) || !LabelledInt(line, &n)) return false;
    if (n < 0 || n > OBJECT_PARTS_MAX) return false;
    if (!in.Next(&line)) return false;
    bool seen[OBJECT_PARTS_MAX] = {};
    for (int k = 0; k < n; k++) {
        SlotRecord& r = slots[k];
        if (!in.Next(&line) || !LabelledInt(line, &r.Index)) return false;
        if (r.Index < 0 || r.Index >= n || seen[r.Index]) return false;
        seen[r.Index] = true;
        if (!ReadInt(&in, &line, &r.Type) || r.Type < 0 || r.Type > 2) return false;
        if (!ReadInt(&in, &line, &r.Degree_X)) return false;
        if (!ReadInt(&in, &line, &r.Degree_Y)) return false;
        if (!ReadInt(&in, &line, &r.Degree_Z)) return false;
        if (!ReadFloat(&in, &line, &r.x)) return false;
        if (!ReadFloat(&in, &line, &r.y)) return false;
        if (!ReadFloat(&in, &line, &r.z)) return false;
        // The separator line is read and its text ignored; the last record may also end the file without one.
        if (!in.Next(&line) && !(k == n - 1 && in.Ended())) return false;
    }
    *count = n;
    return true;
}

// The path, as the game asked for it, of the file the last OpenObject could not read; empty after
// a file that was read. ObjectLoadError names it beside its message.
std::string UnreadObjectFile;

}  // namespace

int OpenObject(const char* fn, _OBJECT* TmpObject) {
    UnreadObjectFile = fn ? fn : "";
    // Only a regular file opens: a folder or a pipe is refused at once, as a missing file.
    FILE* f = OpenGameFileStream(fn);
    if (!f) return 0;
    int n = 0;
    SlotRecord slots[OBJECT_PARTS_MAX];
    bool ok = ReadBlueprint(f, &n, slots);
    fclose(f);
    if (!ok) return 0;
    UnreadObjectFile.clear();

    TmpObject->PartsNum = n;
    for (int k = 0; k < n; k++) {
        const SlotRecord& r = slots[k];
        _PARTS* slot = &TmpObject->Parts[r.Index];
        slot->State = 2;
        slot->Type = r.Type;
        slot->Degree_X = r.Degree_X;
        slot->Degree_Y = r.Degree_Y;
        slot->Degree_Z = r.Degree_Z;
        slot->Pos = D3DXVECTOR3(r.x, r.y, r.z);
        if (r.Degree_X == 0 && r.Degree_Y == 0 && r.Degree_Z == 0) {
            D3DXMatrixIdentity(&slot->RotMatrix);
        } else {
            D3DXMatrixRotationYawPitchRoll(&slot->RotMatrix, r.Degree_Y * 0.017453292f, r.Degree_X * 0.017453292f,
                                           r.Degree_Z * 0.017453292f);
        }
        D3DXMATRIX trans;
        D3DXMatrixTranslation(&trans, r.x, r.y, r.z);
        D3DXMatrixMultiply(&slot->Matrix, &slot->RotMatrix, &trans);
    }
    return 1;
}

void ObjectLoadError() {
    // The message names no file: the path goes to stderr beside it. The program cannot go on without
    // the blueprint, so the quit that follows ends it with a failure status.
    if (!UnreadObjectFile.empty()) NameUnusableFile(UnreadObjectFile.c_str(), FILE_UNREAD);
    MessageBoxA(NULL, "オブジェクトが正常に読み込めませんでした。", "エラー", MB_OK);
    DataErrorFlag = true;
    PostQuitMessage(0);
}

void SetObject(_OBJECT* TmpObject, _PARTS* TmpParts, int num) {
    if (TmpObject->BaseState != 1) return;
    for (int e = 0; e < TmpObject->PartsNum; e++) {
        if (TmpObject->SetParts[e].SetFlag) continue;
        _PARTS* slot = &TmpObject->Parts[e];
        for (int p = 0; p < num; p++) {
            _PARTS* part = &TmpParts[p];
            if (part->State != 3) continue;
            if (TmpObject->SetParts[e].SetFlag) continue;
            if (Collision(&part->Sphere, &slot->Sphere) != 1) continue;
            D3DXVECTOR3 d = part->Sphere.Pos - slot->Sphere.Pos;
            if (!(sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < 1.5f)) continue;
            if (part->Type != slot->Type) continue;

            // The part leaves any stack for good: its neighbours must not keep pointing at it.
            if (part->DownParts && part->DownParts->UpParts == part) part->DownParts->UpParts = nullptr;
            if (part->UpParts && part->UpParts->DownParts == part) {
                _PARTS* upper = part->UpParts;
                upper->DownParts = nullptr;
                if (upper->State == 2) upper->State = 3;
            }
            int myNo = part->MyNo;
            *part = *slot;
            part->MyNo = myNo;
            TmpObject->SetParts[e].PartsNo = p;
            TmpObject->SetParts[e].SetFlag = true;
            part->State = 4;
            part->Plus = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            // The slot's stored matrix was built before the blueprint was placed; place the part where it is.
            D3DXMATRIX rot, trans;
            D3DXMatrixRotationYawPitchRoll(&rot, part->Degree_Y * 0.017453292f, part->Degree_X * 0.017453292f,
                                           part->Degree_Z * 0.017453292f);
            D3DXMatrixTranslation(&trans, part->Pos.x, part->Pos.y, part->Pos.z);
            D3DXMatrixMultiply(&part->Matrix, &rot, &trans);
            MyPlaySound(lpCorrect, SOUND_POOL);
        }
    }
}

bool JudgeObject(_OBJECT* TmpObject) {
    bool complete = true;
    for (int e = 0; e < TmpObject->PartsNum; e++) {
        if (TmpObject->SetParts[e].SetFlag != true) complete = false;
    }
    return complete;
}
