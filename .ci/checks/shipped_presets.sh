#!/usr/bin/env bash
# The preset file that comes with the program: the build puts it beside the
# executable, generated from the key tables, and never overwrites one that is
# already there (the user's presets). The second half works on a copy of the
# sources in a folder of its own, so it touches neither the source tree nor a
# preset file in any build folder.
set -euo pipefail
root=$1
build=${2:-$root/build}
presets="$build/Preset_config/Preset.ini"

[ -f "$presets" ] || { echo "no preset file beside the executable: $presets"; exit 1; }
for name in Reverb1 EQ1_3 Reverb2 Chorus_Reverb Chorus1 lindf linre lineq micdf micre miccb micch; do
    grep -qx "Name=$name" "$presets" || { echo "shipped preset missing: $name"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
tar -C "$root" --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - . |
    tar -C "$work/src" -xf -
copy="$work/build"
cmake -S "$work/src" -B "$copy" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$copy" --target shipped_presets > /dev/null
mine="$copy/Preset_config/Preset.ini"
[ -f "$mine" ] || { echo "a first build put no preset file beside the executable"; exit 1; }

printf '[Preset1]\nName=Mine\n' > "$mine"
touch "$work/src/panelmodel/presetmodel/shippedpresets.cpp"
cmake --build "$copy" --target shipped_presets > /dev/null
grep -qx "Name=Mine" "$mine" || { echo "a build overwrote the user's preset file"; exit 1; }
grep -qx "Name=Reverb1" "$copy/panelmodel/Preset.ini" || { echo "shipped presets not regenerated"; exit 1; }
echo "shipped presets: in place, and a build keeps the user's file"
