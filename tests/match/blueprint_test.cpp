// Blueprint files, fitting falling parts into slots, and the completeness test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "compat/testing/testing.h"
#include "harness.h"
#include "workdir.h"

namespace {

// Binary mode writes the text byte for byte, so carriage returns reach the reader unchanged. The
// ASSERT only returns from this helper and does not stop the calling test.
void WriteFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// One slot record: an index line "Parts_No=N", then kind, three angles and three coordinates on
// their own lines, then a separator of eight dashes. For example, Record(1, "1", "0", "90", "0",
// "-2.5", "0", "2") describes slot 1 of kind 1, turned 90 about Y, at (-2.5, 0, 2).
std::string Record(int index, const std::string& kind, const std::string& ax, const std::string& ay,
                   const std::string& az, const std::string& x, const std::string& y, const std::string& z) {
    return "Parts_No=" + std::to_string(index) + "\n" + kind + "\n" + ax + "\n" + ay + "\n" + az + "\n" + x + "\n" +
           y + "\n" + z + "\n--------\n";
}

// The count line is followed by a second line, "slots", which later tests lengthen to probe the
// line-length limit.
std::string Header(int count) { return "PartsNum=" + std::to_string(count) + "\nslots\n"; }

// The same text with a carriage return before every line feed.
std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        // Only line feeds gain a carriage return; a CR already in the text is copied as it is.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The record for index i depends only on i, so any order of the three indices describes the same
// slots. Index 1, for example, is kind 1, Y angle 90, at x -2.5, z 2.
std::string ThreeSlots(const int* order) {
    std::string s = Header(3);
    const char* kinds[3] = {"0", "1", "2"};
    const char* xs[3] = {"1", "-2.5", "4"};
    for (int k = 0; k < 3; k++) {
        int i = order[k];
        s += Record(i, kinds[i], "0", std::to_string(90 * i), "0", xs[i], "0", std::to_string(2 * i));
    }
    return s;
}

// Every object starts fully zeroed, padding included, so byte comparisons between two objects mean
// something.
std::unique_ptr<_OBJECT> Blank() {
    std::unique_ptr<_OBJECT> o(new _OBJECT);
    memset(static_cast<void*>(o.get()), 0, sizeof(_OBJECT));
    return o;
}

// Compares raw bytes; only meaningful for objects that both began as Blank.
bool SameBytes(const _OBJECT& a, const _OBJECT& b) { return memcmp(&a, &b, sizeof(_OBJECT)) == 0; }

class Blueprint : public ::testing::Test {
protected:
    ScratchDir dir_;
};

TEST_F(Blueprint, ReadsSlotsInAnyOrderWithTheirMatrices) {
    const int inOrder[3] = {0, 1, 2}, shuffled[3] = {2, 0, 1};
    WriteFile(ScratchDir::Object("a.txt"), ThreeSlots(inOrder));
    WriteFile(ScratchDir::Object("b.txt"), ThreeSlots(shuffled));
    auto a = Blank(), b = Blank();
    EXPECT_EQ(OpenObject(".\\Data\\Object\\a.txt", a.get()), 1);
    EXPECT_EQ(OpenObject(".\\Data\\Object\\b.txt", b.get()), 1);
    // Identical bytes show that record order in the file does not affect the result.
    EXPECT_TRUE(SameBytes(*a, *b));

    EXPECT_EQ(a->PartsNum, 3);
    const _PARTS& s0 = a->Parts[0];
    // The reader marks each slot it loads with State 2.
    EXPECT_EQ(s0.State, 2);
    EXPECT_EQ(s0.Type, 0);
    EXPECT_EQ(s0.Pos, D3DXVECTOR3(1, 0, 0));
    D3DXMATRIX id, t;
    D3DXMatrixIdentity(&id);
    D3DXMatrixTranslation(&t, 1, 0, 0);
    // Zero angles give an identity rotation, and the world matrix is then just the translation to
    // Pos.
    EXPECT_EQ(memcmp(&s0.RotMatrix, &id, sizeof(id)), 0);
    EXPECT_EQ(memcmp(&s0.Matrix, &t, sizeof(t)), 0);

    const _PARTS& s1 = a->Parts[1];
    EXPECT_EQ(s1.Type, 1);
    EXPECT_EQ(s1.Degree_Y, 90);
    EXPECT_EQ(s1.Pos, D3DXVECTOR3(-2.5f, 0, 2));
    // Slot 1 is turned 90 about Y and placed at (-2.5, 0, 2). Local forward (0, 0, 1) becomes one
    // unit along +x, then moves with the translation: (-1.5, 0, 2).
    D3DXVECTOR3 ahead(0, 0, 1), turned;
    D3DXVec3TransformCoord(&turned, &ahead, &s1.Matrix);
    EXPECT_NEAR(turned.x, -2.5f + 1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 2.0f, 1e-5f);
}

// The reader writes only the fields a record supplies. Sphere radius, slots past the count,
// SetParts, DrawFlag and BaseState keep what they held before.
TEST_F(Blueprint, LeavesWhatTheReaderDoesNotOwn) {
    WriteFile(ScratchDir::Object("one.txt"), Header(1) + Record(0, "2", "0", "0", "0", "0", "0", "0"));
    auto o = Blank();
    o->Parts[0].Sphere.Radius = 4.0f;
    o->Parts[5].Type = 1;
    o->SetParts[0].PartsNo = 17;
    o->DrawFlag = true;
    o->BaseState = 2;
    EXPECT_EQ(OpenObject(".\\Data\\Object\\one.txt", o.get()), 1);
    EXPECT_EQ(o->Parts[0].Sphere.Radius, 4.0f);
    EXPECT_EQ(o->Parts[5].Type, 1);
    EXPECT_EQ(o->SetParts[0].PartsNo, 17);
    EXPECT_TRUE(o->DrawFlag);
    EXPECT_EQ(o->BaseState, 2);
}

TEST_F(Blueprint, NumbersReadLikeTheStandardConversions) {
    // Each value is read from its leading number, as atoi and atof do: "2 box" gives 2, "x45"
    // gives 0, "  180" skips the spaces, and "-3.5e1" gives -35.
    WriteFile(ScratchDir::Object("n.txt"), Header(1) + Record(0, "2 box", "x45", "-90", "  180", "-3.5e1", "2", "0.25"));
    auto o = Blank();
    ASSERT_EQ(OpenObject(".\\Data\\Object\\n.txt", o.get()), 1);
    EXPECT_EQ(o->Parts[0].Type, 2);
    EXPECT_EQ(o->Parts[0].Degree_X, 0);
    EXPECT_EQ(o->Parts[0].Degree_Y, -90);
    EXPECT_EQ(o->Parts[0].Degree_Z, 180);
    EXPECT_EQ(o->Parts[0].Pos, D3DXVECTOR3(-35.0f, 2.0f, 0.25f));
}

TEST_F(Blueprint, CarriageReturnsBeforeLineFeedsReadTheSame) {
    const int inOrder[3] = {0, 1, 2};
    const std::string lf = ThreeSlots(inOrder), crlf = Crlf(lf);
    // A longest allowed line ending in CR LF is still accepted.
    std::string longest = Header(1) + Record(0, "1", "0", "0", "0", "0", "0", "0");
    // The five-letter line becomes 254 characters. With CR LF added it must still be accepted,
    // while 255 dashes below are rejected.
    longest.replace(longest.find("slots"), 5, std::string(254, 's'));
    const std::string longestCrlf = Crlf(longest);
    WriteFile(ScratchDir::Object("lf.txt"), lf);
    WriteFile(ScratchDir::Object("crlf.txt"), crlf);
    WriteFile(ScratchDir::Object("long.txt"), longestCrlf);
    auto a = Blank(), b = Blank(), c = Blank();
    EXPECT_EQ(OpenObject(".\\Data\\Object\\lf.txt", a.get()), 1);
    EXPECT_EQ(OpenObject(".\\Data\\Object\\crlf.txt", b.get()), 1);
    EXPECT_TRUE(SameBytes(*a, *b));
    EXPECT_EQ(OpenObject(".\\Data\\Object\\long.txt", c.get()), 1);
}

// The separator after the last record is never read: a file may end right after the last z line
// and reads like the same file with its separator.
TEST_F(Blueprint, LastRecordMayEndTheFile) {
    const int inOrder[3] = {0, 1, 2}, shuffled[3] = {2, 0, 1};
    const std::string sep = "--------\n";
    struct Case {
        const char* what;
        std::string full;  // the file with the separator after its last record
        std::string tail;  // what the file without it lacks
    } cases[] = {
        {"with the separator", ThreeSlots(inOrder), ""},
        {"without the separator", ThreeSlots(inOrder), sep},
        {"without the separator or the last line feed", ThreeSlots(inOrder), "\n" + sep},
        {"records out of order, without the separator", ThreeSlots(shuffled), sep},
        {"CR LF, without the separator", Crlf(ThreeSlots(inOrder)), Crlf(sep)},
        {"CR LF, without the separator or the last line end", Crlf(ThreeSlots(inOrder)), Crlf("\n" + sep)},
        {"one record, without the separator", Header(1) + Record(0, "2", "0", "90", "0", "1", "0", "-4"), sep},
    };
    for (const Case& c : cases) {
        // Guards the table itself: the tail must really be a suffix of the full text.
        ASSERT_GE(c.full.size(), c.tail.size());
        ASSERT_EQ(c.full.compare(c.full.size() - c.tail.size(), c.tail.size(), c.tail), 0) << c.what;
        WriteFile(ScratchDir::Object("full.txt"), c.full);
        // end.txt is the full text with the tail cut off.
        WriteFile(ScratchDir::Object("end.txt"), c.full.substr(0, c.full.size() - c.tail.size()));
        auto expected = Blank(), o = Blank();
        ASSERT_EQ(OpenObject(".\\Data\\Object\\full.txt", expected.get()), 1) << c.what;
        // A nonzero count shows the reference file actually loaded slots, so the comparison below
        // is not between two blanks.
        EXPECT_NE(expected->PartsNum, 0) << c.what;
        EXPECT_EQ(OpenObject(".\\Data\\Object\\end.txt", o.get()), 1) << c.what;
        EXPECT_TRUE(SameBytes(*o, *expected)) << c.what;
    }
}

// A count of zero reads successfully. It touches no slot, and the blueprint counts as complete at
// once.
TEST_F(Blueprint, EmptyBlueprintIsCompleteAtOnce) {
    WriteFile(ScratchDir::Object("zero.txt"), Header(0));
    auto o = Blank();
    o->Parts[0].Type = 2;
    EXPECT_EQ(OpenObject(".\\Data\\Object\\zero.txt", o.get()), 1);
    EXPECT_EQ(o->PartsNum, 0);
    EXPECT_EQ(o->Parts[0].Type, 2);
    EXPECT_TRUE(JudgeObject(o.get()));
}

TEST_F(Blueprint, BrokenFilesAreRejectedLikeMissingOnes) {
    const std::string good0 = Record(0, "0", "0", "0", "0", "1", "2", "3");
    const std::string good1 = Record(1, "1", "0", "0", "0", "1", "2", "3");
    std::string overlong = good1;
    // The separator becomes 255 dashes, one past the longest line accepted.
    overlong.replace(overlong.find("--------"), 8, std::string(255, '-'));
    std::string shortByOne = Header(2) + good0 + good1;
    // Erasing from the last "3\n" removes both the z line and the separator of the final record.
    shortByOne.erase(shortByOne.rfind("3\n"));  // last record stops before its z line
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"count above 256", Header(257) + good0},
        {"negative count", Header(-1)},
        {"index 256", Header(1) + Record(256, "0", "0", "0", "0", "0", "0", "0")},
        {"negative index", Header(1) + Record(-1, "0", "0", "0", "0", "0", "0", "0")},
        {"index beyond the count", Header(2) + good0 + Record(2, "0", "0", "0", "0", "0", "0", "0")},
        {"kind 3", Header(1) + Record(0, "3", "0", "0", "0", "0", "0", "0")},
        {"kind -1", Header(1) + Record(0, "-1", "0", "0", "0", "0", "0", "0")},
        {"repeated index", Header(2) + good0 + Record(0, "1", "0", "0", "0", "0", "0", "0")},
        {"one record missing", Header(2) + good0},
        {"separator missing between two records", Header(2) + good0.substr(0, good0.size() - 9) + good1},
        {"record cut short", shortByOne},
        {"header shorter than 10 characters", "Num=1\nslots\n" + good0},
        {"index line shorter than 10 characters", Header(1) + "No=0\n0\n0\n0\n0\n0\n0\n0\n-\n"},
        {"line longer than 254 characters", Header(2) + good0 + overlong},
        {"coordinate not a number", Header(1) + Record(0, "0", "0", "0", "0", "nan", "0", "0")},
        {"empty file", ""},
    };
    // Every broken file must return 0 and leave the object byte for byte as it was, even where
    // earlier records were valid.
    for (const Case& c : cases) {
        WriteFile(ScratchDir::Object("bad.txt"), c.text);
        auto o = Blank();
        // Nonzero values before the read make any stray write visible in the byte comparison.
        o->PartsNum = 5;
        o->Parts[0].Type = 1;
        auto before = Blank();
        memcpy(static_cast<void*>(before.get()), o.get(), sizeof(_OBJECT));
        EXPECT_EQ(OpenObject(".\\Data\\Object\\bad.txt", o.get()), 0) << c.what;
        EXPECT_TRUE(SameBytes(*o, *before)) << c.what;
    }
    auto o = Blank();
    // A file that does not exist is rejected the same way.
    EXPECT_EQ(OpenObject(".\\Data\\Object\\missing.txt", o.get()), 0);
}

