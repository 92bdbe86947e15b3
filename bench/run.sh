#!/usr/bin/env bash
# Builds the benchmarks in release mode, generates the ten-year store when it is missing
# (about a minute, kept outside the repository) and prints one table: operation, median,
# floor, ratio. Extra arguments go to the benchmark binary (e.g. --benchmark_filter=catalogue).
# REAGENT_BENCH_RUNS=n runs the whole set n times and keeps each operation's best median: on a
# shared machine the best run is the one least disturbed by others.
# The same operations then run on PostgreSQL: a throwaway cluster (Unix socket only) gets a copy
# of the store, and the table shows its medians beside SQLite's. REAGENT_BENCH_SERVER=no leaves
# that out.
# The fresh-process rows and the yearly summary also run on a store shaped unlike the bench's own
# (fuller shelves, lots delivered again, small slips: bench_generate --shape=dense) and its last
# year, listed below the table with "[dense]"; REAGENT_BENCH_DENSE=no leaves them out.
# The same rows also run on a store whose keeper writes off what expires (bench_generate
# --shape=tidy: about 18,000 batches in stock, a few dozen reagents with expired ones) and its
# last year, marked "[tidy]".
# The login, the first keystroke of the issuing search and a year of issues' first screen are drawn on a real X server: run.sh starts Xvfb with openbox on a free display
# (REAGENT_BENCH_DISPLAY=<display> names one already running with a window manager instead);
# without Xvfb and openbox they are skipped.
# The first start's upgrade runs on a copy of the ten-year store as version 27 of the schema held
# it (bench_generate --from --version=27), a fresh copy for each run; SQLite only.
# After the table: the ten-year SQLite restore (bench_restore_sqlite), once, from a backup of the
# store into a copy of it; the ten-year server restore (bench_restore_server), once, from a dump of
# the bench's database into a database of its own, with the memory of the program and of the server.
# Last, rows 27: what a posting costs (bench_posting_cost), on a small store of its own
# (bench_generate --tiny): its instructions on SQLite under callgrind (when valgrind is installed)
# and the statements and round trips it sends the server.
# Rows marked "(instructions)" count, under callgrind, the instructions a fresh process runs from
# the event to the first paint (valgrind must be installed; SQLite only, once each): a figure a
# busy machine does not move, to set beside another build's.
set -euo pipefail
cd "$(dirname "$0")/.."
data="${REAGENT_BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/reagent-store-bench/v5}"
# The same laboratory's last year alone: what grows with the years kept shows beside it.
one_year="$data-one-year"
dense="$data-dense"
dense_one_year="$data-dense-one-year"
tidy="$data-tidy"
tidy_one_year="$data-tidy-one-year"
previous="$data-v27"
small="$data-tiny"
server="${REAGENT_BENCH_SERVER:-yes}"
with_dense="${REAGENT_BENCH_DENSE:-yes}"
dense_rows='^(5|9|10|12|13|20) .*fresh process'
runs="${REAGENT_BENCH_RUNS:-1}"
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_generate reagent_bench bench_load_server bench_restore_server \
  bench_restore_sqlite \
  bench_posting_cost
# generate <run directory> [generator options]: the store, when it is missing.
generate() {
  local dir="$1"
  shift
  if [[ ! -f "$dir/date/ljsjk.db" ]]; then
    rm -rf "$dir"
    echo "generating the store in $dir ..."
    ./build-bench/bench/bench_generate "$dir" "$@"
  fi
}
generate "$data"
generate "$one_year" --one-year
generate "$previous" --from="$data" --version=27
generate "$small" --tiny
if [[ "$with_dense" != no ]]; then
  generate "$dense" --shape=dense
  generate "$dense_one_year" --one-year --shape=dense
  generate "$tidy" --shape=tidy
  generate "$tidy_one_year" --one-year --shape=tidy
fi
work="$(mktemp -d)"
cluster="/tmp/reagent-bench-pg-$$"
x_pids=()
trap 'rm -rf "$work"; scripts/test_postgresql.sh stop "$cluster"; for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
# The X server the drawn rows draw on, with its window manager.
display="${REAGENT_BENCH_DISPLAY:-}"
if [[ -z "$display" ]] && command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  n=90
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  x_pids+=($!)
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
  DISPLAY=":$n" openbox >"$work/openbox.log" 2>&1 &
  x_pids+=($!)
  # The window manager is running once it names itself on the root window.
  for _ in $(seq 50); do
    DISPLAY=":$n" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  display=":$n"
fi
# run_set <set> <run directory> <one-year run directory> [benchmark flags]: the benchmarks, $runs
# times.
run_set() {
  local set="$1" dir="$2" year="$3"
  shift 3
  for ((i = 1; i <= runs; i++)); do
    cut -d' ' -f1-3 /proc/loadavg >"$work/load-$set-$i"
    if ! QT_QPA_PLATFORM=offscreen ./build-bench/bench/reagent_bench --data="$dir" --one-year-data="$year" \
      ${display:+--x-display="$display"} --benchmark_repetitions=5 \
      --benchmark_report_aggregates_only=true --benchmark_out="$work/run-$set-$i.json" --benchmark_out_format=json \
      "$@" >"$work/log" 2>&1; then
      cat "$work/log"
      exit 1
    fi
  done
}
# load <store> <server run directory> [database]: a copy of the store in the cluster.
load() {
  ./build-bench/bench/bench_load_server "$1" "$2" "$cluster" reagent_test ${3:+"$3"} >"$work/load.log" 2>&1 ||
    { cat "$work/load.log"; exit 1; }
}
run_set sqlite "$data" "$one_year" --previous-version-data="$previous" "$@"
# The ten-year SQLite restore, once, in a fresh process, from a backup of the store into a copy of
# it (its check of every value among its steps).
QT_QPA_PLATFORM=offscreen ./build-bench/bench/bench_restore_sqlite "$data" "$work/sqlite-backup.bak" \
  >"$work/restore-sqlite.txt" 2>"$work/log" || { cat "$work/log"; exit 1; }
