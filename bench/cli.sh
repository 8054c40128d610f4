#!/usr/bin/env bash
# Throughput of `korvan forward` and `korvan inverse` against PROJ's cs2cs on
# the same points, in a Lambert zone (0405, California 5, EPSG:26945) and a
# transverse Mercator zone (2702, Nevada Central, EPSG:32108).
#
#   bench/cli.sh [POINTS] [RUNS]      (defaults: 1000000 points, 5 runs)
#
# Builds the program in build-bench (Release; KORVAN_BENCH_BUILD names another
# folder). The runs alternate between the programs (korvan, cs2cs, korvan,
# cs2cs, ...) so that a change in the load of the shared machine falls on all
# alike; each figure is the median wall time of its runs, with the points per
# second it makes.
#
# Every run writes a new file in build-bench/cli-data-POINTS, beside its
# input: the file system a user's output lands on. A row says "1 thread"
# (KORVAN_THREADS=1) or "default threads" (KORVAN_THREADS unset); the rows of
# the input and output forms run on one thread. The /dev/null rows show what
# the writing costs, the write-over row writes over an output that is there
# before the run, and the cat row writes the forward output's bytes to the
# same file system: the speed of the disk itself. Beside plain decimal
# degrees, forward reads the same points as D:M:S, and both commands write
# CSV and a point file (--format pnezd). cs2cs is given proj strings (an EPSG
# code costs it a database look-up that is no part of the conversion), reads
# latitude or northing first (-r) and writes the same order (-s); each korvan
# row is set against the cs2cs row of its zone and direction, writing a file.
#
# Two cores: forward on two threads held to cores 0 and 1 (taskset -c 0,1)
# against two independent one-thread runs at once, one held to core 0 and one
# to core 1, each writing its own file in the same folder, in the same rounds.
# The closing lines give the two-core run's points per second over the two
# independent runs' together (2 POINTS over the time until both are done).
#
# With valgrind, each korvan command's instructions per point on 10,000
# points on one thread, counted by callgrind net of the same command on an
# empty file, stand in a column of their own: a figure that does not depend
# on the machine's load. Where a python3 (the one on PATH or /usr/bin/python3)
# can import pyproj and numpy, its vectorised transform() on the same points,
# as numpy arrays and with no text at all, closes the table for information.
# The goal columns give the figure each row is held to and whether it is met.
set -euo pipefail
cd "$(dirname "$0")/.."

points=${1:-1000000}
runs=${2:-5}
build=${KORVAN_BENCH_BUILD:-build-bench}
data=$build/cli-data-$points
counted=10000
count_data=$build/cli-data-$counted
zones=(0405 2702)

if ! command -v cs2cs >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends proj-bin >/dev/null
fi
jobs=$(nproc)
((jobs <= 8)) || jobs=8
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target korvan >/dev/null
korvan=$PWD/$build/korvan

# Each zone's area of use (south, north, west, east) and its system as a proj
# string; NAD 83 is GRS 80 with no datum shift.
declare -A area=([0405]="32.8 35.8 -121.4 -114.2" [2702]="36.05 40.95 -118.1 -115.1")
declare -A epsg=([0405]=EPSG:26945 [2702]=EPSG:32108)
geo="+proj=longlat +ellps=GRS80 +no_defs"
lcc="+proj=lcc +x_0=2000000 +y_0=500000 +ellps=GRS80 +units=m +no_defs"
tmerc="+proj=tmerc +x_0=500000 +y_0=6000000 +ellps=GRS80 +units=m +no_defs"
declare -A plane=(
  [0405]="$lcc +lat_0=33.5 +lon_0=-118 +lat_1=35.4666666666667 +lat_2=34.0333333333333"
  [2702]="$tmerc +lat_0=34.75 +lon_0=-116.666666666667 +k=0.9999")

