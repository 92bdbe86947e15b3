#!/usr/bin/env bash
# The long kill run: the posting driver of tests/crash killed 1,000 times (REAGENT_CRASH_KILLS
# sets another count) on SQLite and then on a throwaway PostgreSQL cluster, the store, its log
# rows, order lines, backups and the parts of interrupted restores checked after every kill. The
# mix holds every posting, regroupings, and backups each restored at once. Prints two lines per
# engine: "kills: N, violations: M" and how many regroupings, backups and restores committed.
# Builds test_crash in ./build (REAGENT_CRASH_BUILD names another folder). Takes several minutes
# per engine.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${REAGENT_CRASH_BUILD:-build}"
export CCACHE_BASEDIR="$PWD"
export REAGENT_CRASH_KILLS="${REAGENT_CRASH_KILLS:-1000}"
export QT_QPA_PLATFORM=offscreen
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target test_crash >/dev/null
cluster="/tmp/reagent-crash-pg-$$"
trap 'scripts/test_postgresql.sh stop "$cluster" >/dev/null 2>&1 || true' EXIT
filter=--gtest_filter=CrashTest.KilledPostingsLeaveEveryCommittedActionWholeAndTheStockConsistent
status=0
# run <engine>: the kill test once; its count lines, or the test's whole output when it has none.
run() {
  local out
  out="$("$build/tests/test_crash" "$filter" 2>&1)" || status=1
  if grep -q '^kills: ' <<<"$out"; then
    echo "$1 $(grep '^kills: ' <<<"$out")"
    echo "$1 $(grep '^regroupings: ' <<<"$out" || true)"
  else
    echo "$1 did not finish:"
    echo "$out"
    status=1
  fi
}
run "sqlite    "
scripts/test_postgresql.sh start "$cluster" >/dev/null
REAGENT_TEST_PGHOST="$cluster" run "postgresql"
exit $status
