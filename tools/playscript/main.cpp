// playscript: runs a seeded match headless from a script file (format in script.h) and prints
// its state lines. Run it in the build folder, where Data/ is generated.
//   playscript SCRIPT      ("-" reads the script from standard input)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compat/testing/testing.h"
#include "tools/playscript/program.h"
#include "tools/playscript/script.h"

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
