#!/usr/bin/env bash
# Every include runs with the direction of the layers, resolved through the
# include roots of the CI build (see layers.py); then the check's own test.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
python3 "$here/layers.py" "$1" "$2"
python3 "$here/test_layers.py"
