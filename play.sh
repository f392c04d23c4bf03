#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it full screen.
source "$(dirname "$0")/scripts/common.sh"
install_packages
build "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DBRICKMOOR_TESTS=OFF -DBRICKMOOR_BENCH=OFF
cd "$ROOT/build"
exec ./brickmoor