// ObjectLoadError shows its message under its caption and posts a quit message.
TEST(ObjectLoadError, ShowsItsMessageAndAsksToQuit) {
    TestClearMessageBoxes();
    ObjectLoadError();
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "オブジェクトが正常に読み込めませんでした。");
    EXPECT_EQ(TestMessageBoxes()[0].caption, "エラー");
    MSG msg;
    bool quit = false;
    // Drains the thread's queue, looking for the WM_QUIT that ObjectLoadError posted.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
    // Resets the test window layer after the message box and the posted quit.
    TestResetWindowLayer();
}

// ---------------------------------------------------------------- fitting

class Fitting : public ::testing::Test {
protected:
    // Eight parts rest (State 2) far away at x = 100 + 10i, out of reach of every slot. The base
    // is in state 1, with three kind-0 slots at (0, 5, 0), (4, 5, 0) and (8, 5, 0), each turned 90
    // about Y. PartsNo -999 marks a slot as never written.
    void SetUp() override {
        obj_ = Blank();
        memset(static_cast<void*>(parts_), 0, sizeof(parts_));
        for (int i = 0; i < 8; i++) {
            parts_[i].State = 2;
            parts_[i].MyNo = i;
            parts_[i].Sphere.Radius = 1.7f;
            parts_[i].Pos = parts_[i].Sphere.Pos = D3DXVECTOR3(100.0f + 10 * i, 0, 0);
        }
        obj_->BaseState = 1;
        obj_->PartsNum = 3;
        for (int e = 0; e < 3; e++) {
            _PARTS& s = obj_->Parts[e];
            s.Type = 0;
            s.State = 2;
            s.Pos = s.Sphere.Pos = D3DXVECTOR3(4.0f * e, 5, 0);
            s.Sphere.Radius = 1.7f;
            s.Degree_Y = 90;
            obj_->SetParts[e].PartsNo = -999;
        }
    }
    // Marks a part as falling (State 3) of the given kind at the given point. A nonzero Plus lets
    // tests see that a fit clears it.
    void Falling(int p, int type, D3DXVECTOR3 at) {
        parts_[p].State = 3;
        parts_[p].Type = type;
        parts_[p].Pos = parts_[p].Sphere.Pos = at;
        parts_[p].Plus = D3DXVECTOR3(0.1f, -0.3f, 0);
    }
    std::unique_ptr<_OBJECT> obj_;
    _PARTS parts_[8];
};

