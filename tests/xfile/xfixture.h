// Small helpers for the .x tests: a private temporary folder and files written into it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/brickmoor-xfile-XXXXXX";
        char* d = mkdtemp(tmpl);
        path_ = d ? d : "/tmp";
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path_ + "'";
        if (path_ != "/tmp") (void)!system(cmd.c_str());
    }
    const std::string& path() const { return path_; }
    std::string Write(const std::string& name, const std::string& content) const {
        std::string p = path_ + "/" + name;
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        return p;
    }

private:
    std::string path_;
};
