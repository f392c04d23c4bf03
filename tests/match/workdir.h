// A scratch working folder with its own Data/Object folder, entered for one test and removed after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/scratch_folder.h"

class ScratchDir {
public:
    ScratchDir() : folder_("match") {
        EXPECT_TRUE(folder_.MakeFolders("Data/Object"));
        EXPECT_TRUE(folder_.Enter());
    }
    // Path of a file under Data/Object, as this directory sees it.
    static std::string Object(const std::string& name) { return "Data/Object/" + name; }

private:
    ScratchFolder folder_;
};