# Points spread over the zone's area, latitude and longitude in decimal
# degrees, the same points as D:M:S and as a point file P,lat,lon,Z,D; their
# grid coordinates (northing, easting), and those as a point file P,N,E,Z,D.
make_data() { # points, folder, zone
  mkdir -p "$2"
  [ -f "$2/points.txt" ] && return
  # shellcheck disable=SC2086 # the area is four numbers
  python3 - "$1" "$2" ${area[$3]} <<'PY'
import random, sys
n, folder = int(sys.argv[1]), sys.argv[2]
south, north, west, east = map(float, sys.argv[3:7])
random.seed(1)
def dms(degrees):
    sign = "-" if degrees < 0 else ""
    seconds = round(abs(degrees) * 3600, 5)
    d, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    return f"{sign}{int(d)}:{int(m):02d}:{s:08.5f}"
with open(f"{folder}/points.txt", "w") as plain, open(f"{folder}/dms.txt", "w") as sexagesimal, \
        open(f"{folder}/points.pnezd", "w") as point_file:
    for i in range(n):
        lat, lon = random.uniform(south, north), random.uniform(west, east)
        plain.write(f"{lat:.9f} {lon:.9f}\n")
        sexagesimal.write(f"{dms(lat)} {dms(lon)}\n")
        point_file.write(f"{i + 1},{lat:.9f},{lon:.9f},100.000,PT\n")
PY
  "$korvan" forward -z "$3" "$2/points.txt" | cut -d' ' -f1,2 >"$2/grid.txt"
  awk '{ printf "%d,%s,%s,100.000,PT\n", NR, $1, $2 }' "$2/grid.txt" >"$2/grid.pnezd"
  : >"$2/empty.txt"
}
for zone in "${zones[@]}"; do
  make_data "$points" "$data/$zone" "$zone"
  make_data $counted "$count_data/$zone" "$zone"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The wall time of one run; the outputs are removed before it and the second
