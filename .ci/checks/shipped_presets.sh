#!/usr/bin/env bash
# The preset file that comes with the program: the build puts it beside the
# executable, generated from the key tables, and never overwrites one that is
# already there (the user's presets).
set -euo pipefail
root=$1
build="$root/build"
presets="$build/Preset_config/Preset.ini"

[ -f "$presets" ] || { echo "no preset file beside the executable: $presets"; exit 1; }
for name in Reverb1 EQ1_3 Reverb2 Chorus_Reverb Chorus1 lindf linre lineq micdf micre miccb micch; do
    grep -qx "Name=$name" "$presets" || { echo "shipped preset missing: $name"; exit 1; }
done

saved=$(mktemp)
cp "$presets" "$saved"
restore() { cp "$saved" "$presets"; rm -f "$saved"; }
trap restore EXIT

echo "[Preset1]" > "$presets"
echo "Name=Mine" >> "$presets"
touch "$root/presets/shippedpresets.cpp"
cmake --build "$build" --target shipped_presets > /dev/null
grep -qx "Name=Mine" "$presets" || { echo "a build overwrote the user's preset file"; exit 1; }
grep -qx "Name=Reverb1" "$build/presets/Preset.ini" || { echo "shipped presets not regenerated"; exit 1; }
echo "shipped presets: in place, and a build keeps the user's file"
