#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test headless:
# once in a normal build, once built with AddressSanitizer and UndefinedBehaviorSanitizer.
source "$(dirname "$0")/scripts/common.sh"
install_packages
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd "$ROOT/build" && ctest -j "$(nproc)" --output-on-failure)

build "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRICKMOOR_SANITIZE=ON -DBRICKMOOR_BENCH=OFF
(cd "$ROOT/build-sanitize" && ctest -j "$(nproc)" --output-on-failure)
