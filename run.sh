#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. The program is
# a desktop program: without a display to show it on, the script says so
# after the build and ends with status 1 (a QT_QPA_PLATFORM given on purpose
# is left to Qt). It builds the program folder alone, not the tests or the
# benchmarks, in test.sh's release tree and with its configuration, so that
# test.sh goes on from what this built.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRANSOMELLE_WERROR=ON >/dev/null
cmake --build build/release --target program_folder -j "$(nproc 2>/dev/null || echo 2)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: Bransomelle needs a desktop session (X11 or Wayland) to show its windows, and none is open here." >&2
  echo "run.sh: to try it without one, start it on a virtual screen: xvfb-run -a ./run.sh" >&2
  exit 1
fi
exec ./build/release/program/bransomelle "$@"
