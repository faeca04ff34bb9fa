#!/usr/bin/env bash
# Installs, with apt-get, whichever of the packages Razavov needs to build,
# run and test is missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-4-dev libadwaita-1-dev libglib2.0-dev libicu-dev
  adwaita-icon-theme fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  xvfb xauth dbus dbus-daemon gettext locales
  imagemagick x11-apps xdotool
)

wanted=("${run_packages[@]}")
if [ "${1:-}" = "--test" ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
