// Reader for DirectX .x files in text form ("xof 0302txt", "0303txt", 32- or 64-bit floats).
// It turns the file into a tree of data objects; the mesh and hierarchy loaders interpret it.
// Binary and compressed files are refused.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace xfile {

struct Object;

// A member of a data object that is itself an object: a nested object, or a reference
// ({ Name } or { <GUID> }) to a named object elsewhere in the file.
struct Member {
    std::unique_ptr<Object> object;  // null for a reference
    std::string ref;                 // the referenced name (empty for a nested object or a bare GUID)
};

// One data object: its template name, its own name, its values in file order (numbers and
// strings kept apart; the separators , and ; are not kept) and its nested members in order.
struct Object {
    std::string type;
    std::string name;
    std::vector<double> nums;
    std::vector<std::string> strs;
    std::vector<Member> members;
};

struct Document {
    std::vector<std::unique_ptr<Object>> top;  // top-level data objects in file order

    // The first object of that name (depth first in file order), or null.
    const Object* FindNamed(const std::string& name) const;
};

// Parses a whole file held in memory. On failure returns false and says why in *error.
bool Parse(const char* data, size_t size, Document* out, std::string* error);

// Reads and parses the file behind a game path (resolved like every other file of the game).
bool ParseFile(const char* gamePath, Document* out, std::string* error);

// Sequential reader of an object's numbers with bounds checks: every read past the end, every
// non-finite value and every count that is not a whole number in range makes ok() false.
class NumReader {
public:
    explicit NumReader(const Object& o) : nums_(o.nums) {}
    bool ok() const { return ok_; }
    size_t left() const { return pos_ < nums_.size() ? nums_.size() - pos_ : 0; }
    float Float();
    // A count or index in [0, limit]; the default limit keeps every product of counts small.
    unsigned Count(unsigned limit = 1u << 24);
    // Requires that at least n more values follow (so a count is backed by data before use).
    bool Need(size_t n);

private:
    const std::vector<double>& nums_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace xfile
