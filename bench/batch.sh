#!/usr/bin/env bash
# Times the batch runs on large generated files against PROJ's cs2cs on the
# same points, and prints one table plus a checksum of every output.
#
#   bench/batch.sh [STATIONS] [RUNS]      (defaults: 1000000 stations, 5 runs)
#
# BENCH_KORVAN=PATH times that program instead of the one built here, an
# older build, say, to set beside it.
#
# Builds the program in build-bench (Release) and generates the files in
# build-bench/batch-data-STATIONS. The runs are interleaved: each round runs
# every command once, so that a slow spell of the machine falls on all of
# them alike; the time is the median of RUNS rounds (at least 5). Peak memory
# is the maximum resident set of one more run (/usr/bin/time). Each row is
# compared with cs2cs on the same points, given by proj strings (an EPSG code
# costs cs2cs a database look-up that is no part of the conversion); three
# zones are compared with three cs2cs runs, one per zone. With valgrind, the
# instructions per station of each run on a file of 10,000 stations, counted
# by callgrind, stand in a column of their own: a figure that does not depend
# on the machine's load.
# Each run is made on one thread, on the default threads and on two threads
# of two cores (taskset -c 0,1, KORVAN_THREADS=2); the speed-up of two cores
# over one thread closes the table, beside what the two cores give two
# one-thread runs made at once, one on each, writing to the same file system:
# what the machine's two cores give work that shares nothing, as the work
# done until both runs are done and as the work of the two at the pace each
# kept (1/t0 + 1/t1), which is what a run that shares its work between the
# two cores could reach; their ratio is the two-core run's share of it.
# The runs are also made on 2, 4, 8 and 15 threads (or the processors this
# process may use, if fewer), so that a count slower than a smaller one shows.
# The outputs go to files in the data folder; each run of the default
# threads is made again writing over the outputs of an earlier run (put in
# place and synced to the disk before the run, as the program leaves its
# own), to /dev/null, and beside cat writing the same bytes to the same file
# system.
# cs2cs takes seconds for each million points: above 2,000,000 stations its
# rows are left out unless BENCH_CS2CS=1.
set -euo pipefail
cd "$(dirname "$0")/.."

stations=${1:-1000000}
runs=${2:-5}
((runs >= 5)) || runs=5
build=build-bench
data=$build/batch-data-$stations
counted=10000
count_data=$build/batch-data-$counted

if ! command -v cs2cs >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends proj-bin >/dev/null
fi
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build $build -j"$(($(nproc) < 8 ? $(nproc) : 8))" --target korvan >/dev/null
korvan=${BENCH_KORVAN:-$PWD/$build/korvan}
[ -f "$data/forward.dat" ] || python3 tools/make_batch_file.py --stations "$stations" --out "$data"
[ -f "$count_data/forward.dat" ] || python3 tools/make_batch_file.py --stations $counted --out "$count_data" >/dev/null

# Keyboard scripts: menu choice, batch, input, output(s), zones, listing kind, project.
# The -over scripts answer Y to writing over an output that exists (the
# listing is there before the run), the -null ones write to /dev/null (the
# inverse listing to /dev/zero, which discards its bytes as well: the dialogue
# takes no second name for a file it has open).
keys() {
  printf '1\nN\nforward.dat\nforward1.lis\n0404\n1\nBENCH\nN\n' >"$1/forward1.key"
  printf '1\nN\nforward.dat\nforward3.lis\n0404,0405,0403\n1\nBENCH\nN\n' >"$1/forward3.key"
  printf '2\nN\ninverse.dat\ninverse.out\nY\ninverse.lis\n1\nBENCH\nN\n' >"$1/inverse.key"
  printf '1\nN\nforward.dat\nforward1.lis\nY\n0404\n1\nBENCH\nN\n' >"$1/forward1-over.key"
  printf '1\nN\nforward.dat\nforward3.lis\nY\n0404,0405,0403\n1\nBENCH\nN\n' >"$1/forward3-over.key"
  printf '2\nN\ninverse.dat\ninverse.out\nY\nY\ninverse.lis\nY\n1\nBENCH\nN\n' >"$1/inverse-over.key"
  printf '1\nN\nforward.dat\n/dev/null\nY\n0404\n1\nBENCH\nN\n' >"$1/forward1-null.key"
  printf '1\nN\nforward.dat\n/dev/null\nY\n0404,0405,0403\n1\nBENCH\nN\n' >"$1/forward3-null.key"
  printf '2\nN\ninverse.dat\n/dev/null\nY\nY\n/dev/zero\nY\n1\nBENCH\nN\n' >"$1/inverse-null.key"
}
keys "$data"
keys "$count_data"

