# Network namespaces of a test's own, for the tests of the local network and the router.
# Source it after lib.sh. `namespaces_or_skip` ends the test as skipped (77) where none can be
# made; `make_namespaces NS...` makes them, each with its loopback up, and ends them with the
# test, pass or fail: their processes first, then the namespaces, then lib.sh's cleanup.
namespaces=()

namespaces_or_skip() {
  local why
  if ! why=$(ip netns add "q2probe$$" 2>&1); then
    echo "${0##*/}: cannot make network namespaces here (root is needed): $why; skipped"
    exit 77
  fi
  # Entering one remounts / and /sys: a chroot whose / is no mount point cannot.
  if ! why=$(ip netns exec "q2probe$$" true 2>&1); then
    ip netns del "q2probe$$"
    echo "${0##*/}: cannot enter a network namespace here: $why; skipped"
    exit 77
  fi
  ip netns del "q2probe$$"
}

end_namespaces() {
  local ns
  for ns in "${namespaces[@]}"; do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
  done
  sleep 0.2
  for ns in "${namespaces[@]}"; do
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "/etc/netns/$ns" # its own /etc files, if the test gave it any
  done
}

make_namespaces() {
  local ns
  for ns in "$@"; do
    ip netns add "$ns"
    namespaces+=("$ns")
    ip -n "$ns" link set lo up
  done
}

# The namespaces go first; the scratch folder then goes (or stays, on a failure with KEEP=1).
trap 'r=$?; set +e; end_namespaces; (exit $r); cleanup' EXIT
