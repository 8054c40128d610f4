#!/usr/bin/env bash
# The bash completion as bash runs it: sourced, then asked with COMP_WORDS
# and COMP_CWORD set as bash sets them for a command line being typed. Each
# case is a line typed so far (the word under the cursor last, "" for a new
# word) and the words that complete it. The options of each command are also
# checked against the ones its --help tells of, so that the completion and
# the option table cannot part.
#   completion_test.sh COMPLETION PROGRAM
set -uo pipefail
export LC_ALL=C
completion=$1 program=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvan-completion-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch run.lis run.kes
failures=0

# shellcheck source=/dev/null
. "$completion" || { echo "FAIL: $completion cannot be sourced"; exit 1; }
[[ $(complete -p korvan) == "complete -F _korvan korvan" ]] || { echo "FAIL: no completion for korvan"; exit 1; }

# The completions of a typed line, sorted, on one line.
complete_line() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _korvan
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local want=$1
  shift
  local got
  got=$(complete_line "$@")
  if [[ $got != "$want" ]]; then
    echo "FAIL: korvan $*<TAB>"
    echo "  want: $want"
    echo "  got:  $got"
    failures=$((failures + 1))
  fi
}

zones=$("$program" zones | awk 'NR > 1 { print $1 }' | sort | tr '\n' ' ' | sed 's/ $//')
[[ $zones == *0405* ]] || { echo "FAIL: korvan zones lists no 0405"; exit 1; }
ca_zones=$(printf '%s\n' $zones | grep '^04' | tr '\n' ' ' | sed 's/ $//')

expect "batch forward inverse print zones" ""
expect "batch" "b"
expect "forward inverse" "batch" ""
expect "forward" "batch" "f"
expect "--csv --format --geojson --help --id --orthometric --units --zone -h -z" "forward" "-"
expect "--csv --format --geojson --help --id --units --zone -h -z" "inverse" "-"
expect "--at --csv --epsg --help -h" "zones" "-"
expect "--force --geojson --help --kind --listing --project --units --verbose --zone -h -l -v -z" "batch" "forward" "run.kes" "-"
expect "--force --geojson --help --kind --listing --output --project --units --verbose -h -l -o -v" "batch" "inverse" "run.kes" "-"
expect "--help --verbose -h -v" "print" "-"
expect "--help --version -h" "-"
# Values: the zone codes the program lists, auto for forward alone.
expect "$zones auto" "forward" "-z" ""
expect "$ca_zones" "inverse" "--zone" "04"
expect "$ca_zones" "batch" "forward" "run.kes" "-z" "04"
expect "$ca_zones" "forward" "--zone" "=" "04"
expect "ft m us-ft" "forward" "--units" ""
expect "us-ft" "inverse" "--units" "u"
expect "final preliminary" "batch" "inverse" "run.kes" "--kind" ""
expect "" "batch" "inverse" "run.kes" "--project" ""
# Files where a command takes them, after options and their values too.
expect "run.kes run.lis" "batch" "forward" ""
expect "run.lis" "batch" "forward" "run.kes" "-z" "0405" "-l" "run.l"
expect "run.kes" "forward" "-z" "0405" "--units" "m" "run.k"
expect "run.lis" "print" "-v" "r" "x" "run.l"
expect "" "zones" ""
# --geojson names a file in a batch run alone; a flag of the filters.
expect "run.kes" "batch" "forward" "run.kes" "--geojson" "run.k"
expect "forward inverse" "batch" "--geojson" "out.json" ""
expect "run.lis" "batch" "inverse" "run.kes" "--geojson" "=" "x.json" "-l" "run.l"
expect "run.kes" "forward" "-z" "0405" "--geojson" "run.k"

# Every option a command's help tells of, and no other, completes.
help_options() {
  "$program" "$@" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | tr -d ',' | tr ' ' '\n' |
    grep . | sort | tr '\n' ' ' | sed 's/ $//'
}
for command in "" forward inverse zones "batch forward run.kes" "batch inverse run.kes" "print"; do
  read -ra words <<<"$command"
  want=$(help_options "${words[@]:0:1}")
  # The batch page tells of both runs; each run completes its own options.
  if [[ ${words[0]:-} == batch ]]; then continue; fi
  expect "$want" "${words[@]}" "-"
done

if ((failures > 0)); then
  echo "$failures completions differ"
  exit 1
fi
echo "completion: every case completes as expected"
