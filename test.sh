#!/usr/bin/env bash
# Installs what is missing, builds the game with its tests and runs every test headless: in build/
# one case per process (ctest), then built with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/, each test program once with all its cases, in a shuffled order fixed by a seed.
# Fails when any test fails or when a build has no tests to run.
source "$(dirname "$0")/scripts/common.sh"
install_packages $PLAY_PACKAGES $TEST_PACKAGES
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
SHUFFLE_SEED=20240

# run_whole DIR: every test program of the build in DIR, each as one process, in parallel, with DIR
# (where Data/ is) as working directory; a failing program's output is shown. The time limit only
# keeps a hung program from stopping the run for good.
run_whole() {
    local dir="$1" logs="$1/whole-runs" failed="" t name i
    local pids=() names=()
    rm -rf "$logs"
    mkdir -p "$logs"
    for t in "$dir"/tests/test_*; do
        [ -f "$t" ] && [ -x "$t" ] || continue
        name="$(basename "$t")"
        (cd "$dir" && exec timeout 1800 "$t" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED") >"$logs/$name.log" 2>&1 &
        pids+=("$!")
        names+=("$name")
    done
    if [ "${#pids[@]}" -eq 0 ]; then
        echo "No test programs found in $dir/tests" >&2
        return 1
    fi
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}"; then
            echo "passed: ${names[$i]} (whole, shuffled with seed $SHUFFLE_SEED)"
        else
            echo "FAILED: ${names[$i]} (whole, shuffled with seed $SHUFFLE_SEED); its output:"
            cat "$logs/${names[$i]}.log"
            failed="$failed ${names[$i]}"
        fi
    done
    if [ -n "$failed" ]; then
        echo "Test programs that failed in $dir:$failed" >&2
        return 1
    fi
}

build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRICKMOOR_SANITIZE=OFF -DBRICKMOOR_TESTS=ON -DBRICKMOOR_BENCH=ON
(cd "$ROOT/build" && ctest -j "$(nproc)" --output-on-failure --no-tests=error)

build "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRICKMOOR_SANITIZE=ON -DBRICKMOOR_TESTS=ON -DBRICKMOOR_BENCH=OFF
run_whole "$ROOT/build-sanitize"
echo "All tests passed."
