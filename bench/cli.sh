#!/usr/bin/env bash
# Throughput of `korvan forward` and `korvan inverse` against PROJ's cs2cs on
# the same points, in zone 0405 (California 5, EPSG:26945).
#
#   bench/cli.sh [POINTS] [RUNS]      (defaults: 1000000 points, 5 runs)
#
# Builds the program in build-bench (Release). The runs alternate between the
# programs (korvan, cs2cs, korvan, cs2cs, ...) so that a change in the load of
# the shared machine falls on both alike; each figure is the median wall time
# of its runs, with the points per second it makes.
#
# Every run writes a new file in build-bench/cli-data-POINTS, the file system
# a user's output lands on; the /dev/null rows show what the writing costs, the
# write-over row writes over an output that is there before the run, and the
# cat row writes the forward output's bytes to the same file system: the
# speed of the disk itself. Beside plain decimal degrees, forward reads the
# same points as D:M:S, and both commands write CSV and a point file
# (--format pnezd). With valgrind, each korvan command's instructions per
# point on 10,000 points, counted by callgrind net of the same command on an
# empty file, stand in a column of their own: a figure that does not depend
# on the machine's load. Where python3 can import pyproj, its vectorised
# transform() on the same points, as numpy arrays and with no text at all,
# closes the table for information.
set -euo pipefail
cd "$(dirname "$0")/.."

points=${1:-1000000}
runs=${2:-5}
build=build-bench
data=$build/cli-data-$points
counted=10000
count_data=$build/cli-data-$counted

if ! command -v cs2cs >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends proj-bin >/dev/null
fi
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build $build -j"$(nproc)" --target korvan >/dev/null
korvan=$PWD/$build/korvan