# argument, when given, runs before the clock starts.
seconds_of() {
  local start end
  rm -f out.txt out0.txt out1.txt
  bash -c "${2:-}"
  start=$(date +%s.%N)
  bash -c "$1" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# The runs by name, in the order of the table: the command, run in the data
# folder, and the cs2cs run it is set against. Each writes out.txt unless it
# says /dev/null. A wall goal is the most of its cs2cs row's time a row may
# take; a counted row's goal is a number of instructions per point or, as
# "RATIO xROW", a multiple of another row's figure.
names=()
declare -A converted command reference counted_run counted_zone input prepare wall_goal counted_goal
add() { names+=("$1"); command[$1]="$2 >${4:-out.txt}"; reference[$1]=${3:-}; }
one="KORVAN_THREADS=1"
all="env -u KORVAN_THREADS"
korvan_run() { # name, threads, arguments, input, cs2cs row
  add "$1" "$2 '$korvan' $3 $4" "$5"
  add "$1, /dev/null" "$2 '$korvan' $3 $4" "$5, /dev/null" /dev/null
}
counted() { # name, arguments, input, goal; in the loop's zone
  counted_run[$1]="$2"
  counted_zone[$1]=$zone
  input[$1]=$3
  counted_goal[$1]=$4
}
cs2cs_run() { # name, arguments
  add "$1" "cs2cs $2"
  add "$1, /dev/null" "cs2cs $2" "" /dev/null
}
# The rows of a command in a zone on one thread, with its goals, and on
# the default threads. (The locals keep clear of the tables counted fills,
# input among them.)
plain_rows() {
  local name=$1 cmd=$2 lines=$3 against=$4
  korvan_run "$name ${at}1 thread" "$one" "$cmd" "$zone/$lines" "$against"
  wall_goal[$name ${at}1 thread]=0.2
  counted "$name ${at}1 thread" "$cmd" "$lines" 2500
  korvan_run "$name ${at}default threads" "$all" "$cmd" "$zone/$lines" "$against"
  wall_goal[$name ${at}default threads]=0.08
}
# Its CSV and point file rows, each within 1.2x its plain count.
form_rows() {
  local name=$1 cmd=$2 lines=$3 points=$4 against=$5
  korvan_run "$name --csv" "$one" "$cmd --csv" "$zone/$lines" "$against"
  counted "$name --csv" "$cmd --csv" "$lines" "1.2x$name ${at}1 thread"
  korvan_run "$name --format" "$one" "$cmd --format pnezd" "$zone/$points" "$against"
  counted "$name --format" "$cmd --format pnezd" "$points" "1.2x$name ${at}1 thread"
}
for zone in "${zones[@]}"; do
  at="$zone, "
  [ "$zone" = 0405 ] && at=""
  fwd="forward -z $zone"
  inv="inverse -z $zone"
  plain_rows "korvan forward" "$fwd" points.txt "cs2cs forward $zone"
  if [ "$zone" = 0405 ]; then
    add "korvan forward, write-over" "$one '$korvan' $fwd $zone/points.txt" "cs2cs forward $zone"
    prepare[korvan forward, write-over]="cp saved.txt out.txt"
    add "cat, forward's bytes" "cat saved.txt" "cs2cs forward $zone"
    korvan_run "korvan forward, D:M:S" "$one" "$fwd" "$zone/dms.txt" "cs2cs forward $zone"
    counted "korvan forward, D:M:S" "$fwd" dms.txt "1.3xkorvan forward ${at}1 thread"
    form_rows "korvan forward" "$fwd" points.txt points.pnezd "cs2cs forward $zone"
  fi
  cs2cs_run "cs2cs forward $zone" "-r -s -f %.3f $geo +to ${plane[$zone]} $zone/points.txt"
  plain_rows "korvan inverse" "$inv" grid.txt "cs2cs inverse $zone"
  [ "$zone" = 0405 ] && form_rows "korvan inverse" "$inv" grid.txt grid.pnezd "cs2cs inverse $zone"
  cs2cs_run "cs2cs inverse $zone" "-r -s -f %.9f ${plane[$zone]} +to $geo $zone/grid.txt"
done

# Two cores: one thread held to core 0, two threads held to cores 0 and 1,
# and two independent one-thread runs at once, one on each core.
pinned="'$korvan' forward -z 0405 0405/points.txt"
add "forward 1 thread, core 0" "$one taskset -c 0 $pinned" "cs2cs forward 0405"
add "forward 2 threads, cores 0,1" "KORVAN_THREADS=2 taskset -c 0,1 $pinned" "cs2cs forward 0405"
names+=("two 1-thread runs, cores 0 & 1")
converted[two 1-thread runs, cores 0 & 1]=$((2 * points))
command[two 1-thread runs, cores 0 & 1]="($one taskset -c 0 $pinned >out0.txt) &
  ($one taskset -c 1 $pinned >out1.txt) & wait"

# pyproj's transform() on numpy arrays of the same points, timed inside
# Python after the points are read: it prints its own seconds.
pyproj_script='
import sys, time, numpy
from pyproj import Transformer
source, target, name, order = sys.argv[1:5]
columns = numpy.fromfile(name, sep=" ").reshape(-1, 2).T
if order == "swap":  # the file holds northing first, the EPSG system easting first
    columns = columns[::-1]
transformer = Transformer.from_crs(source, target)
start = time.perf_counter()
transformer.transform(*columns)
print(f"{time.perf_counter() - start:.6f}")
'
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import pyproj, numpy' 2>/dev/null; then
    python=$candidate
    break
  fi
done
timed=()
declare -A own_time
if [ -n "$python" ]; then
  for zone in "${zones[@]}"; do
    timed+=("pyproj transform() forward $zone" "pyproj transform() inverse $zone")
    own_time["pyproj transform() forward $zone"]="$python -c '$pyproj_script' EPSG:4269 ${epsg[$zone]} $zone/points.txt keep"
    own_time["pyproj transform() inverse $zone"]="$python -c '$pyproj_script' ${epsg[$zone]} EPSG:4269 $zone/grid.txt swap"
    reference["pyproj transform() forward $zone"]="cs2cs forward $zone"
    reference["pyproj transform() inverse $zone"]="cs2cs inverse $zone"
  done
fi

root=$PWD
cd "$data"
"$korvan" forward -z 0405 0405/points.txt >saved.txt
declare -A samples instructions
for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do
    samples[$name]+="$(seconds_of "${command[$name]}" "${prepare[$name]:-}") "
  done
  for name in "${timed[@]}"; do samples[$name]+="$(bash -c "${own_time[$name]}") "; done
done
rm -f out.txt out0.txt out1.txt
file_system=$(df -T . | awk 'NR == 2 { print $2 }')

# Instructions of a command on one thread on the counted points, less those
# on an empty file.
if command -v valgrind >/dev/null 2>&1; then
  counted_of() {
    bash -c "$one valgrind --tool=callgrind --callgrind-out-file=/dev/null '$korvan' $1 $2" 2>&1 \
      >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1
  }
  for name in "${!counted_run[@]}"; do
    folder=$root/$count_data/${counted_zone[$name]}
    full=$(counted_of "${counted_run[$name]}" "$folder/${input[$name]}")
    empty=$(counted_of "${counted_run[$name]}" "$folder/empty.txt")
    instructions[$name]=$(((full - empty) / counted))
  done
fi

# A goal's cell: the bound and whether the figure is within it.
verdict() { # figure, bound
  if [ "$(echo "$1 <= $2" | bc -l)" = 1 ]; then echo met; else echo "not met"; fi
}
wall_cell() { # name, ratio to cs2cs
  local bound=${wall_goal[$1]:-}
  [ -n "$bound" ] || return 0
  printf '<= %s %s' "$bound" "$(verdict "$2" "$bound")"
}
counted_cell() { # name
  local goal=${counted_goal[$1]:-} figure=${instructions[$1]:-} bound
  [ -n "$goal" ] || return 0
  case $goal in
    *x*) bound=$(echo "${goal%%x*} * ${instructions[${goal#*x}]:-0}" | bc -l) ;;
    *) bound=$goal ;;
  esac
  printf '<= %.0f' "$bound"
  [ -n "$figure" ] && printf ' %s' "$(verdict "$figure" "$bound")"
  return 0
}

