#!/usr/bin/env bash
# Installs the packages, builds, and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target brackenhold
exec ./build/brackenhold "$@"
