#!/usr/bin/env bash
# Archive listing against its floor: vornscan -zip -f -l over 200 ZIP archives
# of one 1 MiB image each, side by side with the host extractor alone (the same
# program and switches vornscan uses) unpacking each archive into a scratch
# folder plus GNU cksum over the unpacked file. Best and median of several
# alternating runs, and their ratios.
#   bench/archives/compare.sh [path/to/vornscan] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"
top=$(cd "$here/../.." && pwd)
vornscan=${1:-$top/build/release/scan/vornscan}
runs=${2:-5}
count=200
for tool in unar zip cksum; do
  command -v "$tool" >/dev/null || bench_fail "$tool is not installed"
done
[ -x "$vornscan" ] || bench_fail "no vornscan at $vornscan"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/roms" "$work/src" "$work/temp" "$work/scratch"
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

run_floor() {
  local a
  for a in "$work"/roms/*.zip; do
    unar -q -f -nr -D -k skip -o "$work/scratch" -- "$a" &&
      cksum "$work"/scratch/* &&
      rm -f "$work"/scratch/* || return
  done
}

# vornscan goes on past an archive it cannot read (it names it in a line):
# the run only counts when every image is listed with its checksum.
listed=$(run_scan | grep -c 'GAME[0-9]*\.BIN' || true)
[ "$listed" -eq "$count" ] || bench_fail "vornscan listed $listed of the $count images"

bench_compare "$runs" "vornscan -zip -f -l" run_scan "extractor + cksum" run_floor
echo "(at most 2 wanted)"
