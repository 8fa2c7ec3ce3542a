# Sourced by test.sh and the CI steps: start_xvfb starts an Xvfb of our own
# on a free display, exports DISPLAY, and stops it when the shell that
# sourced this file exits. A display taken by someone else at the same
# moment makes that Xvfb quit; the next free number is tried then.
start_xvfb() {
  local n i
  for n in $(seq 90 199); do
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
    # Ready once its socket is there (a busy machine may take a while).
    for i in $(seq 1 300); do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  echo "start_xvfb: no X display could be started" >&2
  return 1
}
