// Program entry: runs the game's WinMain with no arguments.
#include "app/winmain.h"

int main() {
    return WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
}
