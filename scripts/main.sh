#!/usr/bin/env bash
# The main job: installs the dependencies and builds the project.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh -DZOLT_BUILD_TESTS=OFF