# NAD 83 (GRS 80, no datum shift) and the Lambert zones CA 3, 4 and 5.
geo="+proj=longlat +ellps=GRS80 +no_defs"
lcc="+proj=lcc +x_0=2000000 +y_0=500000 +ellps=GRS80 +units=m +no_defs"
ca3="$lcc +lat_1=37.0666666666667 +lat_2=38.4333333333333 +lat_0=36.5 +lon_0=-120.5"
ca4="$lcc +lat_1=36 +lat_2=37.25 +lat_0=35.3333333333333 +lon_0=-119"
ca5="$lcc +lat_1=34.0333333333333 +lat_2=35.4666666666667 +lat_0=33.5 +lon_0=-118"
to_grid() { echo "cs2cs -r -f %.3f $geo +to $1 <latlon.txt"; }  # -r: the file holds latitude first

# The runs by name, in the order of the table; each writes its outputs in the
# current folder. "default" leaves KORVAN_THREADS unset.
names=()
declare -A command reference program prepare
add() { names+=("$1"); command[$1]=$2; reference[$1]=${3:-}; }
# The outputs of each run, saved once in saved/ before the rounds: the
# write-over runs find them in place, and cat writes their bytes.
declare -A outputs_of=([forward1]="forward1.lis" [forward3]="forward3.lis" [inverse]="inverse.out inverse.lis")
restore() { for f in ${outputs_of[$1]}; do printf 'cp saved/%s %s; sync %s; ' "$f" "$f" "$f"; done; }
cat_of() { for f in ${outputs_of[$1]}; do printf 'cat saved/%s >%s; ' "$f" "$f"; done; }
allowed=$(nproc)
most=$((allowed < 15 ? allowed : 15))
counts=()
for n in 2 4 8 $most; do
  ((n < most)) && counts+=("$n threads")
done
counts+=("$most threads")
for threads in 1 default "2 cores" "${counts[@]}"; do
  setting="KORVAN_THREADS=${threads% threads}"
  [ "$threads" = default ] && setting="env -u KORVAN_THREADS"
  # Two threads on two cores, as on a machine of two.
  [ "$threads" = "2 cores" ] && setting="KORVAN_THREADS=2 taskset -c 0,1"
  for run in "forward, 1 zone|forward1|cs2cs forward" "forward, 3 zones|forward3|cs2cs forward, 3 zones" \
    "inverse|inverse|cs2cs inverse"; do
    IFS='|' read -r title key against <<<"$run"
    add "$title, $threads" "$setting '$korvan' <$key.key >/dev/null" "$against"
    [ "$threads" = 1 ] || [ "$threads" = default ] &&
      program[$title, $threads]="$setting valgrind --tool=callgrind --callgrind-out-file=/dev/null '$korvan' <$key.key"
    if [ "$threads" = default ]; then
      # Writing over the outputs of an earlier run, writing to /dev/null,
      # and cat writing the same bytes to the same file system.
      add "$title, $threads, write-over" "$setting '$korvan' <$key-over.key >/dev/null" "$against"
      prepare[$title, $threads, write-over]=$(restore "$key")
      add "$title, $threads, /dev/null" "$setting '$korvan' <$key-null.key >/dev/null" "$against"
      add "cat, $title" "$(cat_of "$key")"
    fi
  done
done
if ((stations <= 2000000)) || [ "${BENCH_CS2CS:-0}" = 1 ]; then
  add "cs2cs forward" "$(to_grid "$ca4") >cs2cs.forward"
  add "cs2cs forward, 3 zones" \
    "$(to_grid "$ca4") >cs2cs.forward; $(to_grid "$ca5") >cs2cs.forward5; $(to_grid "$ca3") >cs2cs.forward3"
  add "cs2cs inverse" "cs2cs -f %.9f $ca4 +to $geo <grid.txt >cs2cs.inverse"
else
  for name in "${names[@]}"; do reference[$name]=""; done
fi

# What the two cores give the same work without threads: two one-thread runs
# at once, one on each core, each in a folder of its own. A machine whose
# cores slow each other down shows it here, beside the two-core runs.
pairs=()
for side in 0 1; do
  mkdir -p "$data/core$side"
  ln -sf ../forward.dat ../inverse.dat "$data/core$side/"
  keys "$data/core$side"
