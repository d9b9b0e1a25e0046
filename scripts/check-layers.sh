#!/usr/bin/env bash
# Checks that the includes between the project's folders follow its layers: a folder includes from itself and
# from the folders its line of the table names, never from one above it, and no folder but tests/ includes from
# tests/. Generated headers and the framework's are not the project's folders and are not checked.
#
#     bash scripts/check-layers.sh [root]     (root: the checkout, by default the one this script is in)
#
# Prints every include out of place and fails when there is one.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

# The folders each folder may include from, besides its own.
declare -A allowed=(
    [foundation]=""
    [foundation/signals]="foundation"
    [processing]="foundation foundation/signals"
    [engine]="foundation foundation/signals processing"
    [ui/widgets]="foundation foundation/signals processing engine"
    [ui/editors]="foundation foundation/signals processing engine ui/widgets"
    [plugin]="foundation foundation/signals processing ui/widgets ui/editors"
    [product]="foundation foundation/signals processing engine ui/widgets ui/editors plugin"
    [tools]="foundation foundation/signals processing engine ui/widgets ui/editors plugin product"
    [bench]="foundation foundation/signals processing engine ui/widgets ui/editors plugin product"
)
# The product's two editors, in ui/editors/, show the product's processors.
productEditors='^ui/editors/Tamberlyn(Basic)?UI[A-Za-z]*\.(h|cpp)$'

# folder = the folder of a path: the longest project folder it lies in, "tests", or nothing.
folderOf()
{
    folder=""
    local candidate
    for candidate in foundation/signals ui/widgets ui/editors foundation processing engine plugin product tools bench tests; do
        if [[ $1 == "$candidate"/* ]]; then
            folder=$candidate
            return
        fi
    done
}

status=0
while IFS= read -r file; do
    folderOf "$file"
    from=$folder
    while IFS= read -r target; do
        folderOf "$target"
        to=$folder
        if [[ -z $to || $to == "$from" ]]; then
            continue
        fi
        if [[ $to == product && $file =~ $productEditors ]]; then
            continue
        fi
        if [[ " ${allowed[$from]} " != *" $to "* ]]; then
            echo "$file includes \"$target\": $from/ may not include from $to/"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find foundation processing engine plugin product ui tools bench -type f \( -name '*.h' -o -name '*.cpp' \) \
             2>/dev/null | sort)

exit "$status"
