#!/usr/bin/env bash
# Every include runs with the direction of the layers (see layers.py).
set -euo pipefail
python3 "$(dirname "${BASH_SOURCE[0]}")/layers.py" "$1"
