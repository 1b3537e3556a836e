#!/usr/bin/env bash
# The committed main window form must be what its generator writes today.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
python3 "$root/ui/gen_form.py" "$tmp"
if ! cmp -s "$tmp" "$root/ui/mainwindow.ui"; then
    echo "ui/mainwindow.ui is not what ui/gen_form.py writes; run python3 ui/gen_form.py" >&2
    diff -u "$root/ui/mainwindow.ui" "$tmp" | head -n 40 >&2 || true
    exit 1
fi
echo "form is current"