median_of() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | median; }
echo
echo "$points points, median of $runs interleaved runs, output to a file in $data ($file_system)" \
  "unless the row says /dev/null; $(nproc) processors"
width=0
for name in "${names[@]}" "${timed[@]}"; do ((${#name} <= width)) || width=${#name}; done
row="%-${width}s %9s %13s %8s %7s %-16s %11s %s\n"
# shellcheck disable=SC2059
printf "$row" run time points "/forward" "/cs2cs" "wall goal" "instr/point" "instr goal"
forward=$(median_of "korvan forward 1 thread")
for name in "${names[@]}" "${timed[@]}"; do
  s=$(median_of "$name")
  ratio="-"
  if [ -n "${reference[$name]:-}" ]; then
    ratio=$(printf '%.3f' "$(echo "$s / $(median_of "${reference[$name]}")" | bc -l)")
  fi
  # shellcheck disable=SC2059
  printf "$row" "$name" "$(printf '%7.3f s' "$s")" \
    "$(printf '%11.0f/s' "$(echo "${converted[$name]:-$points} / $s" | bc -l)")" \
    "$(printf '%.3f' "$(echo "$s / $forward" | bc -l)")" "$ratio" "$(wall_cell "$name" "$ratio")" \
    "${instructions[$name]:--}" "$(counted_cell "$name")"
done
[ -n "$python" ] || echo "(no pyproj row: no python3 here can import pyproj and numpy)"
command -v valgrind >/dev/null 2>&1 || echo "(no instructions: valgrind is not installed)"

# Two cores: throughput is points over time; the independent runs convert
# twice the points between them.
single=$(median_of "forward 1 thread, core 0")
double=$(median_of "forward 2 threads, cores 0,1")
pair=$(median_of "two 1-thread runs, cores 0 & 1")
share=$(echo "$pair / (2 * $double)" | bc -l)
echo
printf 'two cores: 2 threads on cores 0,1 give %.2fx one thread on core 0;' "$(echo "$single / $double" | bc -l)"
printf ' two independent 1-thread runs at once give %.2fx\n' "$(echo "2 * $single / $pair" | bc -l)"
printf 'two-core run / two independent runs, points per second: %.3f   goal >= 0.9 %s\n' "$share" \
  "$(verdict 0.9 "$share")"
