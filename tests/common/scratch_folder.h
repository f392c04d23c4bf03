// A private folder under the system's temporary folder for one test, removed with all it holds
// when the test is done, and damaged copies of the game's data built inside it.
#pragma once

#include <set>
#include <string>

class ScratchFolder {
public:
    // Creates a new, uniquely named folder; `tag` makes it recognisable while it exists.
    explicit ScratchFolder(const std::string& tag = "test");
    // Returns to the working folder Enter left, then removes the folder and everything in it.
    // Links inside are removed as links: what they point to is never touched.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's absolute path; empty when it could not be made (the test has failed then).
    const std::string& Path() const { return path_; }
    // Path of `relative` inside the folder.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Makes `relative` and the folders above it.
    bool MakeFolders(const std::string& relative) const;
    // Writes a file inside the folder (folders above it are made); returns its path, or "" on failure.
    std::string Write(const std::string& relative, const std::string& bytes) const;

    // Builds `relative` as a copy of the folder `from` that no removal or write can reach through:
    // real folders throughout, and for each file a link to the original, except the files named
    // in `copied` (paths relative to `from`), which are real copies a test may change, and those
    // named in `leftOut`, which are not there at all.
    bool CopyTree(const std::string& from, const std::string& relative, const std::set<std::string>& copied = {},
                  const std::set<std::string>& leftOut = {}) const;
    // CopyTree of the working folder's Data into Data here.
    bool CopyData(const std::set<std::string>& copied = {}, const std::set<std::string>& leftOut = {}) const;

    // Makes the folder the working folder until destruction.
    bool Enter();

private:
    std::string path_;
    std::string previous_;  // working folder before Enter, empty when not entered
};
