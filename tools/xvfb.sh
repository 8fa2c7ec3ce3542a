# Sourced by test.sh and the CI steps: start_xvfb starts an Xvfb of our own,
# exports DISPLAY, and stops it when the shell that sourced this file exits.
# Xvfb picks the free display number itself (-displayfd) and takes it with
# its lock file, so several runs started at the same moment never end up
# sharing one server.
start_xvfb() {
  local number_file n i
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
  # It writes the number once it accepts connections (a busy machine may take a while).
  for i in $(seq 1 300); do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
    n=$(tr -dc '0-9' <"$number_file")
    if [ -n "$n" ]; then
      rm -f "$number_file"
      export DISPLAY=":$n"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$number_file"
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  echo "start_xvfb: no X display could be started" >&2
  return 1
}
