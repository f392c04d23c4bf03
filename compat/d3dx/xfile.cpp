// Text .x reader: a small tokenizer and a recursive reader of data objects.
#include "compat/d3dx/xfile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "compat/win/files.h"
#include "compat/win/win32.h"

namespace xfile {
namespace {

// 256u << 20 is 268,435,456 bytes. ParseFile can buffer at most one further 64 KiB chunk past this
// before it gives up.
const size_t kMaxFileSize = 256u << 20;  // anything bigger is not a game file
// ReadObject fails only when depth exceeds this. Top-level objects start at depth 0, so 65 levels
// counting the top one are accepted.
const int kMaxDepth = 64;                // nesting deeper than this is refused (keeps the stack bounded)

enum TokKind { T_END, T_LBRACE, T_RBRACE, T_SEP, T_STRING, T_GUID, T_NUMBER, T_WORD, T_ERROR };

// text holds a word, a string without its quotes, a GUID without its angle brackets, or the
// message of a T_ERROR; num is meaningful only for T_NUMBER.
struct Token {
    TokKind kind = T_END;
    std::string text;
    double num = 0.0;
};

// Walks the caller's buffer [p, end) without copying it, so the buffer must outlive the lexer.
// Each Next consumes exactly one token.
class Lexer {
public:
    Lexer(const char* p, const char* end) : p_(p), end_(end) {}

    Token Next() {
        Token t;
        SkipSpaceAndComments();
        // At the end of input the default token (T_END) comes back, and it keeps coming back on
        // every further call.
        if (p_ >= end_) return t;
        char c = *p_;
        if (c == '{') { ++p_; t.kind = T_LBRACE; return t; }
        if (c == '}') { ++p_; t.kind = T_RBRACE; return t; }
        // Both separators become the same token and the readers drop it, so "1;2,3;" yields just
        // the numbers 1, 2 and 3.
        if (c == ';' || c == ',') { ++p_; t.kind = T_SEP; return t; }
        if (c == '"') {
            // No escapes are read: a string ends at the next quote, so it can never contain one.
            const char* s = ++p_;
            while (p_ < end_ && *p_ != '"') ++p_;
            if (p_ >= end_) { t.kind = T_ERROR; t.text = "unterminated string"; return t; }
            t.kind = T_STRING;
            t.text.assign(s, p_ - s);
            ++p_;
            return t;
        }
        if (c == '<') {
            const char* s = ++p_;
            while (p_ < end_ && *p_ != '>') ++p_;
            if (p_ >= end_) { t.kind = T_ERROR; t.text = "unterminated GUID"; return t; }
            t.kind = T_GUID;
            t.text.assign(s, p_ - s);
            ++p_;
            return t;
        }
        const char* s = p_;
        while (p_ < end_ && IsWordChar(*p_) && !(p_[0] == '/' && p_ + 1 < end_ && p_[1] == '/')) ++p_;
        // A character that is neither handled above nor a word character is taken alone, so the
        // lexer always advances by at least one byte.
        if (p_ == s) { ++p_; t.kind = T_WORD; t.text.assign(s, 1); return t; }  // a lone [ ] > etc.
        t.text.assign(s, p_ - s);
        // Words such as "Mesh" or "1.5f" stay T_WORD; only a word that from_chars consumes whole
        // becomes a number.
        t.kind = ClassifyNumber(t.text, &t.num) ? T_NUMBER : T_WORD;
        return t;
    }

private:
    // Whitespace and the punctuation the reader splits on end a word; everything else, '#' and '/'
    // included, belongs to it.
    static bool IsWordChar(char c) {
        return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '{' ||
                 c == '}' || c == '<' || c == '>' || c == ';' || c == ',' || c == '"' || c == '[' || c == ']');
    }

    // Locale-independent: from_chars always reads the C format.
    static bool ClassifyNumber(const std::string& w, double* out) {
        const char* b = w.data();
        const char* e = b + w.size();
        // from_chars does not take a leading '+', so it is stripped here; a lone "+" is then empty
        // and is refused.
        if (b < e && *b == '+') ++b;
        if (b >= e) return false;
        // c0 is the first character after an optional minus. Requiring a digit or '.' keeps "inf",
        // "nan" and "-x" as words, which from_chars would otherwise read.
        char c0 = *b == '-' && b + 1 < e ? b[1] : *b;
        if (!((c0 >= '0' && c0 <= '9') || c0 == '.')) return false;
        auto r = std::from_chars(b, e, *out);
        // The whole word must be consumed: "12abc" stops at 'a' and stays a word.
        if (r.ptr != e) return false;
        if (r.ec == std::errc::result_out_of_range) *out = HUGE_VAL;  // rejected by the readers
        else if (r.ec != std::errc()) return false;
        return true;
    }

