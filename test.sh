#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. With CI=true a compiler
# warning fails the build.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install_deps.sh
python3 scripts/check_layers.py
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWARNINGS_AS_ERRORS="$werror" >/dev/null
cmake --build build -j"$(nproc)"
# Every test runs a second time on a throwaway PostgreSQL cluster (Unix socket only). CTest
# starts it before the first of those tests and stops it after the last; it is started here
# already, and the trap stops it also when the run fails or is interrupted.
pg_dir="$(sed -n 's/^TEST_POSTGRESQL_DIR:INTERNAL=//p' build/CMakeCache.txt)"
if [[ -n "$pg_dir" ]]; then
  trap 'scripts/test_postgresql.sh stop "$pg_dir"' EXIT
  scripts/test_postgresql.sh start "$pg_dir"
fi
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
