#!/usr/bin/env bash
# Archive listing against its peer: vornscan -zip -f -l over 200 ZIP archives
# of one 1 MiB image each, side by side in one run with the shell loop
#   for a in *.zip; do unzip -p "$a" | cksum; done
# and, when a second vornscan is given, with that build (an older one). The
# commands alternate; best and median of each, and the ratios.
#   bench/archives/compare.sh [path/to/vornscan] [runs] [path/to/old/vornscan]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
top=$(cd "$here/../.." && pwd)
vornscan=${1:-$top/build/release/scan/vornscan}
runs=${2:-5}
old=${3:-}
count=200
for tool in unzip zip cksum; do
  command -v "$tool" >/dev/null || bench_fail "$tool is not installed"
done
[ -x "$vornscan" ] || bench_fail "no vornscan at $vornscan"
[ -z "$old" ] || [ -x "$old" ] || bench_fail "no vornscan at $old"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/roms" "$work/src" "$work/temp"
# Half noise, half padding: about as compressible as a real cartridge image.
head -c 524288 /dev/urandom > "$work/base.bin"
head -c 524288 /dev/zero >> "$work/base.bin"
for i in $(seq -w 1 $count); do
  cp "$work/base.bin" "$work/src/GAME$i.BIN"
  printf 'image %s' "$i" | dd of="$work/src/GAME$i.BIN" conv=notrunc status=none
  (cd "$work/src" && zip -q "$work/roms/game$i.zip" "GAME$i.BIN")
  rm "$work/src/GAME$i.BIN"
done

run_scan() { "$vornscan" -zip -f -l -dir="$work/roms" -temp="$work/temp"; }
run_old() { "$old" -zip -f -l -dir="$work/roms" -temp="$work/temp"; }
run_loop() (
  cd "$work/roms" || exit
  for a in *.zip; do
    unzip -p "$a" | cksum || exit
  done
)

# vornscan goes on past an archive it cannot read (it names it in a line):
# the run only counts when every image is listed with its checksum, and the
# older build must list the same.
run_scan > "$work/new.txt"
listed=$(grep -c 'GAME[0-9]*\.BIN' "$work/new.txt" || true)
[ "$listed" -eq "$count" ] || bench_fail "vornscan listed $listed of the $count images"
if [ -n "$old" ]; then
  run_old > "$work/old.txt"
  cmp -s "$work/new.txt" "$work/old.txt" || bench_fail "the two builds list differently"
fi

commands=("vornscan -zip -f -l:run_scan" "unzip -p | cksum loop:run_loop")
[ -z "$old" ] || commands+=("old vornscan:run_old")
for entry in "${commands[@]}"; do
  bench_times[${entry%%:*}]=""
  bench_warm "${entry%%:*}" "${entry##*:}"
done
for ((i = 0; i < runs; i++)); do
  for entry in "${commands[@]}"; do bench_time "${entry%%:*}" "${entry##*:}"; done
done
for entry in "${commands[@]}"; do bench_report_line "${entry%%:*}"; done
bench_ratio "vornscan -zip -f -l" "unzip -p | cksum loop"
echo "(at most 0.5 wanted)"
if [ -n "$old" ]; then
  bench_ratio "old vornscan" "vornscan -zip -f -l"
  echo "(at least 10 wanted)"
fi
