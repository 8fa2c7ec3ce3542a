# Sourced by test.sh and the CI steps: start_xvfb starts an Xvfb of our own,
# exports DISPLAY, and stops it when the shell that sourced this file exits.
# Xvfb picks the free display number itself (-displayfd) and takes it with
# its lock file, so several runs started at the same moment never end up
# sharing one server. A server that does not answer a client is stopped and
# another one started: the number alone does not prove it can be reached.
xvfb_pid=""
xvfb_log=""

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# True when the server is running and a client can open the display.
xvfb_answers() {
  [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null &&
    timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1
}

# What to print when a display cannot be reached.
xvfb_report() {
  echo "xvfb: DISPLAY=${DISPLAY:-} pid=${xvfb_pid:-none}" \
       "running=$( [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null && echo yes || echo no)" >&2
  [ -n "$xvfb_log" ] && [ -s "$xvfb_log" ] && sed 's/^/xvfb: /' "$xvfb_log" | tail -n 20 >&2
  return 0
}

start_xvfb() {
  local number_file n i attempt
  [ -n "$xvfb_log" ] || xvfb_log=$(mktemp /tmp/xvfb_log_XXXXXX)
  trap 'stop_xvfb; rm -f "$xvfb_log"' EXIT
  for attempt in 1 2 3; do
    stop_xvfb
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >"$xvfb_log" 2>&1 </dev/null &
    xvfb_pid=$!
    # It writes the number once it accepts connections (a busy machine may take a while).
    n=""
    for i in $(seq 1 300); do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
      n=$(tr -dc '0-9' <"$number_file")
      [ -n "$n" ] && break
      sleep 0.1
    done
    rm -f "$number_file"
    if [ -n "$n" ]; then
      export DISPLAY=":$n"
      for i in $(seq 1 20); do
        xvfb_answers && return 0
        sleep 0.5
      done
    fi
    echo "start_xvfb: display ${n:+:$n }not reachable (attempt $attempt)" >&2
    xvfb_report
  done
  stop_xvfb
  echo "start_xvfb: no X display could be started" >&2
  return 1
}
