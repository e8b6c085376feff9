#!/usr/bin/env bash
# run.sh with and without a display, run from a copy whose install and build
# steps are stubs that only note their call, so the test takes a moment and
# never builds anything.
#   run_script_test.sh PATH_TO_RUN_SH
set -uo pipefail

run_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/copy/scripts" "$work/copy/build/release/program" "$work/bin"
cp "$run_sh" "$work/copy/run.sh"
log=$work/calls
stub() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
  chmod +x "$1"
}
stub "$work/copy/scripts/install-deps.sh" "echo install >>'$log'"
stub "$work/bin/cmake" "echo \"cmake \$*\" >>'$log'"
stub "$work/copy/build/release/program/bransomelle" \
  "echo \"program QT_QPA_PLATFORM=\${QT_QPA_PLATFORM:-} \$*\" >>'$log'"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check NAME EXPECTED_STATUS EXPECTED_PROGRAM_LINE [VAR=VALUE ...]: runs the
# copy with the display variables unset but for those given. An empty
# expected program line means the program must not start.
check() {
  local name=$1 want_status=$2 want_program=$3
  shift 3
  : >"$log"
  local started=$SECONDS
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" "$@" \
    timeout 60 bash "$work/copy/run.sh" --sleep </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  local calls
  calls=$(tr '\n' ';' <"$log")
  [ "$status" -eq 124 ] && fail "$name: still running after 60 s"
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, expected $want_status"
  [ "$(grep -c '^install$' "$log")" -eq 1 ] || fail "$name: installed not once ($calls)"
  [ "$(grep -c '^cmake ' "$log")" -eq 2 ] || fail "$name: configured and built not once each ($calls)"
  grep -q '^cmake --build build/release --target program_folder ' "$log" ||
    fail "$name: built more than the program folder ($calls)"
  if [ -z "$want_program" ]; then
    grep -q '^program' "$log" && fail "$name: the program started ($calls)"
    grep -q 'needs a desktop session (X11 or Wayland)' "$work/err" || fail "$name: no word of the desktop session"
    grep -q 'xvfb-run -a ./run.sh' "$work/err" || fail "$name: no word of how to try it without one"
    [ "$(wc -l <"$work/err")" -le 2 ] || fail "$name: more than two lines on standard error"
  else
    grep -qx "$want_program" "$log" || fail "$name: expected '$want_program' ($calls)"
  fi
  echo "$name: status $status in $((SECONDS - started)) s"
}

check "no display" 1 ""
check "an empty DISPLAY" 1 "" DISPLAY=
check "an X display" 0 "program QT_QPA_PLATFORM= --sleep" DISPLAY=:97
check "a Wayland display" 0 "program QT_QPA_PLATFORM= --sleep" WAYLAND_DISPLAY=wayland-0
check "a platform given on purpose" 0 "program QT_QPA_PLATFORM=offscreen --sleep" QT_QPA_PLATFORM=offscreen

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all run.sh checks passed"