if [[ "$with_dense" != no ]]; then
  run_set sqlite-dense "$dense" "$dense_one_year" --benchmark_filter="$dense_rows"
  run_set sqlite-tidy "$tidy" "$tidy_one_year" --benchmark_filter="$dense_rows"
fi
if [[ "$server" != no ]]; then
  scripts/test_postgresql.sh start "$cluster"
  load "$data" "$work/server"
  load "$one_year" "$work/server-one-year" reagent_bench_one_year
  run_set postgresql "$work/server" "$work/server-one-year" "$@"
  # The ten-year server restore, once, in a fresh process, from a dump of the bench's database into
  # a database of its own.
  ./build-bench/bench/bench_restore_server "$work/server" "$work/server-dump.bak" >"$work/restore.txt" 2>"$work/log" ||
    { cat "$work/log"; exit 1; }
  if [[ "$with_dense" != no ]]; then
    load "$dense" "$work/server-dense" reagent_bench_dense
    load "$dense_one_year" "$work/server-dense-one-year" reagent_bench_dense_one_year
    run_set postgresql-dense "$work/server-dense" "$work/server-dense-one-year" --benchmark_filter="$dense_rows"
    load "$tidy" "$work/server-tidy" reagent_bench_tidy
    load "$tidy_one_year" "$work/server-tidy-one-year" reagent_bench_tidy_one_year
    run_set postgresql-tidy "$work/server-tidy" "$work/server-tidy-one-year" --benchmark_filter="$dense_rows"
  fi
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
            # A count of instructions runs once: its one run stands for its median.
            once = b.get("run_type") == "iteration" and b.get("repetitions") == 1
            if b.get("aggregate_name") != "median" and not once:
                continue
            name = b["run_name"].removesuffix("/iterations:1").removesuffix("/real_time").removesuffix("/manual_time")
            name = name.removesuffix("/iterations:1")
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            ms = b["real_time"] * scale
            extra = {k: v for k, v in b.items() if k in ("rows", "MB", "MB added", "cpu ms", "M instructions")}
            if name in medians:  # keep the better of two runs: the faster, or the smaller memory or count
                figure = next((k for k in ("MB", "M instructions") if k in extra), None)
                if (figure and extra[figure] >= counters[name][figure]) or (not figure and ms >= medians[name]):
                    continue
            medians[name], counters[name] = ms, extra
    return medians, counters, loads, data

medians, counters, loads, data = read("sqlite")
pg, pg_counters, pg_loads, _ = read("postgresql")
# The other shapes' rows follow the table's own, marked.
for engine, into, into_counters in (("sqlite-dense", medians, counters), ("postgresql-dense", pg, pg_counters),
                                    ("sqlite-tidy", medians, counters), ("postgresql-tidy", pg, pg_counters)):
    shaped, shaped_counters, shaped_loads, _ = read(engine)
    mark = " [" + engine.split("-")[1] + "]"
    for name, ms in shaped.items():
        into[name + mark], into_counters[name + mark] = ms, shaped_counters[name]
    (loads if engine.startswith("sqlite") else pg_loads).extend(shaped_loads)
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
    note = ", ".join(f"{k} {int(v)}" if k == "rows" else f"{k} {v:.1f}" for k, v in counters[name].items())
    floor_text = f"{floor:.2f} ms" if floor is not None else "-"
    ratio = f"{ms / floor:.1f}x" if floor else "-"
    memory = "MB" in counters[name] or "M instructions" in counters[name]
    median = "-" if memory else f"{ms:.2f} ms"  # a memory figure or a count, not a time
    server, verdict = "-", ""
    if name in pg and "M instructions" not in counters[name]:
        if memory:
            note += f", server MB {pg_counters[name]['MB']:.1f}"
        else:
            server = f"{pg[name]:.2f} ms"
            verdict = "ok" if pg[name] <= max(2 * ms, ms + 1) else "SLOW"
            # A fresh process's own figures on the server too.
            client = [f"{k} {v:.1f}" for k, v in pg_counters[name].items() if k in ("MB added", "cpu ms")]
            if client:
                note += "; PostgreSQL " + ", ".join(client)
    print(f"| {name:<58} | {median:>9} | {floor_text:>9} | {ratio:>6} | {server:>10} | {verdict:>6} | {note}")
for restore in ("restore-sqlite.txt", "restore.txt"):
    if os.path.exists(f"{work}/{restore}"):
        print(open(f"{work}/{restore}").read().strip())
PY
# Rows 27: the postings' cost on the small store.
if command -v valgrind >/dev/null; then
  QT_QPA_PLATFORM=offscreen ./build-bench/bench/bench_posting_cost "$small"
fi
if [[ "$server" != no ]]; then
  load "$small" "$work/server-small" reagent_bench_small
  QT_QPA_PLATFORM=offscreen ./build-bench/bench/bench_posting_cost "$work/server-small"
fi