done
for key in forward1 forward3 inverse; do
  # Each run leaves its own time in seconds in core0/time or core1/time,
  # timed as seconds_of times a run: a shell that starts the program.
  one_core() {
    echo "(cd core$1 && rm -f *.lis inverse.out && start=\$(date +%s%N) &&" \
      "bash -c \"KORVAN_THREADS=1 taskset -c $1 '$korvan' <$key.key >/dev/null\" &&" \
      "echo \"(\$(date +%s%N) - \$start) / 1000000000\" | bc -l >time)"
  }
  pairs+=("$key")
  command[pair $key]="$(one_core 0) & $(one_core 1) & wait"
done

outputs="forward1.lis forward3.lis inverse.out inverse.lis cs2cs.forward cs2cs.forward5 cs2cs.forward3 cs2cs.inverse"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds_of() {
  local start end
  rm -f $outputs
  bash -c "${2:-}"
  start=$(date +%s%N)
  bash -c "$1"
  end=$(date +%s%N)
  echo "($end - $start) / 1000000000" | bc -l
}

root=$PWD
cd "$data"
mkdir -p saved
# A keyboard script whose answers went astray asks again or ends the dialogue
# before the run: each must reach the run, asked nothing twice, once before
# the rounds.
runs_through() {
  KORVAN_THREADS=1 "$korvan" <"$1" >screen.txt
  { grep -q 'PROGRAM IS EXCUTING NOW' screen.txt && ! grep -qE 'ANOTHER NAME|AGAIN' screen.txt; } || {
    echo "$1: the dialogue did not reach the run" >&2
    exit 1
  }
}
for key in forward1 forward3 inverse; do
  rm -f $outputs
  runs_through $key.key
  mv ${outputs_of[$key]} saved/
  runs_through $key-null.key
  bash -c "$(restore $key)"
  runs_through $key-over.key
done
declare -A samples memory checksum instructions
for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do samples[$name]+="$(seconds_of "${command[$name]}" "${prepare[$name]:-}") "; done
  for key in "${pairs[@]}"; do
    samples[pair $key]+="$(seconds_of "${command[pair $key]}") "
    # The work of the two runs at the pace each kept: 1/t0 + 1/t1 runs a second.
    samples[paced $key]+="$(echo "1 / $(cat core0/time) + 1 / $(cat core1/time)" | bc -l) "
  done
done
for name in "${names[@]}"; do
  rm -f $outputs
  bash -c "${prepare[$name]:-}"
  memory[$name]=$(/usr/bin/time -f '%M' bash -c "${command[$name]}" 2>&1 >/dev/null | tail -1)
  case $name in
    */dev/null) checksum[$name]="-" ;;
    "cat, forward, 1"*) checksum[$name]=$(md5sum forward1.lis | cut -c1-32) ;;
    "cat, forward, 3"*) checksum[$name]=$(md5sum forward3.lis | cut -c1-32) ;;
    "cat, inverse") checksum[$name]=$(cat inverse.out inverse.lis | md5sum | cut -c1-32) ;;
    forward,\ 1*) checksum[$name]=$(md5sum forward1.lis | cut -c1-32) ;;
    forward,\ 3*) checksum[$name]=$(md5sum forward3.lis | cut -c1-32) ;;
    inverse*) checksum[$name]=$(cat inverse.out inverse.lis | md5sum | cut -c1-32) ;;
    "cs2cs forward") checksum[$name]=$(md5sum cs2cs.forward | cut -c1-32) ;;
    "cs2cs forward, 3 zones") checksum[$name]=$(cat cs2cs.forward cs2cs.forward5 cs2cs.forward3 | md5sum | cut -c1-32) ;;
    "cs2cs inverse") checksum[$name]=$(md5sum cs2cs.inverse | cut -c1-32) ;;
  esac
done

if command -v valgrind >/dev/null 2>&1; then
  cd "$root/$count_data"
  for name in "${!program[@]}"; do
    rm -f $outputs
    total=$(bash -c "${program[$name]}" 2>&1 >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1)
    instructions[$name]=$((total / counted))
  done
fi

echo
echo "$stations stations, median of $runs interleaved runs ($(nproc) processors; the default is" \
  "the processors this process may use)"
printf '%-38s %9s %13s %9s %8s %10s  %s\n' "run" "time" "stations" "peak RSS" "/cs2cs" \
  "instr/stn" "md5 of output"
