#!/usr/bin/env bash
# The bash completion, sourced in bash: complete -p names its function for
# each program, and the function completes options, values after "=" (with
# and without "=" among the word breaks), folders, numbers and file names.
# shellcheck source=/dev/null
source "$1" || exit 1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir snes lists
touch list.txt mine.cmp s.txt

for program in vornscan vorndiff vornsift vornkeep; do
  got=$(complete -p "$program")
  if [ "$got" != "complete -F _vorn_complete $program" ]; then
    echo "complete -p $program: $got"
    failures=$((failures + 1))
  fi
done

# check LINE EXPECTED...: completes LINE (the cursor at its end) and compares
# the sorted replies with EXPECTED.
check() {
  local line=$1
  shift
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -r -a COMP_WORDS <<<"$line"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vorn_complete "${COMP_WORDS[0]}" 2>/dev/null
  local got expected
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  if [ "$got" != "$expected" ]; then
    echo "[$COMP_WORDBREAKS] '$line': got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

for breaks in $' \t\n"\'><=;|&(:' $' \t\n"\'><;|&(:'; do
  COMP_WORDBREAKS=$breaks
  if [[ $breaks == *=* ]]; then p=; else p=-threads=; fi
  check "vornscan -th" -threads=
  check "vornscan -js" -json=
  check "vornscan -q" -quiet
  check "vornscan -threads=1" "${p}1" "${p}10" "${p}11" "${p}12" "${p}13" "${p}14" "${p}15" "${p}16"
  if [[ $breaks == *=* ]]; then p=; else p=-show=; fi
  check "vornkeep -show=1" "${p}1" "${p}10" "${p}11" "${p}12"
  if [[ $breaks == *=* ]]; then p=; else p=-out=; fi
  check "vornscan -out=li" "${p}list.txt" "${p}lists"
  if [[ $breaks == *=* ]]; then p=; else p=-dir=; fi
  check "vornscan -l -dir=s" "${p}snes"
  if [[ $breaks == *=* ]]; then p=; else p=-dups=; fi
  check "vornsift list.txt sorted.txt -dups=mi" "${p}mine.cmp"
done
check "vornsift -" -2 -join -dups= -quiet -h -? --help --version
check "vornscan -7" -7z
check "vornscan -d" -db= -dir= -dat=
check "vornscan -s" -strict -snes -sega
check "vorndiff -d" -dbfile=
check "vorndiff mi" mine.cmp
check "vornkeep -j" -join

if [ "$failures" -ne 0 ]; then
  echo "$failures completions were not the expected ones"
  exit 1
fi
echo "every completion was the expected one"
