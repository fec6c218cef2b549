#!/usr/bin/env bash
# Times the loading of DAT files and the making of their index, side by side
# in one run with its peer: for an XML DAT, libxml2's SAX2 parser parsing the
# same file and handing nothing on (the least that reading it can take); for
# a text DAT, cat of the file. And measures the peak memory of each load:
#   a generated Logiqx XML DAT of COUNT roms (No-Intro's attributes), limits
#   0.2 s and 64 MiB at 100,000 roms;
#   the same games as a clrmamepro text DAT;
#   the No-Intro SNES DAT of the real data beside the project (when it is
#   there), limit 30 ms.
# Each load also looks every rom up once by its own CRC-32 and size. And the
# same with vornscan: `vornscan -dat=` of the generated XML DAT (limits 0.2 s
# and 64 MiB) and of the No-Intro DAT (limit 30 ms), scanning an empty
# folder, against libxml2 alone.
# Usage: bench/refdata/dat_load.sh BUILD_DIR [COUNT] [RUNS]
# (BUILD_DIR configured with -DVORN_BENCH=ON, target dat_tool built)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
build=$(cd "${1:?usage: dat_load.sh BUILD_DIR [COUNT] [RUNS]}" && pwd)
count=${2:-100000}
runs=${3:-15}
tool=$build/bench/refdata/dat_tool
no_intro="$here/../../../shared/realdata/dats/Nintendo - Super Nintendo Entertainment System (20240317-134803).dat"

work=$(mktemp -d "${TMPDIR:-/tmp}/datbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$tool" make-xml "$work/generated.dat" "$count" || bench_fail "the XML DAT could not be made"
"$tool" make-text "$work/generated.txt" "$count" || bench_fail "the text DAT could not be made"

expect_roms() {  # expect_roms OUTPUT COUNT: the load read every rom and found each
  [[ $1 == *" $2 roms, $2 found by their own digests" ]] || bench_fail "the load printed: $1"
}
expect_roms "$("$tool" load "$work/generated.dat")" "$count"
expect_roms "$("$tool" load "$work/generated.txt")" "$count"

load_xml() { "$tool" load "$work/generated.dat"; }
libxml2_xml() { "$tool" libxml2 "$work/generated.dat"; }
load_text() { "$tool" load "$work/generated.txt"; }
cat_text() { cat "$work/generated.txt"; }
load_no_intro() { "$tool" load "$no_intro"; }
mkdir "$work/empty"
scanner=$build/scan/vornscan
scan_xml() { "$scanner" "-dat=$work/generated.dat" "-dir=$work/empty"; }
scan_no_intro() { "$scanner" "-dat=$no_intro" "-dir=$work/empty"; }
[[ $(scan_xml | tail -n 1) == "Have 0 of $count games in Generated" ]] ||
  bench_fail "vornscan -dat= of the generated DAT printed: $(scan_xml | tail -n 1)"
libxml2_no_intro() { "$tool" libxml2 "$no_intro"; }

echo "-- XML DAT of $count roms ($(stat -c %s "$work/generated.dat") bytes): load and index vs libxml2 alone"
bench_compare "$runs" "load XML DAT" load_xml "libxml2 alone" libxml2_xml
bench_peak_kib "peak memory, load XML DAT" "$tool" load "$work/generated.dat"
echo "(limits: 200 ms, 65536 KiB)"
bench_compare "$runs" "vornscan -dat= XML DAT" scan_xml "libxml2 alone" libxml2_xml
bench_peak_kib "peak memory, vornscan -dat= XML DAT" "$scanner" "-dat=$work/generated.dat" "-dir=$work/empty"
echo "(limits: 200 ms, 65536 KiB)"
echo "-- text DAT of $count roms ($(stat -c %s "$work/generated.txt") bytes): load and index vs cat"
bench_compare "$runs" "load text DAT" load_text "cat text DAT" cat_text
bench_peak_kib "peak memory, load text DAT" "$tool" load "$work/generated.txt"
if [ -f "$no_intro" ]; then
  echo "-- the No-Intro SNES DAT ($(stat -c %s "$no_intro") bytes): load and index vs libxml2 alone"
  expect_roms "$("$tool" load "$no_intro")" 3953
  bench_compare "$runs" "load No-Intro DAT" load_no_intro "libxml2 alone, No-Intro" libxml2_no_intro
  bench_peak_kib "peak memory, load No-Intro DAT" "$tool" load "$no_intro"
  echo "(limit: 30 ms)"
  bench_compare "$runs" "vornscan -dat= No-Intro DAT" scan_no_intro "libxml2 alone, No-Intro" libxml2_no_intro
  echo "(limit: 30 ms)"
else
  echo "the No-Intro DAT is missing from the real data: not timed"
fi
