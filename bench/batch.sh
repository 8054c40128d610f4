#!/usr/bin/env bash
# Times the batch runs on large generated files against PROJ's cs2cs on the
# same points, and prints one table plus a checksum of every output.
#
#   bench/batch.sh [STATIONS] [RUNS]      (defaults: 1000000 stations, 5 runs)
#
# Builds the program in build-bench (Release) and generates the files in
# build-bench/batch-data. Wall time is the median of RUNS whole-process runs;
# peak memory is the maximum resident set of one run (/usr/bin/time -v).
set -euo pipefail
cd "$(dirname "$0")/.."

stations=${1:-1000000}
runs=${2:-5}
build=build-bench
data=$build/batch-data-$stations

if ! command -v cs2cs >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends proj-bin >/dev/null
fi
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build $build -j"$(nproc)" --target korvan >/dev/null
korvan=$PWD/$build/korvan
[ -f "$data/forward.dat" ] || python3 tools/make_batch_file.py --stations "$stations" --out "$data"
cd "$data"

# Keyboard scripts: menu choice, batch, input, output(s), zones, listing kind, project.
printf '1\nN\nforward.dat\nforward1.lis\n0404\n1\nBENCH\nN\n' >forward1.key
printf '1\nN\nforward.dat\nforward3.lis\n0404,0405,0403\n1\nBENCH\nN\n' >forward3.key
printf '2\nN\ninverse.dat\ninverse.out\nY\ninverse.lis\n1\nBENCH\nN\n' >inverse.key

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# time_run NAME COMMAND: median seconds over $runs runs of the shell command,
# and the peak resident kilobytes of one more run, which leaves its outputs.
declare -A seconds memory
time_run() {
  local name=$1 command=$2
  local samples=()
  for _ in $(seq "$runs"); do
    rm -f forward1.lis forward3.lis inverse.out inverse.lis
    local start end
    start=$(date +%s.%N)
    bash -c "$command"
    end=$(date +%s.%N)
    samples+=("$(echo "$end - $start" | bc -l)")
  done
  seconds[$name]=$(printf '%s\n' "${samples[@]}" | median)
  rm -f forward1.lis forward3.lis inverse.out inverse.lis
  memory[$name]=$(/usr/bin/time -f '%M' bash -c "exec $command" 2>&1 >/dev/null | tail -1)
}

time_run "forward, 1 zone" "'$korvan' <forward1.key >/dev/null"
sum_forward1=$(md5sum forward1.lis | cut -c1-32)
time_run "forward, 3 zones" "'$korvan' <forward3.key >/dev/null"
sum_forward3=$(md5sum forward3.lis | cut -c1-32)
time_run "inverse" "'$korvan' <inverse.key >/dev/null"
sum_inverse=$(cat inverse.out inverse.lis | md5sum | cut -c1-32)
time_run "cs2cs forward" "cs2cs -f %.3f EPSG:4269 EPSG:26944 <latlon.txt >cs2cs.forward"
time_run "cs2cs inverse" "cs2cs -f %.9f EPSG:26944 EPSG:4269 <grid.txt >cs2cs.inverse"

row() {  # name, reference name, checksum
  local s=${seconds[$1]}
  local ratio="-"
  [ -n "$2" ] && ratio=$(echo "$s / ${seconds[$2]}" | bc -l | xargs printf '%.3f')
  printf '%-18s %9.3f s %12.0f /s %8.1f MB %8s  %s\n' "$1" "$s" "$(echo "$stations / $s" | bc -l)" \
    "$(echo "${memory[$1]} / 1024" | bc -l)" "$ratio" "$3"
}
echo
echo "$stations stations, median of $runs runs, KORVAN_THREADS ${KORVAN_THREADS:-not set} ($(nproc) processors)"
printf '%-18s %11s %15s %11s %8s  %s\n' "run" "time" "stations" "peak RSS" "/cs2cs" "md5 of output"
row "forward, 1 zone" "cs2cs forward" "$sum_forward1"
row "forward, 3 zones" "cs2cs forward" "$sum_forward3"
row "inverse" "cs2cs inverse" "$sum_inverse"
row "cs2cs forward" "" "$(md5sum cs2cs.forward | cut -c1-32)"
row "cs2cs inverse" "" "$(md5sum cs2cs.inverse | cut -c1-32)"

start=$(date +%s%N)
for _ in $(seq 100); do printf '' | "$korvan" >/dev/null; done
end=$(date +%s%N)
printf '\nstart to menu and end of input, mean of 100 runs: %.2f ms\n' \
  "$(echo "($end - $start) / 100 / 1000000" | bc -l)"
