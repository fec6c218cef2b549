#!/usr/bin/env bash
# Archive listing against its floor: vornscan -zip -f -l over 200 ZIP archives
# of one 1 MiB image each, side by side with the host extractor alone (the same
# program and switches vornscan uses) unpacking each archive into a scratch
# folder plus GNU cksum over the unpacked file. Best of several alternating
# runs; prints both times and their ratio.
#   bench/archives/compare.sh [path/to/vornscan] [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
vornscan=${1:-$top/build/release/scan/vornscan}
runs=${2:-5}
count=200
for tool in unar zip cksum; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
[ -x "$vornscan" ] || { echo "no vornscan at $vornscan"; exit 1; }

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

now() { date +%s%N; }

scan_once() {
  local start end
  start=$(now)
  "$vornscan" -zip -f -l -dir="$work/roms" -temp="$work/temp" > /dev/null
  end=$(now)
  echo $(( (end - start) / 1000000 ))
}

floor_once() {
  local start end a
  start=$(now)
  for a in "$work"/roms/*.zip; do
    unar -q -f -nr -D -k skip -o "$work/scratch" -- "$a"
    cksum "$work"/scratch/* > /dev/null
    rm -f "$work"/scratch/*
  done
  end=$(now)
  echo $(( (end - start) / 1000000 ))
}

best_scan=""
best_floor=""
for run in $(seq 1 "$runs"); do
  s=$(scan_once)
  f=$(floor_once)
  echo "run $run: vornscan ${s} ms, extractor + cksum ${f} ms"
  if [ -z "$best_scan" ] || [ "$s" -lt "$best_scan" ]; then best_scan=$s; fi
  if [ -z "$best_floor" ] || [ "$f" -lt "$best_floor" ]; then best_floor=$f; fi
done
echo "best: vornscan ${best_scan} ms, extractor + cksum ${best_floor} ms"
awk -v s="$best_scan" -v f="$best_floor" 'BEGIN { printf "ratio: %.2f (at most 2 wanted)\n", s / f }'
