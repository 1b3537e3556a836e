#!/usr/bin/env bash
# Times the MIDI file reader and writer against a peer library, Debian's
# python3-mido, on the same generated 10 MB file, and prints both figures and
# the ratios. Skips when mido is not installed (apt-get install python3-mido).
# Usage: bench/compare_peer.sh [build folder, default build] [runs, default 3]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
bench="$build/bench/bench_midifile"
if [ ! -x "$bench" ]; then
    echo "compare_peer: $bench is not built" >&2
    exit 1
fi
python=
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import mido' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "compare_peer: python3-mido is not installed; skipped"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-input "$work/input.mid"
ours=$("$bench" --input "$work/input.mid" --runs "$runs" | grep '^ours:')
peer=$("$python" - "$work/input.mid" "$work/peer.mid" "$runs" <<'PY'
import statistics
import sys
import time

import mido

source, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
loads, saves = [], []
for _ in range(runs):
    start = time.perf_counter()
    song = mido.MidiFile(source)
    loads.append(time.perf_counter() - start)
    start = time.perf_counter()
    song.save(target)
    saves.append(time.perf_counter() - start)
events = sum(len(track) for track in song.tracks)
print("peer: load %.4f save %.4f events %d mido %s"
      % (statistics.median(loads), statistics.median(saves), events, mido.__version__))
PY
)
echo "$ours"
echo "$peer"
read -r _ _ our_load _ our_save <<<"$ours"
read -r _ _ peer_load _ peer_save _ <<<"$peer"
awk -v ol="$our_load" -v os="$our_save" -v pl="$peer_load" -v ps="$peer_save" 'BEGIN {
    printf "load: ours %.3f s, mido %.3f s: %.2fx faster (goal >= 3x)\n", ol, pl, pl / ol
    printf "save: ours %.3f s, mido %.3f s: %.2fx faster (goal >= 3x)\n", os, ps, ps / os
}'
