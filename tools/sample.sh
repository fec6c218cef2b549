#!/usr/bin/env bash
# Builds the suite, writes the sample collection into ./sample (made fresh by
# the generator, plus a ZIP archive of two of its images when `zip` is
# installed) and lists it with vornscan: two-line form, checksums, the whole
# tree and the members of its ZIP archives (read in process, through libarchive).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build build/sample -j"$(nproc)" --target vornscan makesample >/dev/null
rm -rf sample
build/sample/tools/makesample sample
if command -v zip >/dev/null; then
  mkdir -p sample/archives
  (cd sample/snes && zip -q -X ../archives/SNESPACK.ZIP LOROM.SMC HIROM.SFC)
  touch -d '1997-03-05 12:00' sample/archives/SNESPACK.ZIP
fi
build/sample/scan/vornscan -l -f -r -zip -dir=sample "$@"
