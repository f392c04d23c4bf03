#!/usr/bin/env bash
# Installs what is missing, builds the game in build-play/ and starts it full screen.
source "$(dirname "$0")/scripts/common.sh"
install_packages $PLAY_PACKAGES
build "$ROOT/build-play" -DCMAKE_BUILD_TYPE=Release -DBRICKMOOR_SANITIZE=OFF -DBRICKMOOR_TESTS=OFF -DBRICKMOOR_BENCH=OFF
cd "$ROOT/build-play"
exec ./brickmoor
