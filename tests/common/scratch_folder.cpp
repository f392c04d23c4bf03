/*
 * Implements ScratchFolder. The constructor makes a uniquely named folder with mkdtemp; if that
 * fails, path_ stays empty and every other method does nothing and reports failure. Enter records
 * the previous working folder, and the destructor changes back to it before removing the tree.
 * CopyTree rebuilds a source tree with real folders, linking each file to its original except the
 * named ones, which are copied or left out.
 */
#include "common/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& tag) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // Falls back to /tmp when the system's temporary folder cannot be found.
    if (ec) base = "/tmp";
    std::string pattern = (base / ("brickmoor_" + tag + "_XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable NUL-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // ADD_FAILURE marks the test failed but lets it run on, with path_ left empty.
    if (mkdtemp(name.data()) != nullptr)
        path_ = name.data();
    else
        ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
}

ScratchFolder::~ScratchFolder() {
    // Changing back first keeps the working folder out of the tree about to be removed.
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code form cannot throw inside the destructor.
    fs::remove_all(path_, ec);
    if (ec) ADD_FAILURE() << "cannot remove " << path_ << ": " << ec.message();
}

bool ScratchFolder::MakeFolders(const std::string& relative) const {
    if (path_.empty()) return false;
    std::error_code ec;
    // A folder that already exists sets no error, so it counts as success.
    fs::create_directories(*this / relative, ec);
    return !ec;
}

std::string ScratchFolder::Write(const std::string& relative, const std::string& bytes) const {
    if (path_.empty()) return "";
    const fs::path file = *this / relative;
    std::error_code ec;
    // The error is ignored here: if the folders could not be made, fopen fails and "" is returned.
    fs::create_directories(file.parent_path(), ec);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return "";
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked as well, since buffered bytes may fail to be written only when the file is
    // closed.
    return std::fclose(f) == 0 && ok ? file.string() : "";
}

bool ScratchFolder::CopyTree(const std::string& from, const std::string& relative,
                             const std::set<std::string>& copied, const std::set<std::string>& leftOut) const {
    if (path_.empty()) return false;
    std::error_code ec;
    // The originals by their real path, so that `from` being a link itself changes nothing.
    const fs::path source = fs::canonical(from, ec);
    if (ec) return false;
    const fs::path target = *this / relative;
    fs::create_directories(target, ec);
    if (ec) return false;
    size_t named = 0;
    // Linked subfolders are entered and rebuilt as real folders.
    for (auto it = fs::recursive_directory_iterator(source, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // For example, source/Xfile/a.x becomes Xfile/a.x, matched against the sets with "/"
        // separators.
        const fs::path rel = fs::relative(it->path(), source);
        const fs::path to = target / rel;
        if (it->is_directory()) {
            fs::create_directory(to, ec);
        } else if (leftOut.count(rel.generic_string())) {
            named++;
        } else if (copied.count(rel.generic_string())) {
            named++;
            fs::copy_file(it->path(), to, ec);
        } else {
            // The link points at the absolute real path, so it resolves from inside the scratch
            // folder.
            fs::create_symlink(fs::canonical(it->path()), to, ec);
        }
        // The first error ends the copy; errors from increment also end the loop and are caught by
        // !ec below.
        if (ec) return false;
    }
    // Every file named must exist in the original, or the test would not change what it means to.
    return !ec && named == copied.size() + leftOut.size();
}

bool ScratchFolder::CopyData(const std::set<std::string>& copied, const std::set<std::string>& leftOut) const {
    return CopyTree("Data", "Data", copied, leftOut);
}

bool ScratchFolder::Enter() {
    // A second Enter is refused, so previous_ keeps the folder of the first.
    if (path_.empty() || !previous_.empty()) return false;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec || chdir(path_.c_str()) != 0) return false;
    // Set only after chdir succeeds, so the destructor changes back only when the folder was
    // actually entered.
    previous_ = here.string();
    return true;
}
