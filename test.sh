#!/usr/bin/env bash
# Installs what is missing, builds the program twice (a normal build and a
# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every test on both, then builds the fuzz targets with clang and runs each
# for a short while. Exits non-zero on any failure, a compiler warning in the
# project's own code included. The release tree's configuration is run.sh's
# too: a difference would rebuild what run.sh built.
set -uo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0

build_and_test() {
  local dir=$1
  shift
  echo "=== $dir: configure and build"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$jobs" || return 1
  echo "=== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

build_and_test build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRANSOMELLE_WERROR=ON || status=1
build_and_test build/asan -DCMAKE_BUILD_TYPE=Debug -DBRANSOMELLE_SANITIZE=ON -DBRANSOMELLE_BENCH=OFF \
  -DBRANSOMELLE_WERROR=ON || status=1
# Findings are left in build/fuzz/fuzz_artifacts under the target's name.
build_and_test build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBRANSOMELLE_FUZZ=ON -DBRANSOMELLE_FUZZ_SECONDS=25 -DBRANSOMELLE_WERROR=ON || status=1

if [ $status -ne 0 ]; then
  echo "test.sh: FAILED"
else
  echo "test.sh: all builds and tests passed"
fi
exit $status
