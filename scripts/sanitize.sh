#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and runs them
# there. Any report fails its test: memory errors and undefined behaviour stop the program, and leaks are
# reported when it exits. Extra arguments go to ctest (for example -R FirFilter).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS=time_macros
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOLT_SANITIZE=ON \
    -DZOLT_BUILD_TESTS=ON -DZOLT_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize

suppressions="$PWD/scripts/sanitize-suppressions"
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions/leaks.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$(nproc)" "$@" || status=$?

# Without a desktop's settings service, JUCE asks /usr/bin/gsettings for the theme through a forked child that
# allocates before it runs the program. AddressSanitizer does not reset its allocator's locks in a forked
# child, so one forked while another thread holds them spins for ever after its test has passed: end those.
pkill -f "^$PWD/build-sanitize/" || true
exit "$status"
