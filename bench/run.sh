#!/usr/bin/env bash
# Builds the benchmarks in release mode, generates the ten-year store when it is missing
# (about a minute, kept outside the repository) and prints one table: operation, median,
# floor, ratio. Extra arguments go to the benchmark binary (e.g. --benchmark_filter=catalogue).
# REAGENT_BENCH_RUNS=n runs the whole set n times and keeps each operation's best median: on a
# shared machine the best run is the one least disturbed by others.
# The same operations then run on PostgreSQL: a throwaway cluster (Unix socket only) gets a copy
# of the store, and the table shows its medians beside SQLite's. REAGENT_BENCH_SERVER=no leaves
# that out.
set -euo pipefail
cd "$(dirname "$0")/.."
data="${REAGENT_BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/reagent-store-bench/v5}"
# The same laboratory's last year alone: what grows with the years kept shows beside it.
one_year="$data-one-year"
server="${REAGENT_BENCH_SERVER:-yes}"
runs="${REAGENT_BENCH_RUNS:-1}"
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_generate reagent_bench bench_load_server
if [[ ! -f "$data/date/ljsjk.db" ]]; then
  rm -rf "$data"
  echo "generating the store in $data ..."
  ./build-bench/bench/bench_generate "$data"
fi
if [[ ! -f "$one_year/date/ljsjk.db" ]]; then
  rm -rf "$one_year"
  echo "generating the one-year store in $one_year ..."
  ./build-bench/bench/bench_generate "$one_year" --one-year
fi
work="$(mktemp -d)"
cluster="/tmp/reagent-bench-pg-$$"
trap 'rm -rf "$work"; scripts/test_postgresql.sh stop "$cluster"' EXIT
# run_set <engine> <run directory> <one-year run directory>: the whole set, $runs times.
run_set() {
  for ((i = 1; i <= runs; i++)); do
    cut -d' ' -f1-3 /proc/loadavg >"$work/load-$1-$i"
    if ! QT_QPA_PLATFORM=offscreen ./build-bench/bench/reagent_bench --data="$2" --one-year-data="$3" --benchmark_repetitions=5 \
      --benchmark_report_aggregates_only=true --benchmark_out="$work/run-$1-$i.json" --benchmark_out_format=json \
      "${extra[@]}" >"$work/log" 2>&1; then
      cat "$work/log"
      exit 1
    fi
  done
}
extra=("$@")
run_set sqlite "$data" "$one_year"
if [[ "$server" != no ]]; then
  scripts/test_postgresql.sh start "$cluster"
  ./build-bench/bench/bench_load_server "$data" "$work/server" "$cluster" reagent_test >"$work/load.log" 2>&1 ||
    { cat "$work/load.log"; exit 1; }
  ./build-bench/bench/bench_load_server "$one_year" "$work/server-one-year" "$cluster" reagent_test reagent_bench_one_year \
    >"$work/load.log" 2>&1 || { cat "$work/load.log"; exit 1; }
  run_set postgresql "$work/server" "$work/server-one-year"
fi
python3 - "$work" "$runs" <<'PY'
import json, os, sys
work, runs = sys.argv[1], int(sys.argv[2])

def read(engine):
    medians, counters, loads, data = {}, {}, [], None
    for i in range(1, runs + 1):
        path = f"{work}/run-{engine}-{i}.json"
        if not os.path.exists(path):
            return {}, {}, [], None
        data = json.load(open(path))
        loads.append(open(f"{work}/load-{engine}-{i}").read().split()[0])
        for b in data["benchmarks"]:
            if b.get("aggregate_name") != "median":
                continue
            name = b["run_name"].removesuffix("/iterations:1").removesuffix("/real_time").removesuffix("/manual_time")
            name = name.removesuffix("/iterations:1")
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            ms = b["real_time"] * scale
            extra = {k: v for k, v in b.items() if k in ("rows", "MB")}
            if name in medians:  # keep the better of two runs: the faster, or the smaller memory figure
                if ("MB" in extra and extra["MB"] >= counters[name]["MB"]) or ("MB" not in extra and ms >= medians[name]):
                    continue
            medians[name], counters[name] = ms, extra
    return medians, counters, loads, data

medians, counters, loads, data = read("sqlite")
pg, pg_counters, pg_loads, _ = read("postgresql")
ctx = data["context"]
runs_text = "medians of 5 repetitions" if runs == 1 else f"best of {runs} runs, each the median of 5 repetitions"
print(f'{ctx["date"][:10]}, {ctx["num_cpus"]} cores, load average {" / ".join(loads + pg_loads)} at the start, {runs_text}')
print("PostgreSQL: the same operations on a local server over its Unix socket; \"ok\" when at most 2x SQLite's median")
print("or at most 1 ms above it.")
print(f'| {"operation":<58} | {"median":>9} | {"floor":>9} | {"ratio":>6} | {"PostgreSQL":>10} | {"":>6} | note')
print(f'|{"-" * 60}|{"-" * 11}|{"-" * 11}|{"-" * 8}|{"-" * 12}|{"-" * 8}|------')
for name, ms in medians.items():
    if name.endswith(" [floor]"):
        continue
    floor = medians.get(name.removesuffix(" [data function]") + " [floor]")
    note = ", ".join(f"{k} {v:.1f}" if k == "MB" else f"{k} {int(v)}" for k, v in counters[name].items())
    floor_text = f"{floor:.2f} ms" if floor is not None else "-"
    ratio = f"{ms / floor:.1f}x" if floor else "-"
    memory = "MB" in counters[name]
    median = "-" if memory else f"{ms:.2f} ms"  # a memory figure, not a time
    server, verdict = "-", ""
    if name in pg:
        if memory:
            note += f", server MB {pg_counters[name]['MB']:.1f}"
        else:
            server = f"{pg[name]:.2f} ms"
            verdict = "ok" if pg[name] <= max(2 * ms, ms + 1) else "SLOW"
    print(f"| {name:<58} | {median:>9} | {floor_text:>9} | {ratio:>6} | {server:>10} | {verdict:>6} | {note}")
PY
