// A scratch working directory with its own Data/Object folder, entered for one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/brickmoor_match_XXXXXX";
        const char* made = mkdtemp(tmpl);
        dir_ = made ? made : "/tmp";
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd))) old_ = cwd;
        std::string cmd = "mkdir -p '" + dir_ + "/Data/Object'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    ~ScratchDir() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_;
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
    }
    // Path of a file under Data/Object, as this directory sees it.
    static std::string Object(const std::string& name) { return "Data/Object/" + name; }

private:
    std::string dir_;
    std::string old_;
};
