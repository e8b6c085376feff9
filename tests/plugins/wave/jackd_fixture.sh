#!/bin/sh
# Starts or stops the JACK server of the real-time tests.
#   jackd_fixture.sh start STATE_DIR SERVER_NAME
#   jackd_fixture.sh stop STATE_DIR
# start never fails: it writes STATE_DIR/status, "ready" once the server
# answers, else the reason it could not start, so that the tests skip with
# that reason. The server runs under its own name, so it meets no other JACK
# server on the machine; stop ends it by the pid that start recorded, once
# that pid is seen to be this server still.
set -u
action=$1
state=$2
pidfile=$state/jackd.pid
status=$state/status
log=$state/jackd.log
namefile=$state/jackd.name

# Whether the pid is the jackd that start ran under the recorded name. A pid
# file left by an interrupted run may name a pid that the machine has since
# given to another process, which must not be signalled.
is_our_server() {
  [ -f "$namefile" ] || return 1
  args=$({ tr '\0' '\n' <"/proc/$1/cmdline"; } 2>/dev/null | head -n 3)
  [ "$args" = "$(printf 'jackd\n-n\n%s' "$(cat "$namefile")")" ]
}

start() {
  name=$1
  mkdir -p "$state"
  # A server left over from an interrupted run would hold the name.
  stop
  if ! command -v jackd >/dev/null 2>&1; then
    echo "jackd is not installed (package jackd2)" >"$status"
    return 0
  fi
  printf '%s' "$name" >"$namefile"
  JACK_NO_START_SERVER=1 jackd -n "$name" --no-realtime -d dummy -r 48000 -p 256 >"$log" 2>&1 &
  echo $! >"$pidfile"
  tries=0
  while [ $tries -lt 100 ]; do
    if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
      echo "jackd exited at start: $(tail -n 3 "$log" | tr '\n' ' ')" >"$status"
      rm -f "$pidfile"
      return 0
    fi
    if JACK_NO_START_SERVER=1 jack_wait -c -s "$name" 2>/dev/null | grep -qx running; then
      echo ready >"$status"
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  reason="jackd did not answer within 10 s: $(tail -n 3 "$log" | tr '\n' ' ')"
  stop
  echo "$reason" >"$status"
}

# The status goes with the server, so that a later run without the fixture
# does not take a server long gone for a ready one.
stop() {
  rm -f "$status"
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if is_our_server "$pid"; then
    kill "$pid" 2>/dev/null
    tries=0
    while is_our_server "$pid" && [ $tries -lt 50 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    is_our_server "$pid" && kill -9 "$pid" 2>/dev/null
  fi
  rm -f "$pidfile"
}

case "$action" in
  start) start "$3" ;;
  stop) stop ;;
  *) echo "usage: $0 start STATE_DIR SERVER_NAME | stop STATE_DIR" >&2; exit 2 ;;
esac
exit 0
