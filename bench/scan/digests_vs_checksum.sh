#!/usr/bin/env bash
# The DAT digests against the checksum alone, on the 2 GiB mixed collection
# of bench/scan/threads_vs_cksum.sh (run that first with the same WORK_DIR),
# page cache warm, best and median of several alternating runs:
#
# - `vornscan -f -l -r` with the CRC-32 of every file's plain dump (and whole
#   bytes) beside it, against the same scan without: on every core and with
#   `-threads=1`;
# - with SHA-1 as well, against `xargs -P$(nproc) -n8 sha1sum` over the same
#   files: of every dump, and (when ../shared/realdata is there) only of the
#   dumps whose size a rom of the No-Intro SNES DAT lists, as -strict with
#   that DAT would take them.
#
# The digests are asked for through VORN_BENCH_DIGESTS (scan/main.cpp) until
# a DAT file can be named.
#
#   bench/scan/digests_vs_checksum.sh [BUILD_DIR] WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"

build=$(realpath "${1:-build/release}")
work=${2:?WORK_DIR: the folder where bench/scan/threads_vs_cksum.sh made its trees}
runs=${RUNS:-5}
mixed=$work/mixed-large
[ -f "$mixed/.complete" ] || bench_fail "no mixed collection in $work: run bench/scan/threads_vs_cksum.sh $build $work first"
mapfile -d '' mixed_files < <(find "$mixed" -type f ! -name .complete -print0 | sort -z)
echo "mixed: ${#mixed_files[@]} files, $(du -cb "${mixed_files[@]}" | tail -n 1 | cut -f1) bytes"

scan() { "$build/scan/vornscan" -f -l -r "-dir=$mixed"; }
scan_crc() { VORN_BENCH_DIGESTS=crc32 "$build/scan/vornscan" -f -l -r "-dir=$mixed"; }
scan_sha1() { VORN_BENCH_DIGESTS=crc32,sha1 "$build/scan/vornscan" -f -l -r "-dir=$mixed"; }
scan_one() { "$build/scan/vornscan" -threads=1 -f -l -r "-dir=$mixed"; }
scan_crc_one() { VORN_BENCH_DIGESTS=crc32 "$build/scan/vornscan" -threads=1 -f -l -r "-dir=$mixed"; }
dat="$here/../../../shared/realdata/dats/Nintendo - Super Nintendo Entertainment System (20240317-134803).dat"
sizes=""
[ -f "$dat" ] && sizes=$(grep -o 'size="[0-9]*"' "$dat" | tr -dc '0-9\n' | sort -un | paste -sd,)
scan_sha1_sized() {
  VORN_BENCH_DIGESTS=crc32,sha1 VORN_BENCH_STRONG_SIZES=$sizes "$build/scan/vornscan" -f -l -r "-dir=$mixed"
}
sha1sum_parallel() { printf '%s\0' "${mixed_files[@]}" | xargs -0 -P"$(nproc)" -n8 sha1sum; }

# The digests change nothing in the listing.
cmp <(scan) <(scan_sha1) || bench_fail "the listing with digests differs from the one without"

bench_compare "$runs" "checksum+CRC-32" scan_crc "checksum" scan
bench_compare "$runs" "checksum+CRC-32 -threads=1" scan_crc_one "checksum -threads=1" scan_one
bench_compare "$runs" "checksum+CRC-32+SHA-1" scan_sha1 "sha1sum -P$(nproc)" sha1sum_parallel
bench_ratio "checksum+CRC-32+SHA-1" "checksum"
if [ -n "$sizes" ]; then
  bench_compare "$runs" "checksum+CRC-32+SHA-1 at DAT sizes" scan_sha1_sized "sha1sum -P$(nproc)" sha1sum_parallel
fi
