#!/usr/bin/env bash
# The main job: installs the dependencies, builds the plug-in, installs it in ~/.vst3 and renders a short
# generated signal through each of its four programs into build/renders/, printing the peak level, the
# tail length and the CPU time per second of audio of each, and saving a picture of the editor for each
# program (on a virtual X server of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh -DZOLT_BUILD_TESTS=OFF -DZOLT_BUILD_BENCHMARKS=OFF -DZOLT_WARNINGS_AS_ERRORS=OFF

bundle_name="Tamberlyn Basic 2.vst3"
built="build/TamberlynBasic2_artefacts/Release/VST3/$bundle_name"
installed="$HOME/.vst3/$bundle_name"

mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$built" "$installed"
echo "Installed $installed"

mkdir -p build/renders
for program in Plate Room Hall "Lush hall"; do
    name="${program// /-}"
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        build/tools/zolt_vst3_host "$installed" --render "build/renders/$name.wav" \
        --signal burst --length 1 --tail 8 --rate 48000 --block 512 --set "Program=$program" --set "Mix=100" \
        --screenshot "build/renders/$name.png"
done
