#!/usr/bin/env bash
# Installs what the tests need when it is missing, builds the suite three times
# (warnings as errors; then with AddressSanitizer and UndefinedBehaviorSanitizer;
# then with ThreadSanitizer, which cannot share a build with AddressSanitizer)
# and runs every test of each build; then, when clang and its libFuzzer
# runtime are there, runs every fuzz target for 30 seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# Debian packages the build and the tests use.
packages=(cmake g++ libgtest-dev libgmock-dev libarchive-dev libxml2-dev libssl-dev unar zip arj 7zip clang libclang-rt-14-dev)
# The Debian package test: dpkg-shlibdeps (dpkg-dev) and lintian.
packages+=(dpkg-dev lintian)
# makebin (sdcc) writes real Game Boy headers for the decoder test.
packages+=(sdcc)
# clang-format checks that the code follows .clang-format.
packages+=(clang-format)
# jq reads the JSON Lines in a test; python3's json module checks the JSON strings.
packages+=(jq python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The code follows .clang-format (version 14, Debian's clang-format).
if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVORN_WERROR=ON
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs")

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVORN_WERROR=ON -DVORN_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

# The scan's worker threads under ThreadSanitizer: a data race fails the test.
# ThreadSanitizer runs a signal's handler late and cannot run one in a forked
# child, so the three tests of what a handler does at once are left to the
# other builds.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_WERROR=ON -DVORN_TSAN=ON
cmake --build build/tsan -j"$jobs"
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j"$jobs" \
    -E 'ASignalRemovesTheFilesThisRunMade|TheFirstSignalAsksTheSecondEndsAtOnce|ASignalRemovesTheScratchFilesAndEveryFileIsCloseOnExec')

# A short fuzzing run of every target (fuzz/run.sh builds them with clang).
if command -v clang++ >/dev/null 2>&1 &&
   dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
  fuzz/run.sh 30
else
  echo "clang or libclang-rt-14-dev missing: fuzz targets not run"
fi
