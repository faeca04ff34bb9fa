#!/usr/bin/env bash
# Runs one test program on an X server of its own. Windows of programs that
# share a server take each other's keyboard focus and pointer grabs, so a
# test could fail for what another test did.
set -u

# Listing the tests opens no window.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac

scratch=$(mktemp -d) || exit 1
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Xvfb picks a free display itself and writes its number once it accepts
# clients.
mkfifo "$scratch/display" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" </dev/null >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 30 display <"$scratch/display" || true
if [ -z "$display" ]; then
  cat "$scratch/xvfb.log" >&2
  echo "own_display.sh: Xvfb did not start within 30 seconds" >&2
  exit 1
fi

unset WAYLAND_DISPLAY
DISPLAY=":$display" GDK_BACKEND=x11 "$@"