    // NUL bytes count as whitespace. A comment runs up to the newline, and the newline itself is
    // consumed on the next pass of the loop.
    void SkipSpaceAndComments() {
        while (p_ < end_) {
            char c = *p_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0') {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    const char* p_;
    const char* end_;
};

// Recursive descent over the lexer's tokens. The first failure writes its reason through error_
// and stops all reading.
class Reader {
public:
    Reader(const char* p, const char* end, std::string* error) : lex_(p, end), error_(error) {}

    // At top level, separators are skipped and template declarations are skipped whole. Each word
    // starts a data object. True is returned only at end of input; on failure doc keeps the
    // objects already read, and Parse clears them.
    bool ReadAll(Document* doc) {
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == T_END) return true;
            if (t.kind == T_SEP) continue;
            // The match is exact and case-sensitive, unlike TypeIs.
            if (t.kind == T_WORD && t.text == "template") {
                if (!SkipTemplate()) return false;
                continue;
            }
            if (t.kind == T_WORD) {
                auto o = std::make_unique<Object>();
                o->type = t.text;
                if (!ReadObject(o.get(), 0)) return false;
                doc->top.push_back(std::move(o));
                continue;
            }
            if (t.kind == T_LBRACE) {  // a stray top-level reference: nothing to attach it to
                if (!ReadReference(nullptr)) return false;
                continue;
            }
            // A lexer error passes on its own message; anything else here (a string, a number, a
            // '}') gets the generic one.
            return Fail(t.kind == T_ERROR ? t.text : "unexpected token at top level");
        }
    }

private:
    // error_ may be null. Returning false lets callers write return Fail(...).
    bool Fail(const std::string& why) {
        if (error_) *error_ = why;
        return false;
    }

    // The template's members, restrictions and GUID are never interpreted; braces are only counted
    // until they balance. For example, "{ { } }" runs depth 1, 2, 1, 0.
    bool SkipTemplate() {
        Token name = lex_.Next();
        if (name.kind != T_WORD) return Fail("template without a name");
        Token t = lex_.Next();
        if (t.kind != T_LBRACE) return Fail("template without a body");
        int depth = 1;
        while (depth > 0) {
            t = lex_.Next();
            if (t.kind == T_END || t.kind == T_ERROR) return Fail("truncated template");
            if (t.kind == T_LBRACE) ++depth;
            if (t.kind == T_RBRACE) --depth;
        }
        return true;
    }

    // After the opening brace of a reference: { Name }, { <GUID> } or { Name <GUID> }.
    bool ReadReference(std::string* name) {
        // Only the first word or number is kept, so "{ Name <GUID> }" yields Name. With a null
        // name (top level) nothing is kept. A string or a nested brace fails.
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == T_RBRACE) return true;
            if (t.kind == T_WORD || t.kind == T_NUMBER) {
                if (name && name->empty()) *name = t.text;
            } else if (t.kind != T_GUID && t.kind != T_SEP) {
                return Fail("bad reference");
            }
        }
    }

    // After the template name: [name] [<GUID>] { body }.
    bool ReadObject(Object* o, int depth) {
        // Checked before any token is read, so an over-deep file fails before recursion grows
        // further.
        if (depth > kMaxDepth) return Fail("objects nested too deeply");
        Token t = lex_.Next();
        // A name that lexes as a number keeps its text: "Frame 01 {" is named "01", not "1".
        if (t.kind == T_WORD || t.kind == T_NUMBER) {
            o->name = t.text;
            t = lex_.Next();
        }
        if (t.kind == T_GUID) t = lex_.Next();
        if (t.kind != T_LBRACE) return Fail("object " + o->type + " without a body");
        for (;;) {
            t = lex_.Next();
            // Numbers and strings go to flat lists whatever separators lie between them. A brace
            // opens a reference, a word opens a nested object, and GUIDs inside the body are
            // ignored.
            switch (t.kind) {
                case T_RBRACE:
                    return true;
                case T_SEP:
                case T_GUID:
                    break;
                case T_NUMBER:
                    o->nums.push_back(t.num);
                    break;
                case T_STRING:
                    o->strs.push_back(std::move(t.text));
                    break;
                case T_LBRACE: {
                    Member m;
                    // A reference leaves m.object null; that is how readers tell a reference from
                    // a nested object.
                    if (!ReadReference(&m.ref)) return false;
                    o->members.push_back(std::move(m));
                    break;
                }
                case T_WORD: {
                    Member m;
                    m.object = std::make_unique<Object>();
                    m.object->type = std::move(t.text);
                    // A child that fails is never added; the failure goes straight up to ReadAll.
                    if (!ReadObject(m.object.get(), depth + 1)) return false;
                    o->members.push_back(std::move(m));
                    break;
                }
                case T_ERROR:
                    return Fail(t.text);
                case T_END:
                    // Input ended while this object's brace was still open.
                    return Fail("truncated file: object " + o->type + " not closed");
            }
        }
    }

    Lexer lex_;
    std::string* error_;
};

