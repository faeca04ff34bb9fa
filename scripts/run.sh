#!/usr/bin/env bash
# Installs what is missing, builds Razavov and runs it. Only the program is
# built: the test libraries need not be there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAZAVOV_BUILD_TESTS=OFF -DRAZAVOV_WERROR=OFF
cmake --build build-run --target razavov
exec ./build-run/razavov
