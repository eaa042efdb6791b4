#!/usr/bin/env bash
# The generated completion in a bash without any start-up file: sourced, its
# function called with the words of a command line, what it offers compared.
# The material names are asked of the program being completed: CLI, with a
# home of its own (the shipped library only).
#   check-bash-completion.sh COMPLETION-SCRIPT CLI
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME= bash --norc --noprofile -s "$1" "$2" <<'BASH'
set -u
source "$1"
cli=$2
failures=0

# complete_line WORD...: the completion called for a line of these words, the
# last being completed; its offers in COMPREPLY.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _morvane_cli
}

# offers EXPECT WORD... : the words of the line, the last being completed.
# EXPECT is "=a b c" for exactly these offers, "+a b" for at least these,
# "-" for none.
offers() {
  local expect=$1
  shift
  complete_line "$@"
  local got=" ${COMPREPLY[*]} "
  local ok=1
  case $expect in
    =*) [[ "$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')" == "$(tr ' ' '\n' <<<"${expect#=}" | sort | tr '\n' ' ')" ]] || ok=0 ;;
    +*) for w in ${expect#+}; do [[ $got == *" $w "* ]] || ok=0; done ;;
    -) [[ ${#COMPREPLY[@]} -eq 0 ]] || ok=0 ;;
  esac
  if ((!ok)); then
    echo "FAIL: '$*' offered [${COMPREPLY[*]}], expected $expect"
    failures=$((failures + 1))
  fi
}

complete -p morvane-cli | grep -q _morvane_cli || { echo "FAIL: no completion for morvane-cli"; exit 1; }
# The subcommands and the run's own options in the first place.
offers "+run point sweep seek chart analyze profile" morvane-cli ""
offers "+--barrel-diameter --output --json --version --help" morvane-cli --
offers "=--version" morvane-cli --vers
offers "=point profile" morvane-cli p
# No subcommand after a subcommand; its options instead.
offers "-" morvane-cli point p
offers "+--units --melt --die --design --json" morvane-cli point --
offers "-" morvane-cli run --un
# The values of the studies' options, in both spellings.
offers "=legacy si us" morvane-cli point --units ""
offers "=si" morvane-cli sweep --units s
offers "=legacy si us" morvane-cli chart --units = ""
offers "=legacy si us" morvane-cli seek --units =
offers "+newtonian power-law" morvane-cli sweep --melt ""
offers "=capillary: conductance:" morvane-cli point --die c
offers "+capillary: slit: annulus: conductance:" morvane-cli profile --die ""
offers "=exact" morvane-cli profile --shape-factors e
offers "=csv jsonl" morvane-cli sweep --format ""
# A value nobody can guess: nothing offered, not the options.
offers "-" morvane-cli point --barrel-diameter ""
offers "-" morvane-cli --viscosity ""
# A subcommand's own subcommands, right after it, and their options' values.
offers "+list show add remove" morvane-cli materials ""
offers "=legacy si us" morvane-cli materials show --units ""
offers "-" morvane-cli materials show list
# After a value the options again.
offers "+--melt --units" morvane-cli point --units si --

# names EXPECT WORD...: like offers, for names that hold spaces ("|" between them).
names() {
  local expect=$1
  shift
  complete_line "$@"
  local got
  got=$(printf '%s|' "${COMPREPLY[@]}")
  if [[ ${got%|} != "$expect" ]]; then
    echo "FAIL: '$*' offered [${got%|}], expected [$expect]"
    failures=$((failures + 1))
  fi
}
# The library's names, as the program lists them, on every option and
# argument that takes one; typed with a quote or an escaped space too.
names "PS Styron 678E" "$cli" point --material PS
names "PS Styron 678E" "$cli" profile --material = PS
names "PS Styron 678E" "$cli" materials show "PS\\ Sty"
names "PS Styron 678E" "$cli" materials fit --material "'PS"
names "LDPE" "$cli" materials remove LD
all=$("$cli" materials list --names | tr '\n' '|')
names "${all%|}" "$cli" sweep --material ""
names "" "$cli" point --material Unobtainium
# No program to ask: nothing offered, and no error.
names "" /nonexistent/morvane-cli point --material ""

if ((failures)); then exit 1; fi
echo "bash completion: all cases pass"
BASH