// Only a falling part of the slot's kind, over a base in state 1, is fitted. With both radii 1.7,
// the cutoff lies between 1.49 and 1.5 units.
TEST_F(Fitting, DistanceKindStateAndBaseDecide) {
    struct Case {
        const char* what;
        int baseState, state, type;
        float offset;
        bool fitted;
    } cases[] = {
        {"1.49 away", 1, 3, 0, 1.49f, true},
        {"1.5 away", 1, 3, 0, 1.5f, false},
        {"wrong kind", 1, 3, 1, 0.1f, false},
        {"resting", 1, 2, 0, 0.0f, false},
        {"carried", 1, 1, 0, 0.0f, false},
        {"base dropping", 2, 3, 0, 0.0f, false},
        {"no base", 0, 3, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Calling SetUp again gives each case a fresh object and fresh parts.
        SetUp();
        obj_->BaseState = c.baseState;
        Falling(2, c.type, obj_->Parts[0].Pos + D3DXVECTOR3(0, c.offset, 0));
        parts_[2].State = c.state;
        SetObject(obj_.get(), parts_, 8);
        EXPECT_EQ(parts_[2].State == 4, c.fitted) << c.what;
        EXPECT_EQ(obj_->SetParts[0].SetFlag, c.fitted) << c.what;
        EXPECT_EQ(obj_->SetParts[0].PartsNo, c.fitted ? 2 : -999) << c.what;
    }
}

TEST_F(Fitting, FittedPartBecomesTheSlotAndKeepsItsOwnIndex) {
    Falling(5, 0, D3DXVECTOR3(0.5f, 5.5f, 0));
    // Nonzero skill, character, team and throw fields show which ones a fit resets.
    parts_[5].SkillFlag = 1;
    parts_[5].SkillState = 1;
    parts_[5].CharaNo = 2;
    parts_[5].Team = 1;
    parts_[5].Throw.State = 2;
    SetObject(obj_.get(), parts_, 8);
    const _PARTS& p = parts_[5];
    EXPECT_EQ(p.State, 4);
    // The part snaps to the slot's position and takes its Y angle. Motion, skill, character and
    // throw state are cleared, and MyNo keeps its own index.
    EXPECT_EQ(p.Pos, obj_->Parts[0].Pos);
    EXPECT_EQ(p.Degree_Y, 90);
    EXPECT_EQ(p.Plus, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(p.SkillFlag, 0);
    EXPECT_EQ(p.SkillState, 0);
    EXPECT_EQ(p.CharaNo, 0);
    EXPECT_EQ(p.Throw.State, 0);
    EXPECT_EQ(p.MyNo, 5);
    // Its world matrix already stands at the slot.
    EXPECT_NEAR(p.Matrix._41, 0.0f, 1e-6f);
    EXPECT_NEAR(p.Matrix._42, 5.0f, 1e-6f);
}

TEST_F(Fitting, LowerSlotAndLowerPartWin) {
    // Slots 0 and 1 both in reach of part 6: slot 0 takes it, slot 1 stays open.
    obj_->Parts[1].Pos = obj_->Parts[1].Sphere.Pos = D3DXVECTOR3(1.0f, 5, 0);
    Falling(6, 0, D3DXVECTOR3(0.5f, 5, 0));
    SetObject(obj_.get(), parts_, 8);
    EXPECT_EQ(obj_->SetParts[0].PartsNo, 6);
    EXPECT_FALSE(obj_->SetParts[1].SetFlag);

    // Parts 3 and 7 both in reach of slot 2: part 3 is fitted, part 7 keeps falling.
    Falling(3, 0, D3DXVECTOR3(8.2f, 5, 0));
    Falling(7, 0, D3DXVECTOR3(7.8f, 5, 0));
    SetObject(obj_.get(), parts_, 8);
    EXPECT_EQ(obj_->SetParts[2].PartsNo, 3);
    EXPECT_EQ(parts_[7].State, 3);
}

TEST_F(Fitting, ZeroRadiusSlotNeedsThePartsOwnReach) {
    // The slot has no radius, and the part is 1.2 above it. Radius 1.0 does not fit the part;
    // radius 1.7 does.
    obj_->Parts[0].Sphere.Radius = 0.0f;
    Falling(1, 0, D3DXVECTOR3(0, 6.2f, 0));
    parts_[1].Sphere.Radius = 1.0f;
    SetObject(obj_.get(), parts_, 8);
    EXPECT_EQ(parts_[1].State, 3);
    parts_[1].Sphere.Radius = 1.7f;
    SetObject(obj_.get(), parts_, 8);
    EXPECT_EQ(parts_[1].State, 4);
}

TEST_F(Fitting, FittedPartLeavesItsColumn) {
    // L carries U; U reaches the slot. No link may point at U afterwards.
    Falling(0, 1, D3DXVECTOR3(0, 3, 0));
    Falling(1, 0, D3DXVECTOR3(0, 5.2f, 0));
    Falling(2, 1, D3DXVECTOR3(0, 7.4f, 0));
    parts_[0].UpParts = &parts_[1];
    parts_[1].DownParts = &parts_[0];
    parts_[1].UpParts = &parts_[2];
    parts_[2].DownParts = &parts_[1];
    SetObject(obj_.get(), parts_, 8);
    ASSERT_EQ(parts_[1].State, 4);
    EXPECT_EQ(parts_[0].UpParts, nullptr);
    EXPECT_EQ(parts_[2].DownParts, nullptr);
    EXPECT_EQ(parts_[1].UpParts, nullptr);
    EXPECT_EQ(parts_[1].DownParts, nullptr);
    // The lower part moving on no longer carries the fitted part with it.
    SearchPartsRelation(&parts_[0], D3DXVECTOR3(0, -1, 0));
    EXPECT_EQ(parts_[1].Pos.y, 5.0f);
}

TEST_F(Fitting, EachFitPlaysOneVoiceUntilThePoolIsFull) {
    harness::SoundPools sounds;
    // Seven kind-0 slots along x from 0 to 24; each part below is dropped exactly on its own slot.
    obj_->PartsNum = 7;
    for (int e = 0; e < 7; e++) {
        obj_->Parts[e].Type = 0;
        obj_->Parts[e].Pos = obj_->Parts[e].Sphere.Pos = D3DXVECTOR3(4.0f * e, 5, 0);
        obj_->Parts[e].Sphere.Radius = 1.7f;
        obj_->SetParts[e].PartsNo = -999;
    }
    // Three fits in one call start three correct-fit voices.
    for (int p = 0; p < 3; p++) Falling(p, 0, obj_->Parts[p].Pos);
    SetObject(obj_.get(), parts_, 8);
    EXPECT_EQ(harness::SoundPools::Playing(lpCorrect), 3);
    for (int p = 3; p < 7; p++) Falling(p, 0, obj_->Parts[p].Pos);
    SetObject(obj_.get(), parts_, 8);
    for (int p = 0; p < 7; p++) EXPECT_EQ(parts_[p].State, 4);
    EXPECT_EQ(harness::SoundPools::Playing(lpCorrect), 5);  // the last two fits find every voice busy
    EXPECT_EQ(harness::SoundPools::Playing(lpPutUp), 0);
}

// The fixture's three open slots fail the judgment. Twenty slots with one unset still fail, and
// all twenty set pass. A count of 0 passes whatever the flags say.
TEST_F(Fitting, JudgeNeedsEverySlot) {
    EXPECT_FALSE(JudgeObject(obj_.get()));
    obj_->PartsNum = 20;
    for (int e = 0; e < 20; e++) obj_->SetParts[e].SetFlag = e != 13;
    EXPECT_FALSE(JudgeObject(obj_.get()));
    obj_->SetParts[13].SetFlag = true;
    EXPECT_TRUE(JudgeObject(obj_.get()));
    obj_->PartsNum = 0;
    EXPECT_TRUE(JudgeObject(obj_.get()));
}

}  // namespace