for name in "${names[@]}"; do
  s=$(echo "${samples[$name]}" | tr ' ' '\n' | grep . | median)
  ratio="-"
  if [ -n "${reference[$name]}" ]; then
    r=$(echo "${samples[${reference[$name]}]}" | tr ' ' '\n' | grep . | median)
    ratio=$(printf '%.3f' "$(echo "$s / $r" | bc -l)")
  fi
  printf '%-38s %7.3f s %11.0f/s %6.1f MB %8s %10s  %s\n' "$name" "$s" "$(echo "$stations / $s" | bc -l)" \
    "$(echo "${memory[$name]} / 1024" | bc -l)" "$ratio" "${instructions[$name]:--}" "${checksum[$name]}"
done
for kind in "forward, 1 zone" "forward, 3 zones" "inverse"; do
  for threads in default "default, write-over" "2 cores" "${counts[@]}"; do
    if [ "${checksum[$kind, 1]}" != "${checksum[$kind, $threads]}" ]; then
      echo "OUTPUTS DIFFER: $kind on one thread and on $threads"
    fi
  done
done
echo
for kind in "forward, 1 zone" "forward, 3 zones" "inverse"; do
  for run in default "default, write-over" "default, /dev/null"; do
    s=$(echo "${samples[$kind, $run]}" | tr ' ' '\n' | grep . | median)
    c=$(echo "${samples[cat, $kind]}" | tr ' ' '\n' | grep . | median)
    printf '%-18s %-22s %.2f times the time cat takes to write its bytes to a file\n' \
      "$kind" "$run" "$(echo "$s / $c" | bc -l)"
  done
done
echo
for kind in "forward, 1 zone" "forward, 3 zones" "inverse"; do
  one=$(echo "${samples[$kind, 1]}" | tr ' ' '\n' | grep . | median)
  two=$(echo "${samples[$kind, 2 cores]}" | tr ' ' '\n' | grep . | median)
  printf '%-18s two cores %.2f times as fast as one thread\n' "$kind" "$(echo "$one / $two" | bc -l)"
done
declare -A key_of=([forward, 1 zone]=forward1 [forward, 3 zones]=forward3 [inverse]=inverse)
for kind in "forward, 1 zone" "forward, 3 zones" "inverse"; do
  one=$(echo "${samples[$kind, 1]}" | tr ' ' '\n' | grep . | median)
  both=$(echo "${samples[pair ${key_of[$kind]}]}" | tr ' ' '\n' | grep . | median)
  paced=$(echo "${samples[paced ${key_of[$kind]}]}" | tr ' ' '\n' | grep . | median)
  printf '%-18s two one-thread runs at once on the two cores: %.2f times the work of one thread' \
    "$kind" "$(echo "2 * $one / $both" | bc -l)"
  printf ' until both are done, %.2f at the pace of each\n' "$(echo "$paced * $one" | bc -l)"
done
# The two-core run against the two runs at once: the work each does on the
# same two cores in the same time, (1 / two) / (2 / both).
for kind in "forward, 1 zone" "forward, 3 zones" "inverse"; do
  two=$(echo "${samples[$kind, 2 cores]}" | tr ' ' '\n' | grep . | median)
  both=$(echo "${samples[pair ${key_of[$kind]}]}" | tr ' ' '\n' | grep . | median)
  printf '%-18s two cores reach %.2f of what two one-thread runs at once reach on them\n' \
    "$kind" "$(echo "$both / (2 * $two)" | bc -l)"
done
echo
# Each thread count against every smaller one: a larger count that takes
# longer is named.
for kind in "forward, 1 zone" "forward, 3 zones" "inverse"; do
  line="" slower=""
  declare -A at=()
  for threads in 1 "${counts[@]}"; do
    at[$threads]=$(echo "${samples[$kind, $threads]}" | tr ' ' '\n' | grep . | median)
    line+=$(printf ' %s: %.3f s,' "${threads% threads}" "${at[$threads]}")
    for smaller in "${!at[@]}"; do
      if ((${smaller% threads} < ${threads% threads})) &&
        (($(echo "${at[$threads]} > ${at[$smaller]}" | bc -l))); then
        slower+=" ${threads% threads} slower than ${smaller% threads};"
      fi
    done
  done
  printf '%-18s threads%s%s\n' "$kind" "${line%,}" "${slower:+ -$slower}"
  unset at
done

start=$(date +%s%N)
for _ in $(seq 100); do printf '' | "$korvan" >/dev/null; done
end=$(date +%s%N)
printf '\nstart to menu and end of input, mean of 100 runs: %.2f ms\n' \
  "$(echo "($end - $start) / 100 / 1000000" | bc -l)"