// Depth first and pre-order: an object is tested before its children. References are not followed,
// so the search cannot loop.
const Object* FindIn(const Object& o, const std::string& name) {
    if (o.name == name) return &o;
    for (const Member& m : o.members) {
        if (m.object) {
            if (const Object* f = FindIn(*m.object, name)) return f;
        }
    }
    return nullptr;
}

}  // namespace

const Object* Document::FindNamed(const std::string& name) const {
    // Refused at once: otherwise an empty name, as a GUID-only reference leaves it, would match
    // the first unnamed object.
    if (name.empty()) return nullptr;
    for (const auto& o : top) {
        if (const Object* f = FindIn(*o, name)) return f;
    }
    return nullptr;
}

// The 16-byte header is the magic "xof ", a version, the format "txt " and a float size; the body
// starts at byte 16. out is cleared first and again on failure, so false never leaves a partial
// tree.
bool Parse(const char* data, size_t size, Document* out, std::string* error) {
    out->top.clear();
    // Size is checked before any memcmp, so all four compares stay inside the buffer.
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
        if (error) *error = "not a .x file";
        return false;
    }
    if (std::memcmp(data + 4, "0302", 4) != 0 && std::memcmp(data + 4, "0303", 4) != 0) {
        if (error) *error = "unsupported .x version";
        return false;
    }
    if (std::memcmp(data + 8, "txt ", 4) != 0) {
        if (error) *error = "only text .x files are read (binary and compressed are not)";
        return false;
    }
    // The float size is only validated: numbers are parsed from text into double either way.
    if (std::memcmp(data + 12, "0032", 4) != 0 && std::memcmp(data + 12, "0064", 4) != 0) {
        if (error) *error = "bad float size in .x header";
        return false;
    }
    // The tree copies all text into its own strings, so data need not outlive it.
    Reader r(data + 16, data + size, error);
    if (!r.ReadAll(out)) {
        out->top.clear();
        return false;
    }
    return true;
}

bool ParseFile(const char* gamePath, Document* out, std::string* error) {
    out->top.clear();
    if (!gamePath) {
        if (error) *error = "no file name";
        return false;
    }
    // Only a regular file opens: a folder or a pipe is refused at once, as a missing file. The path is
    // resolved again only to name it in an error.
    FILE* f = OpenGameFileStream(gamePath);
    if (!f) {
        if (error) *error = "cannot open " + ResolveGamePath(gamePath);
        return false;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, n);
        // The loop stops once the cap is passed, so at most kMaxFileSize plus one chunk is held.
        if (bytes.size() > kMaxFileSize) break;
    }
    // The error flag is read before fclose, since the stream cannot be queried after it is closed.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    // An oversized file gets the same message as a read error.
    if (readError || bytes.size() > kMaxFileSize) {
        if (error) *error = "cannot read " + ResolveGamePath(gamePath);
        return false;
    }
    return Parse(bytes.data(), bytes.size(), out, error);
}

// Returns 0 and clears ok_ at the end of the list or on a value not finite as double or as float.
// For example, 1e300 is finite as a double but becomes infinite as a float, and the lexer's
// HUGE_VAL is refused the same way. Nothing sets ok_ back to true.
float NumReader::Float() {
    if (pos_ >= nums_.size()) {
        ok_ = false;
        return 0.0f;
    }
    double d = nums_[pos_++];
    float f = static_cast<float>(d);
    if (!std::isfinite(d) || !std::isfinite(f)) {
        ok_ = false;
        return 0.0f;
    }
    return f;
}

// !(d >= 0.0) also catches NaN. The limit is inclusive: 3.0 gives 3, while 2.5, -1 and limit + 1
// fail. Each call consumes a value even when it fails.
unsigned NumReader::Count(unsigned limit) {
    if (pos_ >= nums_.size()) {
        ok_ = false;
        return 0;
    }
    double d = nums_[pos_++];
    if (!(d >= 0.0) || d > static_cast<double>(limit) || d != std::floor(d)) {
        ok_ = false;
        return 0;
    }
    return static_cast<unsigned>(d);
}

// Consumes nothing. It also returns false whenever an earlier read has already failed.
bool NumReader::Need(size_t n) {
    if (left() < n) ok_ = false;
    return ok_;
}

}  // namespace xfile
