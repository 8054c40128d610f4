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
set -euo pipefail
cd "$(dirname "$0")/.."

points=${1:-1000000}
runs=${2:-5}
build=build-bench
data=$build/cli-data-$points

if ! command -v cs2cs >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends proj-bin >/dev/null
fi
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DKORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build $build -j"$(nproc)" --target korvan >/dev/null
korvan=$PWD/$build/korvan
mkdir -p "$data"
cd "$data"

# Points spread over the zone's area, latitude and longitude in decimal
# degrees as both programs read them (cs2cs: EPSG:4269 is latitude first).
if [ ! -f points.txt ]; then
  python3 - "$points" <<'PY'
import random, sys
n = int(sys.argv[1])
random.seed(1)
with open("points.txt", "w") as f:
    for _ in range(n):
        f.write(f"{random.uniform(32.8, 35.8):.9f} {random.uniform(-121.4, -114.2):.9f}\n")
PY
  "$korvan" forward -z 0405 points.txt | cut -d' ' -f1,2 >grid.txt
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds_of() {
  local start end
  start=$(date +%s.%N)
  bash -c "$1" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

declare -A commands=(
  [korvan_forward]="$korvan forward -z 0405 points.txt"
  [cs2cs_forward]="cs2cs -f %.3f EPSG:4269 EPSG:26945 points.txt"
  [korvan_inverse]="$korvan inverse -z 0405 grid.txt"
  [cs2cs_inverse]="cs2cs -f %.9f EPSG:26945 EPSG:4269 grid.txt"
)
order=(korvan_forward cs2cs_forward korvan_inverse cs2cs_inverse)
declare -A samples
for _ in $(seq "$runs"); do
  for name in "${order[@]}"; do
    samples[$name]+="$(seconds_of "${commands[$name]}") "
  done
done

printf '%-16s %10s %14s\n' "run ($points points)" seconds points/s
for name in "${order[@]}"; do
  s=$(tr ' ' '\n' <<<"${samples[$name]}" | grep . | median)
  printf '%-16s %10.3f %14.0f\n' "$name" "$s" "$(echo "$points / $s" | bc -l)"
done
