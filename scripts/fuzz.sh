#!/usr/bin/env bash
# A deeper fuzzing run than ./test.sh's: builds the fuzz targets (clang,
# libFuzzer) in build/fuzz and runs all of them at once for SECONDS each
# (default 600). Each target's corpus stays in build/fuzz/fuzz_corpus between
# runs, so every run starts where the last one ended; findings are left in
# build/fuzz/fuzz_artifacts under the target's name. Prints the executions of
# every target and exits non-zero when any of them found something.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
case $seconds in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)

./scripts/install-deps.sh || exit 1
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBRANSOMELLE_FUZZ=ON -DBRANSOMELLE_FUZZ_SECONDS="$seconds" >/dev/null || exit 1
cmake --build build/fuzz -j "$jobs" || exit 1
BRANSOMELLE_FUZZ_KEEP_CORPUS=1 ctest --test-dir build/fuzz -j "$jobs" --output-on-failure
status=$?

echo "=== executions per target (${seconds} s each)"
for log in build/fuzz/fuzz_logs/*.log; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  printf '%-24s %12s\n' "$(basename "$log" .log)" "${runs:-none}"
done
if compgen -G "build/fuzz/fuzz_artifacts/*" >/dev/null; then
  echo "=== findings"
  ls -l build/fuzz/fuzz_artifacts
fi
exit $status
