# bash completion for vornscan, vorndiff, vornsift and vornkeep: their
# options, file names after an option's "=" and as arguments, folders for
# -dir= and -temp=, 1 to 16 for -threads= and the console numbers for -show=.
# Installed once under each program's name, where bash-completion looks.

_vorn_options() {
  case $1 in
    vornscan)
      echo "-l -i -f -r -ns -zip -arj -lzh -lha -rar -7z -allarc -temp= -out= -compfile= -db="\
           "-dir= -x= -fullnames -threads= -json= -dat= -strict -missing= -fixdat= -quiet"\
           "-snes -sega -gb -n64 -h -? --help"\
           "--version"
      ;;
    vorndiff) echo "-dbfile= -quiet -h -? --help --version" ;;
    vornsift) echo "-2 -join -dups= -quiet -h -? --help --version" ;;
    vornkeep) echo "-join -show= -outdb= -quiet -h -? --help --version" ;;
  esac
}

_vorn_complete() {
  local program=${1##*/}
  # The word as typed, up to the cursor: COMP_WORDS splits "-out=NAME" at
  # the "=" wherever COMP_WORDBREAKS holds it.
  local line=${COMP_LINE:0:COMP_POINT}
  local cur=${line##*[[:space:]]}
  COMPREPLY=()
  if [[ $cur == -*=* ]]; then
    local option=${cur%%=*}
    local value=${cur#*=}
    # Where "=" breaks words, the reply replaces only what follows it.
    local prefix=$option=
    [[ $COMP_WORDBREAKS == *=* ]] && prefix=
    local IFS=$'\n'
    case ${option,,} in
      -threads)
        COMPREPLY=($(compgen -P "$prefix" -W $'1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16' \
                       -- "$value"))
        ;;
      -show)
        COMPREPLY=($(compgen -P "$prefix" -W $'0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12' -- "$value"))
        ;;
      -dir | -temp)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -P "$prefix" -d -- "$value"))
        ;;
      -x) ;;
      *)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -P "$prefix" -f -- "$value"))
        ;;
    esac
    return 0
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_vorn_options "$program")" -- "$cur"))
    # An option that takes a value is completed up to its "=".
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _vorn_complete vornscan vorndiff vornsift vornkeep