# Points spread over the zone's area, latitude and longitude in decimal
# degrees as both programs read them (cs2cs: EPSG:4269 is latitude first),
# the same points as D:M:S and as a point file P,lat,lon,Z,D; their grid
# coordinates, and those as a point file P,N,E,Z,D.
make_data() {
  mkdir -p "$2"
  [ -f "$2/points.txt" ] && return
  python3 - "$1" "$2" <<'PY'
import random, sys
n, folder = int(sys.argv[1]), sys.argv[2]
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
        lat, lon = random.uniform(32.8, 35.8), random.uniform(-121.4, -114.2)
        plain.write(f"{lat:.9f} {lon:.9f}\n")
        sexagesimal.write(f"{dms(lat)} {dms(lon)}\n")
        point_file.write(f"{i + 1},{lat:.9f},{lon:.9f},100.000,PT\n")
PY
  "$korvan" forward -z 0405 "$2/points.txt" | cut -d' ' -f1,2 >"$2/grid.txt"
  awk '{ printf "%d,%s,%s,100.000,PT\n", NR, $1, $2 }' "$2/grid.txt" >"$2/grid.pnezd"
  : >"$2/empty.txt"
}
make_data "$points" "$data"
make_data $counted "$count_data"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The wall time of one run; the output is removed before it and the second
# argument, when given, runs before the clock starts.
seconds_of() {
  local start end
  rm -f out.txt
  bash -c "${2:-}"
  start=$(date +%s.%N)
  bash -c "$1" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# The runs by name, in the order of the table: the command line, its input,
# and the cs2cs run it is set against. Each writes out.txt unless it says
# /dev/null.
names=()
declare -A command reference counted_run prepare
add() { names+=("$1"); command[$1]="$2 >${4:-out.txt}"; reference[$1]=${3:-}; }
korvan_run() { # name, arguments, input, cs2cs row
  add "$1" "'$korvan' $2 $3" "$4"
  counted_run[$1]="'$korvan' $2"
  input[$1]=$3
  add "$1, /dev/null" "'$korvan' $2 $3" "$4, /dev/null" /dev/null
}
declare -A input
korvan_run "korvan forward" "forward -z 0405" points.txt "cs2cs forward"
add "korvan forward, write-over" "'$korvan' forward -z 0405 points.txt" "cs2cs forward"
prepare[korvan forward, write-over]="cp saved.txt out.txt"
add "cat, forward's bytes" "cat saved.txt" "cs2cs forward"
korvan_run "korvan forward, D:M:S" "forward -z 0405" dms.txt "cs2cs forward"
korvan_run "korvan forward --csv" "forward -z 0405 --csv" points.txt "cs2cs forward"
korvan_run "korvan forward --format" "forward -z 0405 --format pnezd" points.pnezd "cs2cs forward"
add "cs2cs forward" "cs2cs -f %.3f EPSG:4269 EPSG:26945 points.txt"
add "cs2cs forward, /dev/null" "cs2cs -f %.3f EPSG:4269 EPSG:26945 points.txt" "" /dev/null
korvan_run "korvan inverse" "inverse -z 0405" grid.txt "cs2cs inverse"
korvan_run "korvan inverse --csv" "inverse -z 0405 --csv" grid.txt "cs2cs inverse"
korvan_run "korvan inverse --format" "inverse -z 0405 --format pnezd" grid.pnezd "cs2cs inverse"
add "cs2cs inverse" "cs2cs -f %.9f EPSG:26945 EPSG:4269 grid.txt"
add "cs2cs inverse, /dev/null" "cs2cs -f %.9f EPSG:26945 EPSG:4269 grid.txt" "" /dev/null

# pyproj's transform() on numpy arrays of the same points, timed inside
# Python after the points are read: it prints its own seconds.
pyproj_script='
import sys, time, numpy
from pyproj import Transformer
source, target, name, order = sys.argv[1:5]
columns = numpy.loadtxt(name, unpack=True)
if order == "swap":  # the file holds northing first, EPSG:26945 easting first
    columns = columns[::-1]
transformer = Transformer.from_crs(source, target)
start = time.perf_counter()
transformer.transform(*columns)
print(f"{time.perf_counter() - start:.6f}")
'
timed=()
declare -A own_time
if python3 -c 'import pyproj, numpy' 2>/dev/null; then
  timed=("pyproj transform() forward" "pyproj transform() inverse")
  own_time[pyproj transform() forward]="python3 -c '$pyproj_script' EPSG:4269 EPSG:26945 points.txt keep"
  own_time[pyproj transform() inverse]="python3 -c '$pyproj_script' EPSG:26945 EPSG:4269 grid.txt swap"
  reference[pyproj transform() forward]="cs2cs forward"
  reference[pyproj transform() inverse]="cs2cs inverse"
fi

root=$PWD
cd "$data"
"$korvan" forward -z 0405 points.txt >saved.txt
declare -A samples instructions
for _ in $(seq "$runs"); do
  for name in "${names[@]}"; do
    samples[$name]+="$(seconds_of "${command[$name]}" "${prepare[$name]:-}") "
  done
  for name in "${timed[@]}"; do samples[$name]+="$(bash -c "${own_time[$name]}") "; done
done
rm -f out.txt

# Instructions of a command on the counted points less those on an empty file.
if command -v valgrind >/dev/null 2>&1; then
  cd "$root/$count_data"
  counted_of() {
    bash -c "valgrind --tool=callgrind --callgrind-out-file=/dev/null $1 $2" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1
  }
  for name in "${!counted_run[@]}"; do
    full=$(counted_of "${counted_run[$name]}" "${input[$name]}")
    empty=$(counted_of "${counted_run[$name]}" empty.txt)
    instructions[$name]=$(((full - empty) / counted))
  done
fi

median_of() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | median; }
echo
echo "$points points, median of $runs interleaved runs, output to a file unless the row says" \
  "/dev/null ($(nproc) processors)"
printf '%-36s %9s %13s %8s %8s %11s\n' "run" time points "/forward" "/cs2cs" "instr/point"
forward=$(median_of "korvan forward")
for name in "${names[@]}" "${timed[@]}"; do
  s=$(median_of "$name")
  ratio="-"
  if [ -n "${reference[$name]}" ]; then
    ratio=$(printf '%.3f' "$(echo "$s / $(median_of "${reference[$name]}")" | bc -l)")
  fi
  printf '%-36s %7.3f s %11.0f/s %8.3f %8s %11s\n' "$name" "$s" "$(echo "$points / $s" | bc -l)" \
    "$(echo "$s / $forward" | bc -l)" "$ratio" "${instructions[$name]:--}"
done
if ! python3 -c 'import pyproj, numpy' 2>/dev/null; then
  echo "(no pyproj row: python3 cannot import pyproj and numpy here)"
fi
