#!/usr/bin/env bash
# Every C++ source and header of ours is formatted as .clang-format says.
set -euo pipefail
root=$1
source "$root/scripts/common.sh"
orv_install_packages clang-format
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "some files are not formatted; run clang-format -i on them" >&2
    exit 1
fi
echo "${#files[@]} files formatted"
