// contactsheet [output folder]: run from the build folder (where Data/ is); writes PNG renders and index.txt.
#include <cstdio>
#include <cstdlib>

#include "compat/testing/testing.h"
#include "tools/contactsheet/contactsheet.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: contactsheet [output folder, default contact/]\n");
        return 2;
    }
    // Headless unless told otherwise; message boxes are collected instead of waiting for a click.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CompatTestingEnable();
    int failures = RunContactSheet(argc == 2 ? argv[1] : "contact");
    for (const CapturedMessageBox& box : TestMessageBoxes())
        std::fprintf(stderr, "message box: %s: %s\n", box.caption.c_str(), box.text.c_str());
    return failures == 0 ? 0 : 1;
}
