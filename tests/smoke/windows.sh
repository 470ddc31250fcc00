# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the smoke tests: waits for windows of the program under test ($pid) to appear, for
# as long as it runs (the test's time limit bounds a program that hangs).

viewable() { xwininfo -name "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }

# Usage: wait_for TITLE [LATER_TITLE ...]: until TITLE is on the screen, or a window that only
# follows it is. A window that gives way to the next by a timer (the splash) may be on the screen
# for no time at all on a loaded machine, since its timer runs from before it is mapped: the next
# window is the proof that it came and went.
wait_for() {
  local shown
  until shown=$(first_viewable "$@"); do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended without a window \"$1\""; exit 1; }
    sleep 0.05
  done
  if [ "$shown" = "$1" ]; then echo "seen: \"$1\""; else echo "passed: \"$1\" (\"$shown\" follows it)"; fi
}

# Prints the first of the titles whose window is on the screen; fails when none is.
first_viewable() {
  local title
  for title in "$@"; do
    if viewable "$title"; then
      echo "$title"
      return 0
    fi
  done
  return 1
}

# Usage: wait_in_turn TITLE ...: the windows, each after the one before.
wait_in_turn() {
  while [ $# -gt 0 ]; do
    wait_for "$@"
    shift
  done
}
