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
  pulseaudio-utils pipewire wireplumber pipewire-pulse dbus
)
# The sound-server tests start a PulseAudio server of their own. Its package
# conflicts with pipewire-alsa, which a PipeWire desktop has: there it is left
# out rather than have apt remove the desktop's sound (those tests then skip).
if ! dpkg-query -W -f='${Status}' pipewire-alsa 2>/dev/null | grep -q "install ok installed"; then
  PACKAGES+=(pulseaudio)
fi

# PipeWire's ALSA plug-in cannot be installed beside the pulseaudio package;
# the tests that play through it load it from a folder of its own.
PIPEWIRE_ALSA_DIR=/usr/local/lib/bransomelle-tests/pipewire-alsa
unpack_pipewire_alsa() {
  [ -e "$PIPEWIRE_ALSA_DIR/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pipewire.so" ] && return 0
  local version deb_dir
  version=$(dpkg-query -W -f='${Version}' pipewire 2>/dev/null) || return 0
  deb_dir=$(mktemp -d)
  chmod 777 "$deb_dir"  # apt fetches as its own user
  if (cd "$deb_dir" && $SUDO apt-get download -qq "pipewire-alsa=$version"); then
    $SUDO mkdir -p "$PIPEWIRE_ALSA_DIR"
    $SUDO dpkg -x "$deb_dir"/pipewire-alsa_*.deb "$PIPEWIRE_ALSA_DIR"
  fi
  rm -rf "$deb_dir"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -eq 0 ]; then
  unpack_pipewire_alsa
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about real-time priority at install time; answer once, non-interactively.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
unpack_pipewire_alsa
