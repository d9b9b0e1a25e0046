#!/usr/bin/env bash
# The layer check on a small tree of its own (tests/scripts/layers): it must refuse exactly the three includes
# out of place there, and accept the project.
set -uo pipefail
cd "$(dirname "$0")/../.."

output=$(bash scripts/check-layers.sh tests/scripts/layers)
status=$?
expected='tools/ReachesIntoTests.h includes "tests/ui/UiTestSupport.h": tools/ may not include from tests/
foundation/ReachesUp.h includes "ui/widgets/LevelMeter.h": foundation/ may not include from ui/widgets/
ui/editors/ProcessorUI.cpp includes "product/TamberlynProcessor.h": ui/editors/ may not include from product/'
if [[ $status -eq 0 || "$(sort <<<"$output")" != "$(sort <<<"$expected")" ]]; then
    echo "the check of the small tree gave (exit $status):"
    echo "$output"
    exit 1
fi

bash scripts/check-layers.sh
