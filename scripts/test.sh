#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
# Explicit options: the main job may have configured build/ without tests.
bash scripts/build.sh -DZOLT_BUILD_TESTS=ON -DZOLT_BUILD_BENCHMARKS=ON
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"
