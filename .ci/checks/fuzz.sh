#!/usr/bin/env bash
# Builds the MIDI file fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for 60 seconds from
# the test fixtures; any finding fails the check.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
source "$root/scripts/common.sh"

orv_install_packages clang libclang-rt-14-dev
cxx=$(command -v clang++-14 || command -v clang++)
build="$root/build-fuzz"
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_COMPILER=$cxx"
cmake --build "$build" -j "$(orv_jobs)"

seconds=${ORV_FUZZ_SECONDS:-60}
rm -rf "$build/seeds" "$build/corpus" "$build"/crash-* "$build"/leak-* "$build"/timeout-* \
    "$build"/oom-*
mkdir -p "$build/corpus"
"$build/midifile_seeds" "$build/seeds"
log="$build/fuzz_midifile.log"
echo "fuzzing the MIDI file reader for $seconds s (log: $log)"
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz_midifile" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/" \
    "$build/corpus" "$build/seeds" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$log"
    echo "fuzz_midifile found a problem (exit status $status); the input is in $build/" >&2
    exit 1
fi
grep -E '^(stat::|Done )' "$log" || tail -n 5 "$log"
