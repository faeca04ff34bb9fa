#!/usr/bin/env bash
# Installs what is missing, builds Razavov and runs the whole test suite:
# once as built, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target for a minute. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# JOBS lowers the parallelism on a machine others share.
jobs=${JOBS:-$(nproc)}

fail() {
  echo "test.sh: $*" >&2
  exit 1
}

bash scripts/deps.sh --test

# The gettext tests need real generated locales.
for wanted in de_DE.UTF-8 cs_CZ.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${wanted%.UTF-8}.utf-\?8$"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    grep -q "^$wanted UTF-8" /etc/locale.gen 2>/dev/null || echo "$wanted UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
done

# A session bus of our own, so no test meets the developer's or CI's
# desktop. Tests that need a bus with their own peers start one more. Each
# test that opens a window starts an X server of its own
# (tests/support/own_display.sh); no test uses the desktop's display.
scratch=$(mktemp -d)
cleanup() {
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
command -v Xvfb >/dev/null || fail "Xvfb is missing; scripts/deps.sh --test installs it"
unset DISPLAY WAYLAND_DISPLAY
export GDK_BACKEND=x11

# The bus can start no service of the machine: no test meets a real portal
# or file manager.
bus_info=$(dbus-daemon --config-file="$root/tests/support/bus.conf" --address="unix:dir=$scratch" \
  --fork --print-address=1 --print-pid=1) || fail "dbus-daemon did not start"
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
export DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAZAVOV_BUILD_TESTS=ON -DRAZAVOV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== benchmarks, each program once"
# A smoke run: each benchmark as briefly as the library allows, to find one
# that crashes or fails its set-up; its timings are not judged here. Each
# program gets an X server of its own, as the window tests do.
benches=(build/bench/*/*_bench)
[ -x "${benches[0]}" ] || fail "no benchmark was built"
for bench in "${benches[@]}"; do
  name=$(basename "$bench")
  echo "-- $name"
  tests/support/own_display.sh "$bench" --benchmark_min_time=0 --benchmark_repetitions=1 \
    --benchmark_out="build/$name.json" --benchmark_out_format=json >"build/$name.log" 2>&1 \
    || { tail -n 40 "build/$name.log"; fail "$name did not run to its end"; }
  if grep -q '"error_occurred": true' "build/$name.json"; then
    grep -A 1 '"error_occurred": true' "build/$name.json" >&2
    fail "$name: a benchmark failed"
  fi
done

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAZAVOV_BUILD_TESTS=ON -DRAZAVOV_SANITIZE=ON -DRAZAVOV_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== fuzz"
command -v clang++ >/dev/null || fail "clang++ is missing; scripts/deps.sh --test installs it"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAZAVOV_BUILD_TESTS=ON \
  -DRAZAVOV_FUZZ=ON -DRAZAVOV_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
targets=(build-fuzz/fuzz/fuzz_*)
[ -x "${targets[0]}" ] || fail "no fuzz target was built"
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  [ -n "$(ls -A "$seeds" 2>/dev/null)" ] || fail "$name has no seed corpus in fuzz/corpus/${name#fuzz_}"
  # In the scratch directory, so that it goes also when the target fails.
  corpus="$scratch/corpus-$name"
  mkdir "$corpus"
  cp -r "$seeds/." "$corpus/"
  echo "-- $name, 60 s"
  # The same sanitizer options as the tests, for the same reason (tests/CMakeLists.txt).
  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
    "$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>"build-fuzz/$name.log" \
    || { tail -n 60 "build-fuzz/$name.log"; fail "$name found a fault"; }
  tail -n 3 "build-fuzz/$name.log"
  rm -rf "$corpus"
done
echo "== all tests passed"
