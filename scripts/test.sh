#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
# Explicit options: the main job may have configured build/ without tests. A warning in the project's own code
# fails the build here.
bash scripts/build.sh -DZOLT_BUILD_TESTS=ON -DZOLT_BUILD_BENCHMARKS=ON -DZOLT_WARNINGS_AS_ERRORS=ON
# Most tests are headless; those that open windows or use the clipboard need a display, so the suite
# runs under a virtual X server of its own. -noreset: by default the server resets whenever its last
# client leaves, and a test program connecting in that moment loses its connection (and dies of SIGPIPE).
# A test that hangs fails after ten minutes instead of holding the run up for good.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)"
