#!/bin/sh
# debian_package_test.sh CPACK BUILD_DIR VERSION
# Builds the Debian package of BUILD_DIR into a temporary folder and checks it:
# its file list, its control fields, that its programs run from a `dpkg -x`
# of it, and that lintian finds no error in it. Ends with 77 (skipped) when
# the Debian tools it needs are missing.
set -eu
cpack=$1
build=$2
version=$3

for tool in dpkg dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: the package is not built"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack could not build the package"
  exit 1
fi
package=$work/out/vorn_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$package" ]; then
  ls "$work/out"
  echo "FAILED: no package $package"
  exit 1
fi

# The files of the package, folders left out.
dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
sort >"$work/expected" <<EOF
./usr/bin/vorndiff
./usr/bin/vornkeep
./usr/bin/vornscan
./usr/bin/vornsift
./usr/share/bash-completion/completions/vorndiff
./usr/share/bash-completion/completions/vornkeep
./usr/share/bash-completion/completions/vornscan
./usr/share/bash-completion/completions/vornsift
./usr/share/doc/vorn/changelog.gz
./usr/share/doc/vorn/copyright
./usr/share/man/man1/vorndiff.1.gz
./usr/share/man/man1/vornkeep.1.gz
./usr/share/man/man1/vornscan.1.gz
./usr/share/man/man1/vornsift.1.gz
./usr/share/man/man5/vorn.5.gz
EOF
if ! diff -u "$work/expected" "$work/files"; then
  fail "the package's files are not the expected ones"
fi

field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = vorn ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
for library in libc6 libarchive13 libssl3; do
  field Depends | grep -q "$library" || fail "Depends '$(field Depends)' does not name $library"
done
[ -n "$(field Recommends)" ] || fail "no Recommends (the archive extractor)"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the Description has no long part"

# The changelog's newest entry is this version.
dpkg-deb -x "$package" "$work/root"
head=$(gzip -dc "$work/root/usr/share/doc/vorn/changelog.gz" | head -n 1)
case $head in
  "vorn ($version) "*) ;;
  *) fail "the changelog begins with '$head', not with version $version" ;;
esac

# Every program runs from the unpacked package.
for program in vornscan vorndiff vornsift vornkeep; do
  if ! output=$("$work/root/usr/bin/$program" --version </dev/null 2>&1); then
    fail "$program --version ended with a failure: $output"
  elif [ "$output" != "$program (vorn) $version" ]; then
    fail "$program --version printed '$output'"
  fi
done

# dpkg installs it (into an empty system of its own: its dependencies are
# not there, so they are not checked) and removes it again without a trace.
system=$work/system
mkdir -p "$system/var/lib/dpkg/info" "$system/var/lib/dpkg/updates"
touch "$system/var/lib/dpkg/status" "$system/var/lib/dpkg/available"
dpkg_in_system() {
  dpkg --root="$system" --log=/dev/null --force-depends --force-not-root \
       --force-script-chrootless "$@" >"$work/dpkg.log" 2>&1
}
if ! dpkg_in_system -i "$package"; then
  cat "$work/dpkg.log"
  fail "dpkg could not install the package"
elif ! dpkg_in_system -r vorn || [ -n "$(find "$system/usr" -type f 2>/dev/null)" ]; then
  cat "$work/dpkg.log"
  fail "dpkg could not remove the package whole"
fi

# lintian: warnings are shown, errors fail the test.
lintian --tag-display-limit 0 "$package" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -q '^E:' "$work/lintian"; then
  fail "lintian reports errors"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "The package $(basename "$package") is sound"
