#!/usr/bin/env bash
# Archives on every core against the shell loops that any user can write,
# side by side in one run (best and median of alternating runs):
#
# - 200 ZIP archives, each one deflated image of 1 to 4 MiB of ROM-like bytes
#   (code-like bytes, tables repeated with changes, runs of padding: they
#   compress to about half), `vornscan -zip -f -l` against
#     ls *.zip | xargs -P$(nproc) -n1 sh -c 'unzip -p "$0" | cksum'
#   on every processor, and both under `taskset -c 0,1`;
# - the same with `-threads=1` against the serial loop
#     for a in *.zip; do unzip -p "$a" | cksum; done
# - 100 7z archives (LZMA2) of the same images, `vornscan -7z -f -l` against
#   the same xargs loop with `7zz x -so`;
# - the peak memory of `vornscan -zip -f -l -threads=16` over ZIP archives of
#   one 64 MiB member each and of one 4 MiB member each: the most resident
#   memory, and the most of resident memory and memory files together
#   (sampled every 2 ms).
#
#   bench/archives/threads_vs_xargs.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/release) holds scan/vornscan; WORK_DIR (default: a
# new folder under /tmp) keeps the generated archives between runs. RUNS=n
# sets the number of runs (default 5). Needs python3, zip, unzip, cksum,
# taskset and 7zz (Debian package 7zip) or 7z.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing.sh
. "$here/../timing.sh"

build=$(realpath "${1:-build/release}")
work=${2:-$(mktemp -d /tmp/vornbench.XXXXXX)}
runs=${RUNS:-5}
vornscan=$build/scan/vornscan
seven_zip=$(command -v 7zz || command -v 7z || true)
for tool in python3 zip unzip cksum taskset; do
  command -v "$tool" >/dev/null || bench_fail "$tool is not installed"
done
[ -n "$seven_zip" ] || bench_fail "7zz (Debian package 7zip) is not installed"
[ -x "$vornscan" ] || bench_fail "no vornscan at $vornscan"
mkdir -p "$work/temp"

# make_images FOLDER COUNT SMALLEST LARGEST SEED: COUNT images GAMEnnn.BIN of
# SMALLEST to LARGEST MiB (whole MiB) of ROM-like bytes.
make_images() {
  python3 - "$@" <<'PY'
import os, random, sys
folder, count, smallest, largest, seed = sys.argv[1], *map(int, sys.argv[2:])
rng = random.Random(seed)
os.makedirs(folder, exist_ok=True)
def image(size):
    out = bytearray()
    opcodes = bytes(rng.randrange(256) for _ in range(48))
    while len(out) < size:
        kind = rng.random()
        if kind < 0.55:  # code: every other byte from a small set of opcodes
            chunk = bytearray(rng.randbytes(rng.randrange(256, 4096)))
            chunk[0::2] = bytes(opcodes[b % 48] for b in chunk[0::2])
            out += chunk
        elif kind < 0.85:  # a table, repeated with a few changes each time
            table = bytearray(rng.randbytes(rng.choice((16, 32, 64, 128))))
            for _ in range(rng.randrange(4, 40)):
                for _ in range(rng.randrange(0, 3)):
                    table[rng.randrange(len(table))] = rng.randrange(256)
                out += table
        else:  # padding
            out += bytes([rng.choice((0, 0xFF))]) * rng.randrange(256, 8192)
    return bytes(out[:size])
for i in range(count):
    size = rng.randrange(smallest, largest + 1) << 20
    with open(os.path.join(folder, "GAME%03d.BIN" % i), "wb") as f:
        f.write(image(size))
PY
}

# zip_each IMAGES ARCHIVES: one deflated ZIP archive per image.
zip_each() {
  mkdir -p "$2"
  (cd "$1" && ls | xargs -P"$(nproc)" -I{} sh -c 'zip -q -X "$0/$(basename {} .BIN).zip" {}' "$2")
}

if [ ! -f "$work/.complete" ]; then
  echo "Generating the archives in $work ..."
  rm -rf "$work/images" "$work/zip" "$work/7z" "$work/big" "$work/four"
  make_images "$work/images" 200 1 4 24
  zip_each "$work/images" "$work/zip"
  mkdir -p "$work/7z"
  (cd "$work/images" && ls | head -100 | xargs -P"$(nproc)" -I{} sh -c \
    '"$1" a -bd -bso0 -m0=lzma2 "$0/$(basename {} .BIN).7z" {}' "$work/7z" "$seven_zip")
  make_images "$work/big-images" 24 64 64 25
  zip_each "$work/big-images" "$work/big"
  rm -rf "$work/big-images"
  make_images "$work/four-images" 100 4 4 26
  zip_each "$work/four-images" "$work/four"
  rm -rf "$work/four-images"
  touch "$work/.complete"
