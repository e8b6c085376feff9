#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Quick when everything is already there: only missing packages are fetched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libxcb-xkb-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  portaudio19-dev libasound2-dev libasound2-plugins jackd2 libjack-jackd2-dev
  libsoundtouch-dev libebur128-dev
  libminizip-dev zlib1g-dev libpng-dev libjpeg-dev
  libssl-dev
  fonts-liberation xdg-utils alsa-utils
  xvfb xdotool x11-xserver-utils x11-utils openbox
  qt6-wayland qt6-base-private-dev libwayland-dev wayland-protocols libxkbcommon-dev xkb-data sway wtype
  ffmpeg
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about real-time priority at install time; answer once, non-interactively.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
