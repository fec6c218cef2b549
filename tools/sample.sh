#!/usr/bin/env bash
# Builds the suite, writes the sample collection into ./sample (made fresh by
# the generator) and lists it with vornscan: two-line form, checksums, the
# whole tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build build/sample -j"$(nproc)" --target vornscan makesample >/dev/null
rm -rf sample
build/sample/tools/makesample sample
build/sample/scan/vornscan -l -f -r -dir=sample "$@"