fi
images=$(du -sb "$work/images" | cut -f1)
zipped=$(du -sb "$work/zip" | cut -f1)
sevened=$(du -sb "$work/7z" | cut -f1)
awk -v i="$images" -v z="$zipped" 'BEGIN { printf "200 images of %.0f MiB deflate to %.0f %%\n", i / 1048576, 100 * z / i }'
echo "100 of them in 7z archives: $((sevened >> 20)) MiB"

scan_zip() { "$vornscan" -zip -f -l -dir="$work/zip" -temp="$work/temp"; }
scan_zip_one() { "$vornscan" -zip -f -l -threads=1 -dir="$work/zip" -temp="$work/temp"; }
scan_zip_two() { taskset -c 0,1 "$vornscan" -zip -f -l -dir="$work/zip" -temp="$work/temp"; }
scan_7z() { "$vornscan" -7z -f -l -dir="$work/7z" -temp="$work/temp"; }
xargs_zip() (cd "$work/zip" && ls ./*.zip | xargs -P"$(nproc)" -n1 sh -c 'unzip -p "$0" | cksum')
xargs_zip_two() (
  cd "$work/zip" && taskset -c 0,1 sh -c \
    'ls ./*.zip | xargs -P"$(nproc)" -n1 sh -c '\''unzip -p "$0" | cksum'\'''
)
loop_zip() (
  cd "$work/zip" || exit
  for a in ./*.zip; do
    unzip -p "$a" | cksum || exit
  done
)
xargs_7z() (
  cd "$work/7z" && ls ./*.7z | SEVEN_ZIP="$seven_zip" xargs -P"$(nproc)" -n1 sh -c \
    '"$SEVEN_ZIP" x -so "$0" | cksum'
)

# Each run only counts when every image is listed with its checksum.
for check in "zip:200" "7z:100"; do
  kind=${check%%:*}
  want=${check##*:}
  "$vornscan" -"$kind" -f -l -dir="$work/$kind" -temp="$work/temp" >"$work/listing.txt"
  listed=$(grep -c 'Checksum=0x' "$work/listing.txt" || true)
  [ "$listed" -eq "$want" ] || bench_fail "vornscan -$kind listed $listed of the $want images"
done

echo
echo "== ZIP, every processor ($(nproc))"
bench_compare "$runs" "vornscan -zip -f -l" scan_zip "xargs unzip | cksum" xargs_zip
echo "(at most 0.5 wanted)"
echo
echo "== ZIP, two processors (taskset -c 0,1)"
bench_compare "$runs" "vornscan on 2" scan_zip_two "xargs on 2" xargs_zip_two
echo "(at most 1.0 wanted)"
echo
echo "== ZIP, one thread against the serial loop"
bench_compare "$runs" "vornscan -threads=1" scan_zip_one "for unzip | cksum" loop_zip
echo "(at most 0.3 wanted)"
echo
echo "== 7z, every processor"
bench_compare "$runs" "vornscan -7z -f -l" scan_7z "xargs 7z x -so | cksum" xargs_7z
echo "(at most 0.5 wanted)"
echo

# peak MEMBERS: the peak memory of a scan of `-threads=16` over the archives
# in $work/MEMBERS.
peak() {
  python3 - "$vornscan" -zip -f -l -threads=16 -dir="$work/$1" -temp="$work/temp" <<'PY'
import os, subprocess, sys, time
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
proc = "/proc/%d" % child.pid
most = 0
while True:
    pid, status, usage = os.wait4(child.pid, os.WNOHANG)
    if pid != 0:
        break
    try:
        with open(proc + "/status") as f:
            rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS")) * 1024
        files = {}
        for fd in os.listdir(proc + "/fd"):
            try:
                if os.readlink("%s/fd/%s" % (proc, fd)).startswith("/memfd:"):
                    st = os.stat("%s/fd/%s" % (proc, fd))
                    files[st.st_ino] = st.st_size
            except OSError:
                pass
        most = max(most, rss + sum(files.values()))
    except (OSError, StopIteration):
        pass
    time.sleep(0.002)
if status != 0:
    sys.exit("vornscan ended with status %d" % status)
print("resident at most %.0f MiB; resident and memory files together at most %.0f MiB"
      % (usage.ru_maxrss / 1024, most / 1048576))
PY
}
echo "== peak memory at 16 threads"
echo "64 MiB members (under 640 MiB wanted): $(peak big)"
echo "4 MiB members (under 128 MiB wanted): $(peak four)"
