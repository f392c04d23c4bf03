// playscript: runs a seeded match headless from a script file (format in script.h) and prints
// its state lines. It finds Data/ as the game does: in the folder it is started from, else in the
// build folder it was built into (the one that holds tools/playscript/), so it runs from anywhere.
//   playscript SCRIPT      ("-" reads the script from standard input)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compat/testing/testing.h"
#include "tools/playscript/program.h"
#include "tools/playscript/script.h"

namespace {

// The build folder this program lies in (two folders above it) when that holds Data/: the game looks
// for its files beside the program, and this program lies deeper in the build tree than the game.
void UseBuildFolderForData() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const std::filesystem::path build = exe.parent_path().parent_path().parent_path();
    if (std::filesystem::is_directory(build / "Data", ec)) TestSetProgramFolder(build.string().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: playscript SCRIPT\n");
        return 2;
    }
    std::stringstream text;
    if (std::string(argv[1]) == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream file(argv[1]);
        if (!file) {
            fprintf(stderr, "playscript: cannot read %s\n", argv[1]);
            return 2;
        }
        text << file.rdbuf();
    }
    PlayScript script;
    std::string error;
    if (!ParsePlayScript(text.str(), &script, &error)) {
        fprintf(stderr, "playscript: %s\n", error.c_str());
        return 2;
    }
    CompatTestingEnable();  // no pacing, message boxes captured, keys injected
    UseBuildFolderForData();
    if (script.Program) {
        int code = RunProgramScript(script, [](const std::string& line) { printf("%s\n", line.c_str()); });
        for (const auto& box : TestMessageBoxes()) fprintf(stderr, "message: %s\n", box.text.c_str());
        return code == 0 ? 0 : 1;
    }
    bool ok = RunPlayScript(script, [](const std::string& line) { printf("%s\n", line.c_str()); });
    for (const auto& box : TestMessageBoxes()) fprintf(stderr, "message: %s\n", box.text.c_str());
    if (!ok) {
        fprintf(stderr, "playscript: the match could not be set up\n");
        return 1;
    }
    return 0;
}
