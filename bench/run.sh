#!/usr/bin/env bash
# Builds the benchmarks in release mode, generates the ten-year store when it is missing
# (about a minute, kept outside the repository) and prints one table: operation, median,
# floor, ratio. Extra arguments go to the benchmark binary (e.g. --benchmark_filter=catalogue).
set -euo pipefail
cd "$(dirname "$0")/.."
data="${REAGENT_BENCH_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/reagent-store-bench/v1}"
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_generate reagent_bench
if [[ ! -f "$data/date/ljsjk.db" ]]; then
  rm -rf "$data"
  echo "generating the store in $data ..."
  ./build-bench/bench/bench_generate "$data"
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
log="$(mktemp)"
trap 'rm -f "$out" "$log"' EXIT
if ! QT_QPA_PLATFORM=offscreen ./build-bench/bench/reagent_bench --data="$data" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json "$@" >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))
medians, counters = {}, {}
for b in runs["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    name = b["run_name"].removesuffix("/real_time").removesuffix("/iterations:1")
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    medians[name] = b["real_time"] * scale
    extra = {k: v for k, v in b.items() if k in ("rows", "MB")}
    counters[name] = extra
ctx = runs["context"]
print(f'{ctx["date"][:10]}, {ctx["num_cpus"]} cores, medians of 5 runs')
print(f'| {"operation":<52} | {"median":>9} | {"floor":>9} | {"ratio":>6} | note')
print(f'|{"-" * 54}|{"-" * 11}|{"-" * 11}|{"-" * 8}|------')
for name, ms in medians.items():
    if name.endswith(" [floor]"):
        continue
    floor = medians.get(name.removesuffix(" [data function]") + " [floor]")
    note = ", ".join(f"{k} {v:.1f}" if k == "MB" else f"{k} {int(v)}" for k, v in counters[name].items())
    floor_text = f"{floor:.2f} ms" if floor is not None else "-"
    ratio = f"{ms / floor:.1f}x" if floor else "-"
    median = "-" if "MB" in counters[name] else f"{ms:.2f} ms"  # a memory figure, not a time
    print(f"| {name:<52} | {median:>9} | {floor_text:>9} | {ratio:>6} | {note}")
PY
