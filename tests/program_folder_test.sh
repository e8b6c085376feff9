#!/usr/bin/env bash
# The program folder's target, all that run.sh builds, needs nothing of the
# tests or the benchmarks: of every input ninja lists for it, sources and
# built files alike, none lies under tests/ or bench/ of the source or the
# build tree.
#   program_folder_test.sh NINJA SOURCE_DIR BUILD_DIR
set -uo pipefail

ninja=$1
src=$(realpath "$2")
build=$(realpath "$3")
inputs=$(cd "$build" && "$ninja" -t inputs program_folder | xargs -r realpath -m) || {
  echo "FAIL: ninja lists no inputs of program_folder"
  exit 1
}
grep -qxF "$src/app/main.cpp" <<<"$inputs" || {
  echo "FAIL: the program's own main.cpp is not among the inputs"
  exit 1
}
found=$(grep -F -e "$src/tests/" -e "$src/bench/" -e "$build/tests/" -e "$build/bench/" <<<"$inputs")
if [ -n "$found" ]; then
  echo "FAIL: the program folder needs these files of the tests or the benchmarks:"
  echo "$found"
  exit 1
fi
echo "the program folder needs $(wc -l <<<"$inputs") files, none of the tests or the benchmarks"
