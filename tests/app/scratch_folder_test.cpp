// The tests' scratch folders: removed whole afterwards, and damaged copies that can never change
// the folder they were made from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScratchFolders, ACopyIsChangedAndRemovedWithoutReachingTheOriginal) {
    ScratchFolder original("original");
    ASSERT_NE(original.Write("Data/Xfile/kept.x", "kept"), "");
    ASSERT_NE(original.Write("Data/Xfile/changed.x", "changed"), "");
    ASSERT_NE(original.Write("Data/Object/gone.txt", "gone"), "");
    ASSERT_NE(original.Write("Data/Object/removed.txt", "removed"), "");
    // The original reached through a link, as the build's Data may be.
    fs::create_directory_symlink(original / "Data", original / "DataLink");

    const fs::path before = fs::current_path();
    std::string copyPath;
    {
        ScratchFolder copy("copy");
        copyPath = copy.Path();
        // By the checks below, each unlisted file becomes a link to the original and folders are
        // made as real folders. Files in the first list become regular copies, and files in the
        // second list are left out.
        ASSERT_TRUE(copy.CopyTree(original / "DataLink", "Data", {"Xfile/changed.x"}, {"Object/gone.txt"}));
        EXPECT_TRUE(fs::is_symlink(copy / "Data/Xfile/kept.x"));
        EXPECT_FALSE(fs::is_symlink(copy / "Data") || fs::is_symlink(copy / "Data/Xfile"));
        EXPECT_FALSE(fs::is_symlink(copy / "Data/Xfile/changed.x"));
        // changed.x is a regular copy, so the write below damages only the copy.
        EXPECT_EQ(Read(copy / "Data/Xfile/changed.x"), "changed");
        EXPECT_FALSE(fs::exists(copy / "Data/Object/gone.txt"));
        EXPECT_EQ(Read(copy / "Data/Object/removed.txt"), "removed");

        // What a damaging test does to its copy.
        ASSERT_NE(copy.Write("Data/Xfile/changed.x", "damaged"), "");
        // removed.txt is a link in the copy, so removing it deletes the link and not the
        // original's file.
        ASSERT_TRUE(fs::remove(copy / "Data/Object/removed.txt"));
        EXPECT_TRUE(copy.Enter());
    }
    // Leaving the block removes the copy and returns to the working directory the test started in.
    EXPECT_FALSE(fs::exists(copyPath));
    EXPECT_EQ(fs::current_path(), before);
    for (const char* file : {"Xfile/kept.x", "Xfile/changed.x", "Object/gone.txt", "Object/removed.txt"})
        EXPECT_TRUE(fs::is_regular_file(original / (std::string("Data/") + file))) << file;
    EXPECT_EQ(Read(original / "Data/Xfile/changed.x"), "changed");
    EXPECT_EQ(Read(original / "Data/Object/removed.txt"), "removed");
}

TEST(ScratchFolders, AFileNamedButAbsentIsRefused) {
    ScratchFolder original("original"), copy("copy");
    ASSERT_NE(original.Write("Data/a.txt", "a"), "");
    // Naming a file that the source lacks, in either list, makes CopyTree fail.
    EXPECT_FALSE(copy.CopyTree(original / "Data", "one", {"b.txt"}));
    EXPECT_FALSE(copy.CopyTree(original / "Data", "two", {}, {"b.txt"}));
    EXPECT_TRUE(copy.CopyTree(original / "Data", "three", {"a.txt"}));
}

TEST(ScratchFolders, EnterLastsUntilTheFolderIsGone) {
    const fs::path before = fs::current_path();
    auto folder = std::make_unique<ScratchFolder>("enter");
    const std::string path = folder->Path();
    ASSERT_TRUE(folder->Enter());
    EXPECT_EQ(fs::current_path(), fs::path(path));
    // The second Enter is refused and the working directory stays where the first one put it.
    EXPECT_FALSE(folder->Enter());  // once only: the way back stays the first folder
    folder.reset();
    // Destroying the folder restores the directory that was current before the first Enter.
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
