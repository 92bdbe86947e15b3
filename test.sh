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
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
