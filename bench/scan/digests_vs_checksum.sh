#!/usr/bin/env bash
# The scan against a DAT file, on the 2 GiB mixed collection of
# bench/scan/threads_vs_cksum.sh (run that first with the same WORK_DIR),
# page cache warm, best and median of several alternating runs:
#
# - `vornscan -l -r -dat=` of the No-Intro SNES DAT (the CRC-32 of every
#   file's plain dump and whole bytes beside the checksum, each file looked up)
#   against the same scan with `-f` and without -dat=: limit 1.1 times; on
#   every core and with `-threads=1`;
# - with `-strict` added (the SHA-1 of every image's plain dump, and of the
#   whole bytes behind a header where a rom lists that size) against
#   `xargs -P$(nproc) -n8 sha1sum` over the same files: limit 0.5 times.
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
dat="$here/../../../shared/realdata/dats/Nintendo - Super Nintendo Entertainment System (20240317-134803).dat"
[ -f "$dat" ] || bench_fail "the No-Intro SNES DAT is missing: $dat"
mapfile -d '' mixed_files < <(find "$mixed" -type f ! -name .complete -print0 | sort -z)
echo "mixed: ${#mixed_files[@]} files, $(du -cb "${mixed_files[@]}" | tail -n 1 | cut -f1) bytes"

scan() { "$build/scan/vornscan" -f -l -r "-dir=$mixed"; }
scan_dat() { "$build/scan/vornscan" -l -r "-dat=$dat" "-dir=$mixed"; }
scan_strict() { "$build/scan/vornscan" -l -r -strict "-dat=$dat" "-dir=$mixed"; }
scan_one() { "$build/scan/vornscan" -threads=1 -f -l -r "-dir=$mixed"; }
scan_dat_one() { "$build/scan/vornscan" -threads=1 -l -r "-dat=$dat" "-dir=$mixed"; }
sha1sum_parallel() { printf '%s\0' "${mixed_files[@]}" | xargs -0 -P"$(nproc)" -n8 sha1sum; }

# The DAT changes nothing in the listing of files it does not list (the
# summary gains its Have line).
cmp <(scan) <(scan_dat | grep -av '^Have ') || bench_fail "the listing with -dat= differs from the one without"
cmp <(scan) <(scan_strict | grep -av '^Have ') || bench_fail "the listing with -strict differs from the one without"

bench_compare "$runs" "-dat=" scan_dat "-f" scan
echo "(limit: 1.1)"
bench_compare "$runs" "-dat= -threads=1" scan_dat_one "-f -threads=1" scan_one
bench_compare "$runs" "-strict -dat=" scan_strict "sha1sum -P$(nproc)" sha1sum_parallel
echo "(limit: 0.5)"
bench_ratio "-strict -dat=" "-f"
